#!/bin/bash
# Crawl benchmark, everything inside a loopback-only network namespace:
#
#  compare  Lumora, GNU wget, HTTrack -c8 and `curl --parallel --parallel-max 8`
#           over the exact list of pictures the crawl must save (the transport
#           limit: no pages, no checks), alternating, on a synthetic site
#           served by nginx, in two regimes: plain loopback (the work is
#           processor time) and a remote-like server (limit_rate 1m).
#  growth   Lumora alone on sites of about 1,000, 10,000 and 50,000 pages of
#           small pictures: pictures per second, processor time per picture,
#           peak memory and store size as the site grows.
#  https    Lumora, wget and curl --parallel over HTTPS, curl twice: the
#           picture list (curl), and every address the crawl asks for: its
#           pages, its pictures and the picture on a closed port each page
#           shows (curl-all). All of them over HTTPS
#           signed by a certificate authority made for the run, each given
#           that authority's file: on loopback (the big site: processor
#           time), and 40 ms away (the small site through delay_relay,
#           which holds every byte 20 ms each way). HTTPS_REPS runs each.
#  endless  Lumora against a server whose pages are huge (declared 64 MB) or
#           never end, bounded by --max-time: peak memory while crawling it.
#
# Every run is timed by /usr/bin/time: wall, user and system time, peak
# resident memory. Tables print medians (min-max) of the runs; raw figures
# stay in $WORK/results.tsv. The 1-minute load average is recorded before
# every run: on a shared machine the figures are only as quiet as that.
#
#   BUILD_DIR=build REPS=5 GROWTH_REPS=2 bench/crawl_bench.sh
#   SERIES="compare endless" bench/crawl_bench.sh
#   LUMORA_OPTIONS=--skip-duplicates bench/crawl_bench.sh   (Lumora keeps one copy of equal bytes)
#   SERIES=compare COMPARE_TOOLS="lumora lumora-base" LUMORA_BASE=../base/build/src/lumora bench/crawl_bench.sh
#                                       (this build against another, run for run on the loopback site)
#   bench/crawl_bench.sh --table [results.tsv]      (the tables again, no runs)
set -euo pipefail

BUILD_DIR=$(realpath "${BUILD_DIR:-build}")
REPS=${REPS:-5}                     # compare: runs of each tool in each regime
GROWTH_REPS=${GROWTH_REPS:-2}       # growth: runs of each site size
GROWTH_PAGES=${GROWTH_PAGES:-"1000 10000 50000"}
GROWTH_KB=${GROWTH_KB:-8}           # largest picture of the growth sites
SERIES=${SERIES:-"compare growth https endless"}
HTTPS_REPS=${HTTPS_REPS:-3}
HTTPS_TOOLS=${HTTPS_TOOLS:-"lumora wget curl curl-all"}
RELAY_DELAY_MS=${RELAY_DELAY_MS:-20}   # each way
WORK=${WORK:-/tmp/lumora-crawl-bench}
NS=${NS:-lumora-bench}
BIG_FANOUT=${BIG_FANOUT:-31}        # 1 + 31 + 961 = 993 pages
SMALL_FANOUT=${SMALL_FANOUT:-9}     # 1 + 9 + 81 = 91 pages
PER_PAGE=${PER_PAGE:-12}
RUN_LIMIT=${RUN_LIMIT:-900}         # seconds, per single crawl
BUDGET=${BUDGET:-5400}              # seconds for the whole benchmark; later runs are skipped
COMPARE_TOOLS=${COMPARE_TOOLS:-"lumora wget httrack curl"}
LUMORA_BASE=${LUMORA_BASE:+$(realpath "$LUMORA_BASE")}
LOAD_WAIT=${LOAD_WAIT:-120}         # seconds to wait at most for a load below 1 before a series
ENDLESS_SECONDS=${ENDLESS_SECONDS:-30}
HUGE_MB=${HUGE_MB:-64}
PORT_FAST=18080
PORT_SLOW=18081
OFFSITE=18082
PORT_ENDLESS=18083
PORT_GROWTH=18090                   # and up, one port per growth site
PORT_TLS=18443                      # the big site over HTTPS
PORT_TLS_SMALL=18444                # the small site over HTTPS, behind the relay
PORT_RELAY=18445
LUMORA=$BUILD_DIR/src/lumora
SITEGEN=$BUILD_DIR/bench/crawl_sitegen
ENDLESS=$BUILD_DIR/bench/crawl_endless_server
RELAY=$BUILD_DIR/bench/delay_relay

