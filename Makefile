# Two entry points: `make run` and `make test`. Both install what is missing
# from Debian first, so a fresh Debian 12 machine needs nothing else.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)

# Build, tests and benchmarks.
PACKAGES := cmake ninja-build g++ make pkg-config ca-certificates \
	qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-svg-dev qtkeychain-qt6-dev libgl-dev \
	qt6-tools-dev qt6-documentation-tools libqt6help6 xdotool \
	libsecret-1-0 dbus-daemon \
	libcurl4-openssl-dev libsqlite3-dev \
	libgtest-dev libgmock-dev libbenchmark-dev libgumbo-dev libcpp-httplib-dev \
	clang nginx-light tinyproxy openssl curl xvfb xauth imagemagick ccache \
	liblz4-dev libxcb1-dev libpixman-1-dev \
	libxxhash-dev zlib1g-dev libpng-dev libgoogle-perftools-dev \
	appstream desktop-file-utils iproute2 wget
# Real galleries for the thumbnails tests, made at test time.
PACKAGES += llgal igal2
# WebP through Qt's image format plugins; AVIF through libavif.
PACKAGES += qt6-image-formats-plugins libavif-dev
# The browser engine of the page renderer (lumora-render, the scripts option).
PACKAGES += qt6-webengine-dev
# The manual page is checked with groff.
PACKAGES += groff-base

CCACHE := $(shell command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps configure build run test bench clean install

# $(call install_missing,PACKAGE...): apt-get installs the ones not installed.
define install_missing
missing=""; \
for p in $(1); do \
  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
done; \
if [ -n "$$missing" ]; then \
  echo "Installing:$$missing"; \
  $(SUDO) apt-get update && \
  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
fi
endef

deps:
	@$(call install_missing,$(PACKAGES))

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CCACHE) >/dev/null

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/lumora

# The program, its help collection, its desktop entry and its icon under
# PREFIX, so the desktop's menu lists it.
PREFIX ?= /usr/local
install: build
	$(SUDO) cmake --install $(BUILD_DIR) --prefix $(PREFIX)
	-$(SUDO) update-desktop-database -q $(PREFIX)/share/applications 2>/dev/null
	-$(SUDO) gtk-update-icon-cache -q -t $(PREFIX)/share/icons/hicolor 2>/dev/null

# A Debian package ($(BUILD_DIR)/lumora_<version>_<arch>.deb) of what
# install puts in place, stripped, its dependencies taken from the shared
# libraries the program links (dpkg-shlibdeps).
DEB_PACKAGES := dpkg-dev file
.PHONY: deb
deb: build
	@$(call install_missing,$(DEB_PACKAGES))
	cd $(BUILD_DIR) && cpack -G DEB

# Installs that package on a clean Debian 12 chroot (debootstrap, minbase;
# needs root) and starts it there. DEB_CHROOT keeps the chroot for next time.
DEB_CHROOT ?= /tmp/lumora-deb-chroot
.PHONY: deb-check
deb-check: deb
	@$(call install_missing,debootstrap)
	$(SUDO) desktop/check-deb-in-chroot.sh $(BUILD_DIR)/lumora_*.deb $(DEB_CHROOT)

# A real site nobody here wrote for the crawl tests: Debian's GIMP manual,
# its packages downloaded and unpacked into the build folder (not installed:
# the manual's package would pull a browser in).
CORPUS_PACKAGES := gimp-help-en gimp-help-common
CORPUS_DIR := $(abspath $(BUILD_DIR))/corpus
.PHONY: corpus
corpus:
	@if [ ! -f $(CORPUS_DIR)/usr/share/gimp/2.0/help/en/index.html ]; then \
	  echo "Unpacking the test corpus: $(CORPUS_PACKAGES)"; \
	  mkdir -p $(CORPUS_DIR).debs && cd $(CORPUS_DIR).debs && \
	  { apt-get download $(CORPUS_PACKAGES) 2>/dev/null || \
	    { $(SUDO) apt-get update >/dev/null && apt-get download $(CORPUS_PACKAGES); }; } && \
	  for deb in *.deb; do dpkg-deb -x $$deb $(CORPUS_DIR) || exit 1; done; \
	fi