has() { [[ " $SERIES " == *" $1 "* ]]; }

# The tables of medians from a results file.
print_tables() { # results.tsv
echo "Medians (min-max) of the runs. CPU = user + system time. Load = 1-minute load average before each run."
awk -F'\t' '
NR == 1 {next}
{
  key = $1 "\t" $2; if (!(key in n)) order[++keys] = key; n[key]++; k = n[key]
  v[key, "wall", k] = $4; v[key, "user", k] = $5; v[key, "sys", k] = $6; v[key, "cpu", k] = $7
  v[key, "rss", k] = $8 / 1024; v[key, "pics", k] = $9; v[key, "mb", k] = $11 / 1048576
  v[key, "store", k] = $12 / 1048576; v[key, "load", k] = $13
  v[key, "rate", k] = $4 > 0 ? $9 / $4 : 0
  v[key, "us", k] = $9 > 0 ? $7 * 1e6 / $9 : 0
  # Lumora ends 4 when some addresses failed: the off-site pictures do, by
  # design (nothing answers 127.0.0.2/3 in the namespace); the pictures
  # column says whether the run saved what it should.
  # curl-all ends 7: it is given the pictures on the closed port on purpose.
  expected[key] = $10; if ($14 != 0 && !($14 == 4 && $2 ~ /^lumora/) && !($14 == 130 && $2 == "lumora-endless") && !($14 == 7 && $2 == "curl-all")) bad[key]++
}
function med(key, f,   i, j, t, a, c) {
  c = n[key]
  for (i = 1; i <= c; i++) a[i] = v[key, f, i] + 0
  for (i = 1; i <= c; i++) for (j = i + 1; j <= c; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
  return (c % 2) ? a[(c + 1) / 2] : (a[c / 2] + a[c / 2 + 1]) / 2
}
function stat(key, f, fmt,   i, j, t, m, a, c) {
  c = n[key]
  for (i = 1; i <= c; i++) a[i] = v[key, f, i] + 0
  for (i = 1; i <= c; i++) for (j = i + 1; j <= c; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
  m = (c % 2) ? a[(c + 1) / 2] : (a[c / 2] + a[c / 2 + 1]) / 2
  return sprintf(fmt, a[1]) == sprintf(fmt, a[c]) ? sprintf(fmt, m) : sprintf(fmt " (" fmt "-" fmt ")", m, a[1], a[c])
}
END {
  h = "\n| regime | tool | runs | wall s | CPU s | user s | sys s | CPU us/picture | peak RSS MB | pictures (expected) | MB | load |\n|---|---|---|---|---|---|---|---|---|---|---|---|"
  for (o = 1; o <= keys; o++) {
    key = order[o]; split(key, p, "\t")
    if (p[1] != "loopback" && p[1] != "remote-like" && p[1] !~ /^https-/) continue
    if (h != "") { print h; h = "" }
    printf "| %s | %s | %d | %s | %s | %s | %s | %s | %s | %s (%d) | %s | %s |\n", p[1], p[2], n[key],
      stat(key, "wall", "%.2f"), stat(key, "cpu", "%.2f"), stat(key, "user", "%.2f"), stat(key, "sys", "%.2f"),
      stat(key, "us", "%.0f"), stat(key, "rss", "%.0f"), stat(key, "pics", "%.0f"), expected[key],
      stat(key, "mb", "%.1f"), stat(key, "load", "%.2f")
  }
  h = "\n| growth: pages | runs | pictures (expected) | wall s | pictures/s | CPU s | CPU us/picture | peak RSS MB | store MB | load |\n|---|---|---|---|---|---|---|---|---|---|"
  for (o = 1; o <= keys; o++) {
    key = order[o]; split(key, p, "\t")
    if (p[1] !~ /^growth-/) continue
    if (h != "") { print h; h = "" }
    printf "| %s | %d | %s (%d) | %s | %s | %s | %s | %s | %s | %s |\n", substr(p[1], 8), n[key],
      stat(key, "pics", "%.0f"), expected[key], stat(key, "wall", "%.2f"), stat(key, "rate", "%.0f"),
      stat(key, "cpu", "%.2f"), stat(key, "us", "%.0f"), stat(key, "rss", "%.0f"), stat(key, "store", "%.1f"),
      stat(key, "load", "%.2f")
  }
  h = "\n| endless | wall s | CPU s | user s | sys s | peak RSS MB | pictures saved | load |\n|---|---|---|---|---|---|---|---|"
  for (o = 1; o <= keys; o++) {
    key = order[o]; split(key, p, "\t")
    if (p[1] != "endless") continue
    if (h != "") { print h; h = "" }
    printf "| %s | %s | %s | %s | %s | %s | %s | %s |\n", p[2], stat(key, "wall", "%.2f"), stat(key, "cpu", "%.2f"),
      stat(key, "user", "%.2f"), stat(key, "sys", "%.2f"), stat(key, "rss", "%.0f"), stat(key, "pics", "%.0f"),
      stat(key, "load", "%.2f")
  }
  # The HTTPS targets: processor time beside that of wget, wall time
  # beside curl --parallel over the picture list and over every address.
  for (o = 1; o <= keys; o++) {
    key = order[o]; split(key, p, "\t")
    if (p[1] !~ /^https-/ || p[2] != "lumora") continue
    w = p[1] "\twget"; c = p[1] "\tcurl"; a = p[1] "\tcurl-all"
    if (w in n) printf "\n%s: Lumora CPU / wget CPU = %.2f", p[1], med(key, "cpu") / med(w, "cpu")
    if (c in n) printf "\n%s: Lumora wall / curl --parallel wall (the picture list) = %.2f", p[1], med(key, "wall") / med(c, "wall")
    if (a in n) printf "\n%s: Lumora wall / curl --parallel wall (every address the crawl asks for) = %.2f", p[1], med(key, "wall") / med(a, "wall")
  }
  print ""
  for (key in bad) printf "\nWARNING: %d run(s) of %s ended with an unexpected exit status (see %s)\n", bad[key], key, "results.tsv"
}' "$1"
}

if [ "${1:-}" = --table ]; then print_tables "${2:-$WORK/results.tsv}"; exit 0; fi

[ "$(id -u)" = 0 ] || { echo "run as root (ip netns)" >&2; exit 1; }
tools=(nginx /usr/bin/time)
has compare && for tool in $COMPARE_TOOLS; do case $tool in wget|httrack|curl) tools+=("$tool") ;; esac; done
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "missing $tool (make bench-crawl installs it)" >&2; exit 1; }
done
[[ " $COMPARE_TOOLS " != *" lumora-base "* ]] || [ -x "${LUMORA_BASE:-}" ] ||
  { echo "lumora-base needs LUMORA_BASE, the other build's lumora" >&2; exit 1; }
for program in "$LUMORA" "$SITEGEN" "$ENDLESS" "$RELAY"; do
  [ -x "$program" ] || { echo "missing $program (build the lumora, crawl_sitegen and crawl_endless_server targets)" >&2; exit 1; }
done

mkdir -p "$WORK"
cleanup() {
  [ -f "$WORK/nginx.pid" ] && kill "$(cat "$WORK/nginx.pid")" 2>/dev/null || true
  [ -f "$WORK/endless.pid" ] && kill "$(cat "$WORK/endless.pid")" 2>/dev/null || true
  [ -f "$WORK/relay.pid" ] && kill "$(cat "$WORK/relay.pid")" 2>/dev/null || true
  rm -rf "$WORK/out"
  ip netns del "$NS" 2>/dev/null || true
}
trap cleanup EXIT
source "$(dirname "$0")/loopback_nginx.sh"
open_namespace "$NS"

load1() { cut -d' ' -f1 /proc/loadavg; }
# Waits (bounded) for a 1-minute load below 1, then says what it was.
wait_quiet() { # series name
  local waited=0
  while awk -v l="$(load1)" 'BEGIN {exit !(l >= 1)}' && [ "$waited" -lt "$LOAD_WAIT" ]; do
    sleep 10; waited=$((waited + 10))
  done
  echo "== $1: load average $(cut -d' ' -f1-3 /proc/loadavg) (waited ${waited} s$(awk -v l="$(load1)" 'BEGIN {if (l >= 1) printf ", still not below 1"}'))"
}
in_budget() { [ "$SECONDS" -lt "$BUDGET" ] || { echo "   budget of $BUDGET s spent: skipped $1" >&2; return 1; }; }