# One try per test: a failure fails the run. Tests that need the server or
# a worker to be at a certain point hold it there at a gate, so load on the
# machine does not change their outcome.
test: build corpus
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

clean:
	rm -rf $(BUILD_DIR)

# The layout of .clang-format, and clang-tidy's checks of .clang-tidy over
# the program's sources (needs a configured build for compile_commands.json).
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h' | grep -v '^tests/fuzz/corpus/')
.PHONY: format check-tidy
format:
	@$(call install_missing,clang-format)
	clang-format -i $(FORMAT_FILES)
check-tidy: configure
	@$(call install_missing,clang-tidy)
	run-clang-tidy -quiet -p $(BUILD_DIR) -j $(JOBS) '^$(abspath src)/'

# The suite under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# store, intake and checkpointer tests (the code that hands work between
# threads) under ThreadSanitizer. Each has its own build folder; the first
# report fails the run. A leak inside a library we only call (fontconfig,
# D-Bus, the GL stack) would go in tests/sanitizers/lsan.supp; none needs to.
SANITIZER_ENV := ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:strict_string_checks=1 \
	LSAN_OPTIONS=suppressions=$(abspath tests/sanitizers/lsan.supp):print_suppressions=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(abspath tests/sanitizers/tsan.supp)
# One build for both (-O1, line tables only: what the reports need, at about
# the cost of a plain build), no benchmarks.
ASAN_CONFIGURE := cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" -DLUMORA_BUILD_BENCH=OFF "-DLUMORA_SANITIZE=address;undefined" $(CCACHE)
# The test binaries of the core (no windows, no command line): about half
# the build of the whole suite, for a quicker check by hand.
ASAN_CORE_TESTS := store_tests crawl_tests robots_tests html_address_test html_scan_test \
	history_tests settings_tests platform_tests search_step_tests crawl_run_tests app_tests
empty :=
space := $(empty) $(empty)
.PHONY: check-sanitizers check-asan check-asan-core check-tsan
# What .ci/run adds to `make test`: every test binary, the program and its
# renderer built with ASan and UBSan (the windows' and the command line's
# build and run cost about 32 and 4 minutes more than the core's alone, cold
# on 2 shared cores: see README.md), then the ThreadSanitizer check.
check-sanitizers: check-asan check-tsan
check-asan: deps corpus
	@$(ASAN_CONFIGURE) >/dev/null
	cmake --build build-asan -j $(JOBS)
	@mkdir -p build-asan && ln -sfn $(CORPUS_DIR) build-asan/corpus
	cd build-asan && env QT_QPA_PLATFORM=offscreen $(SANITIZER_ENV) \
	  ctest --output-on-failure -j $(JOBS) --timeout 900
check-asan-core: deps corpus
	@$(ASAN_CONFIGURE) >/dev/null
	cmake --build build-asan -j $(JOBS) --target $(ASAN_CORE_TESTS)
	@mkdir -p build-asan && ln -sfn $(CORPUS_DIR) build-asan/corpus
	cd build-asan && env QT_QPA_PLATFORM=offscreen $(SANITIZER_ENV) \
	  ctest --output-on-failure -j $(JOBS) --timeout 900 --no-tests=error \
	  -L '^($(subst $(space),|,$(strip $(ASAN_CORE_TESTS))))$$'
check-tsan: deps
	@cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_BUILD_BENCH=OFF \
	  -DLUMORA_SANITIZE=thread $(CCACHE) >/dev/null
	cmake --build build-tsan -j $(JOBS) --target store_tests pictures_tests
	cd build-tsan && env QT_QPA_PLATFORM=offscreen $(SANITIZER_ENV) tests/crawl/store_tests
	cd build-tsan && env QT_QPA_PLATFORM=offscreen $(SANITIZER_ENV) tests/pictures/pictures_tests


# Page-analysis fuzzing with libFuzzer (clang). New inputs collect in
# build-fuzz/corpus; `make fuzz-merge` folds the interesting ones into the
# kept corpus that `make test` replays.
FUZZ_SECONDS ?= 600
.PHONY: fuzz fuzz-merge
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_BUILD_BENCH=OFF >/dev/null
	cmake --build build-fuzz --target html_fuzzer
	mkdir -p build-fuzz/corpus
	build-fuzz/tests/fuzz/html_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=10 \
	  -artifact_prefix=build-fuzz/ build-fuzz/corpus tests/fuzz/corpus