gen() { # dir fanout maxkb
  if [ ! -f "$1/.done" ]; then
    rm -rf "$1"
    "$SITEGEN" "$1" "$2" "$PER_PAGE" "$OFFSITE" "$3" "$1.list" | tee "$1.info"
    touch "$1/.done"
  fi
}
# The fanout whose three levels (1 + f + f*f) come nearest to the page count.
fanout_for() { awk -v n="$1" 'BEGIN {printf "%d", (-1 + sqrt(4 * n - 3)) / 2 + 0.5}'; }
info() { awk -v k="$2" '{for (i = 1; i < NF; i++) if ($i == k) print $(i + 1)}' "$1.info"; }

servers=""
if has compare; then
  gen "$WORK/site-big" "$BIG_FANOUT" 290
  gen "$WORK/site-small" "$SMALL_FANOUT" 290
  servers+="  server { listen 127.0.0.1:$PORT_FAST; root $WORK/site-big; }
  server { listen 127.0.0.1:$PORT_SLOW sndbuf=16k; sendfile off; limit_rate 1m; root $WORK/site-small; }
"
fi
if has https; then
  gen "$WORK/site-big" "$BIG_FANOUT" 290
  gen "$WORK/site-small" "$SMALL_FANOUT" 290
  # A certificate authority of the run's own and the server's certificate
  # it signs, for 127.0.0.1; every tool is given the authority's file.
  if [ ! -f "$WORK/tls/server.pem" ]; then
    mkdir -p "$WORK/tls"
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$WORK/tls/ca.key" -out "$WORK/tls/ca.pem" -days 30 \
      -subj "/CN=Lumora bench CA" 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -keyout "$WORK/tls/server.key" -out "$WORK/tls/server.csr" \
      -subj /CN=127.0.0.1 2>/dev/null
    printf 'subjectAltName=IP:127.0.0.1\n' > "$WORK/tls/san.ext"
    openssl x509 -req -in "$WORK/tls/server.csr" -CA "$WORK/tls/ca.pem" -CAkey "$WORK/tls/ca.key" \
      -CAcreateserial -days 30 -extfile "$WORK/tls/san.ext" -out "$WORK/tls/server.pem" 2>/dev/null
  fi
  tls="ssl_certificate $WORK/tls/server.pem; ssl_certificate_key $WORK/tls/server.key;"
  servers+="  server { listen 127.0.0.1:$PORT_TLS ssl; $tls root $WORK/site-big; }
  server { listen 127.0.0.1:$PORT_TLS_SMALL ssl; $tls root $WORK/site-small; }
"
fi
growth_sizes=()
if has growth; then
  i=0
  for pages in $GROWTH_PAGES; do
    dir=$WORK/site-g$pages-${GROWTH_KB}k
    gen "$dir" "$(fanout_for "$pages")" "$GROWTH_KB"
    servers+="  server { listen 127.0.0.1:$((PORT_GROWTH + i)); root $dir; }
"
    growth_sizes+=("$pages")
    i=$((i + 1))
  done
fi

if [ -n "$servers" ]; then
  start_nginx "$WORK" 2 "$servers"
  sleep 1
fi

RESULTS=$WORK/results.tsv
echo -e "series\ttool\trep\twall_s\tuser_s\tsys_s\tcpu_s\tpeak_rss_kb\tpictures\texpected\tbytes\tstore_bytes\tload1\texit" > "$RESULTS"

count_pictures() { # dir -> "count bytes"
  find "$1" -type f \( -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.gif' -o -iname '*.png' \) \
    ! -name backblue.gif ! -name fade.gif -printf '%s\n' | awk '{n++; b+=$1} END {printf "%.0f %.0f\n", n, b}'
}

# One timed run; its pictures are deleted afterwards so disk use stays at
# one run's worth.
run_one() { # series tool rep url expected [site-list]
  local series=$1 tool=$2 rep=$3 url=$4 expected=$5 list=${6:-} out="$WORK/out" status=0 load
  in_budget "$series $tool $rep" || return 0
  rm -rf "$out"; mkdir -p "$out"
  local cmd limit=$RUN_LIMIT lumora_ca=() wget_ca=() curl_ca=()
  if [[ $url == https:* ]]; then
    lumora_ca=(--ca-certificate "$WORK/tls/ca.pem")
    wget_ca=(--ca-certificate="$WORK/tls/ca.pem")
    curl_ca=(--cacert "$WORK/tls/ca.pem")
  fi
  case $tool in
    lumora|lumora-endless|lumora-base)
      [ "$tool" = lumora-endless ] && limit=$ENDLESS_SECONDS
      local program=$LUMORA
      [ "$tool" = lumora-base ] && program=$LUMORA_BASE
      # The site serves a pool of pictures under many names and the other
      # tools save every copy: so does Lumora here (--keep-duplicates).
      # HOME too: the pictures go under its Pictures folder.
      cmd=(env HOME="$out" XDG_DATA_HOME="$out/data" XDG_CONFIG_HOME="$out/config" LUMORA_NO_KEYRING=1
           "$program" get "$url" --depth 3 --within-site --threads 8 --original-names --subdir bench
           --quiet --max-time "$limit" "${lumora_ca[@]}" ${LUMORA_OPTIONS:---keep-duplicates}) ;;
    wget)
      cmd=(wget -q -r -l 3 -A jpg,jpeg,gif,png -e robots=off "${wget_ca[@]}" -P "$out" "$url") ;;
    httrack)
      cmd=(httrack "$url" -O "$out" -r4 -c8 -%! -A1000000000 -%c0 -q -s0 -I0) ;;
    curl)
      # The pictures' names are unique across the site: one flat folder.
      awk -v base="${url%/index.html}" '{printf "url = \"%s/%s\"\n", base, $0}' "$list" > "$WORK/curl.cfg"
      cmd=(curl -s --parallel --parallel-max 8 --remote-name-all --output-dir "$out/pictures"
           --create-dirs "${curl_ca[@]}" -K "$WORK/curl.cfg") ;;
    curl-all)
      # The crawl's own requests: robots.txt, every page (each under a name
      # of its own, as all are index.html), every picture, and the picture
      # each page shows from a closed port, refused as it is for the crawl.
      local site=${list%.list}
      # The addresses given a name come first: curl pairs each output with
      # the first address still without one.
      {
        printf 'url = "%s/robots.txt"\noutput = "robots.txt"\n' "${url%/index.html}"
        (cd "$site" && find . -name '*.html' -printf '%P\n') |
          awk -v base="${url%/index.html}" '{o = $0; gsub("/", "_", o); printf "url = \"%s/%s\"\noutput = \"%s\"\n", base, $0, o}'
        awk -v base="${url%/index.html}" '{printf "url = \"%s/%s\"\n", base, $0}' "$list"
        grep -ohE 'http://127\.0\.0\.3:[0-9]+/away[0-9]+\.jpg' -r "$site" --include='*.html' |
          awk '{printf "url = \"%s\"\n", $0}'
      } > "$WORK/curl.cfg"
      cmd=(curl -s --parallel --parallel-max 8 --remote-name-all --output-dir "$out/pictures"
           --create-dirs "${curl_ca[@]}" -K "$WORK/curl.cfg") ;;
  esac
  load=$(load1)
  inns timeout $((limit + 60)) /usr/bin/time -f '%e %U %S %M' -o "$WORK/time.txt" "${cmd[@]}" \
    >"$WORK/run.log" 2>&1 || status=$?
  local wall user sys rss store
  read -r wall user sys rss < <(tail -n 1 "$WORK/time.txt") || true
  [ -n "${rss:-}" ] || { wall=0 user=0 sys=0 rss=0; }
  read -r pics bytes < <(count_pictures "$out")
  store=0
  [ -d "$out/data" ] && store=$(find "$out/data" -type f -name '*.dat*' ! -name 'his.dat*' -printf '%s\n' |
                                awk '{s += $1} END {printf "%.0f", s}')
  echo -e "$series\t$tool\t$rep\t$wall\t$user\t$sys\t$(awk -v u="$user" -v s="$sys" 'BEGIN {printf "%.2f", u + s}')\t$rss\t$pics\t$expected\t$bytes\t$store\t$load\t$status" |
    tee -a "$RESULTS"
  rm -rf "$out"
}