fuzz-merge:
	build-fuzz/tests/fuzz/html_fuzzer -merge=1 tests/fuzz/corpus build-fuzz/corpus

# Page scan benchmark over Debian's HTML manuals (installed here; only read).
SCAN_CORPUS_PACKAGES := python3.11-doc sqlite3-doc git-doc debian-reference-en
.PHONY: bench-scan
bench-scan: build
	@$(call install_missing,$(SCAN_CORPUS_PACKAGES))
	LUMORA_SCAN_CORPUS=/usr/share/doc $(BUILD_DIR)/bench/scan_bench \
	  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# Crawl benchmark against wget, HTTrack and curl --parallel on a synthetic
# site, the growth series and the endless-pages run, inside a loopback-only
# network namespace (needs root), and the same crawl over HTTPS on loopback
# and 40 ms away. REPS=5, GROWTH_REPS=2, HTTPS_REPS=3 by default; SERIES
# picks among "compare growth https endless".
CRAWL_BENCH_PACKAGES := wget httrack curl time iproute2
.PHONY: bench-crawl
bench-crawl: build
	@$(call install_missing,$(CRAWL_BENCH_PACKAGES))
	$(SUDO) env BUILD_DIR=$(BUILD_DIR) REPS=$${REPS:-5} GROWTH_REPS=$${GROWTH_REPS:-2} \
	  HTTPS_REPS=$${HTTPS_REPS:-3} \
	  SERIES="$${SERIES:-compare growth https endless}" bench/crawl_bench.sh

# Where one loopback crawl spends its processor time: perf stat, perf record
# (callgrind where perf cannot sample) and strace -c (needs root).
CRAWL_PROFILE_PACKAGES := linux-perf libc6-dbg strace valgrind iproute2
.PHONY: bench-crawl-profile
bench-crawl-profile: build
	@$(call install_missing,$(CRAWL_PROFILE_PACKAGES))
	$(SUDO) env BUILD_DIR=$(BUILD_DIR) bench/crawl_profile.sh

# A crawl killed at random moments and continued must end with the pictures
# of an uninterrupted one (loopback-only network namespace; needs root).
.PHONY: bench-soak
bench-soak: build
	@$(call install_missing,nginx-light sqlite3 iproute2)
	$(SUDO) env BUILD_DIR=$(BUILD_DIR) KILLS=$${KILLS:-10} bench/kill_soak.sh

# A crawl whose server goes away for 10 s finishes by itself; one whose
# server stays away stops with its reason and finishes after Continue.
.PHONY: bench-outage
bench-outage: build
	@$(call install_missing,nginx-light sqlite3 iproute2)
	$(SUDO) env BUILD_DIR=$(BUILD_DIR) bench/outage_soak.sh

# The main window during a loopback crawl of about 10,000 pictures: the
# longest event-loop stall and its processor time against the command line.
# The List of Pictures window: page 1 of 20,000 pictures at 500 a page,
# thumbnails made cold and from the cache (medians of RUNS).
.PHONY: bench-gallery
bench-gallery: build
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/gallery_bench --runs $${RUNS:-3}

# The scripts option: lumora get over the scripted test pages and over 10
# pages of a synthetic site (crawl_sitegen), with and without --scripts
# (pages per second, peak memory with the page renderer).
.PHONY: bench-render
bench-render: build
	@site=$$(mktemp -d /tmp/lumora-render-bench.XXXXXX) && \
	  $(BUILD_DIR)/bench/crawl_sitegen $$site/site 9 12 1 60 >/dev/null && \
	  QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/render_bench --runs $${RUNS:-3} --site $$site/site --pages 10; \
	  status=$$?; rm -rf $$site; exit $$status

.PHONY: bench-window
bench-window: build
	@$(call install_missing,nginx-light xvfb xauth time bc curl)
	env BUILD_DIR=$(BUILD_DIR) REPS=$${REPS:-3} bench/window_bench.sh