# One series: every tool in turn, reps times over, against one site.
run_series() { # series reps "tools" url site-dir
  local series=$1 reps=$2 tools=$3 url=$4 site=$5 rep tool
  wait_quiet "$series ($(info "$site" pages) pages, $(info "$site" pictures) pictures)"
  for rep in $(seq 1 "$reps"); do
    for tool in $tools; do
      run_one "$series" "$tool" "$rep" "$url" "$(info "$site" pictures)" "$site.list"
    done
  done
}

if has compare; then
  run_series loopback "$REPS" "$COMPARE_TOOLS" "http://127.0.0.1:$PORT_FAST/index.html" "$WORK/site-big"
  run_series remote-like "$REPS" "$COMPARE_TOOLS" "http://127.0.0.1:$PORT_SLOW/index.html" "$WORK/site-small"
fi

if has growth; then
  echo "== growth: disk before the series"; df -h "$WORK"
  i=0
  for pages in "${growth_sizes[@]}"; do
    dir=$WORK/site-g$pages-${GROWTH_KB}k
    # A run's pictures, each rounded up to 4 KB blocks, plus its store.
    need_kb=$(awk -v n="$(info "$dir" pictures)" -v b="$(info "$dir" bytes)" 'BEGIN {printf "%d", (b / 1024 + n * 4 + n) * 1.5}')
    avail_kb=$(df -Pk "$WORK" | awk 'NR == 2 {print $4}')
    if [ "$avail_kb" -lt $((need_kb + 2 * 1024 * 1024)) ]; then
      echo "   skipped $pages pages: needs about $((need_kb / 1024)) MB, $((avail_kb / 1024)) MB free" >&2
      i=$((i + 1)); continue
    fi
    wait_quiet "growth, $(info "$dir" pages) pages, $(info "$dir" pictures) pictures"
    for rep in $(seq 1 "$GROWTH_REPS"); do
      run_one "growth-$(info "$dir" pages)" lumora "$rep" "http://127.0.0.1:$((PORT_GROWTH + i))/index.html" \
        "$(info "$dir" pictures)"
    done
    i=$((i + 1))
  done
fi

if has https; then
  run_series https-loopback "$HTTPS_REPS" "$HTTPS_TOOLS" "https://127.0.0.1:$PORT_TLS/index.html" "$WORK/site-big"
  ip netns exec "$NS" "$RELAY" "$PORT_RELAY" "$PORT_TLS_SMALL" "$RELAY_DELAY_MS" "$BUDGET" > "$WORK/relay.log" 2>&1 &
  echo $! > "$WORK/relay.pid"
  sleep 1
  run_series "https-$((2 * RELAY_DELAY_MS))ms" "$HTTPS_REPS" "$HTTPS_TOOLS" "https://127.0.0.1:$PORT_RELAY/index.html" \
    "$WORK/site-small"
  kill "$(cat "$WORK/relay.pid")" 2>/dev/null || true
  wait "$(cat "$WORK/relay.pid")" 2>/dev/null || true
  rm -f "$WORK/relay.pid"
fi

if has endless; then
  wait_quiet "endless: huge ($HUGE_MB MB) and endless pages, --max-time $ENDLESS_SECONDS"
  ip netns exec "$NS" "$ENDLESS" "$PORT_ENDLESS" $((ENDLESS_SECONDS + 60)) "$HUGE_MB" > "$WORK/endless.log" 2>&1 &
  echo $! > "$WORK/endless.pid"
  sleep 1
  run_one endless lumora-endless 1 "http://127.0.0.1:$PORT_ENDLESS/index.html" 0
  kill "$(cat "$WORK/endless.pid")" 2>/dev/null || true
  wait "$(cat "$WORK/endless.pid")" 2>/dev/null || true
  rm -f "$WORK/endless.pid"
  sed 's/^/   /' "$WORK/endless.log"
fi


echo
print_tables "$RESULTS" | tee "$WORK/table.md"
