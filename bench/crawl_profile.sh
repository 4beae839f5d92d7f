#!/bin/bash
# Where one loopback crawl spends its processor time: Lumora crawls the
# crawl benchmark's site (crawl_sitegen, served by nginx inside a
# loopback-only network namespace) once under `perf stat` (task clock,
# context switches), once under `perf record` with DWARF call graphs and once
# under `strace -c -f` (system calls by count and time), and prints the top
# entries of each. Where perf cannot sample, valgrind's callgrind profiles a
# smaller site instead. Reports stay in $WORK. perf unwinds through the C
# library only with libc6-dbg, and not always then: the activity table says
# how many samples it unwound to their thread's start.
#
#   BUILD_DIR=build bench/crawl_profile.sh        (root: ip netns)
set -euo pipefail

BUILD_DIR=$(realpath "${BUILD_DIR:-build}")
WORK=${WORK:-/tmp/lumora-crawl-profile}
NS=${NS:-lumora-profile}
FANOUT=${FANOUT:-31}                 # 1 + 31 + 961 = 993 pages, 11,916 pictures
CALLGRIND_FANOUT=${CALLGRIND_FANOUT:-9}
PER_PAGE=${PER_PAGE:-12}
MAX_KB=${MAX_KB:-290}
TOP=${TOP:-30}
FREQUENCY=${FREQUENCY:-1999}         # perf samples per second
RUN_LIMIT=${RUN_LIMIT:-600}
PORT=18080
OFFSITE=18082
LUMORA=$BUILD_DIR/src/lumora
SITEGEN=$BUILD_DIR/bench/crawl_sitegen
HERE=$(dirname "$(realpath "$0")")

[ "$(id -u)" = 0 ] || { echo "run as root (ip netns)" >&2; exit 1; }
for tool in nginx perf strace; do
  command -v "$tool" >/dev/null || { echo "missing $tool (make bench-crawl-profile installs it)" >&2; exit 1; }
done

mkdir -p "$WORK"
cleanup() {
  [ -f "$WORK/nginx.pid" ] && kill "$(cat "$WORK/nginx.pid")" 2>/dev/null || true
  rm -rf "$WORK/out"
  ip netns del "$NS" 2>/dev/null || true
}
trap cleanup EXIT
source "$(dirname "$0")/loopback_nginx.sh"
open_namespace "$NS"

gen() { # dir fanout
  if [ ! -f "$1/.done" ]; then
    rm -rf "$1"
    "$SITEGEN" "$1" "$2" "$PER_PAGE" "$OFFSITE" "$MAX_KB" | tee "$1.info"
    touch "$1/.done"
  fi
}
gen "$WORK/site" "$FANOUT"
gen "$WORK/site-small" "$CALLGRIND_FANOUT"

start_nginx "$WORK" 2 "  server { listen 127.0.0.1:$PORT; root $WORK/site; }
  server { listen 127.0.0.1:$((PORT + 1)); root $WORK/site-small; }"
sleep 1

# The crawl as crawl_bench.sh runs it, in a fresh data folder.
crawl() { # port, then the wrapping command
  local port=$1; shift
  rm -rf "$WORK/out"; mkdir -p "$WORK/out"
  inns "$@" env HOME="$WORK/out" XDG_DATA_HOME="$WORK/out/data" XDG_CONFIG_HOME="$WORK/out/config" LUMORA_NO_KEYRING=1 \
    "$LUMORA" get "http://127.0.0.1:$port/index.html" --depth 3 --within-site --threads 8 --original-names \
    --keep-duplicates --subdir bench --quiet --max-time "$RUN_LIMIT" ||
    # 4: failures were counted, the site's off-site pictures among them (no
    # server answers for them here); anything else ends the profile.
    { status=$?; [ "$status" -eq 4 ] || exit "$status"; }
  PICTURES=$(find "$WORK/out" -type f \( -name '*.jpg' -o -name '*.gif' -o -name '*.png' \) | wc -l)
  echo "   pictures saved: $PICTURES"
}

echo "== load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== perf stat"
crawl "$PORT" perf stat -e task-clock,context-switches,cpu-migrations,page-faults -o "$WORK/perf-stat.txt" --
sed -n '/Performance counter/,$p' "$WORK/perf-stat.txt"

echo "== perf record (cpu-clock, DWARF call graphs)"
# Reports are cut with head: a closed pipe is no failure here.
set +o pipefail
if crawl "$PORT" perf record -F "$FREQUENCY" --call-graph dwarf,32768 -o "$WORK/perf.data" -- 2>"$WORK/perf-record.log" &&
   perf report -i "$WORK/perf.data" --stdio --no-children --sort dso >/dev/null 2>&1; then
  report() { perf report -i "$WORK/perf.data" --stdio "$@" 2>/dev/null | grep -v '^#' | grep -v '^$'; }
  echo "-- by thread"
  report --no-children --sort comm -g none | head -n 8
  echo "-- by library (self)"
  report --no-children --sort dso -g none | head -n 15
  echo "-- by function (self)"
  report --no-children --sort dso,sym -g none | head -n "$TOP"
  echo "-- by function (with callees)"
  report --children --sort sym -g none | head -n "$TOP"
  echo "-- by activity"
  perf script -i "$WORK/perf.data" 2>/dev/null | awk -f "$HERE/perf_breakdown.awk"
  report --no-children --sort dso,sym -g caller,0.5,callee --percent-limit 1 > "$WORK/perf-callers.txt"
  echo "   (call chains of the top entries: $WORK/perf-callers.txt)"
else
  echo "   perf cannot sample here ($(tail -n 1 "$WORK/perf-record.log")); callgrind on the smaller site instead"
  crawl $((PORT + 1)) valgrind --tool=callgrind --callgrind-out-file="$WORK/callgrind.out" --separate-threads=no
  callgrind_annotate --inclusive=no "$WORK/callgrind.out" 2>/dev/null | head -n $((TOP + 20))
  callgrind_annotate --inclusive=yes "$WORK/callgrind.out" 2>/dev/null | head -n $((TOP + 20)) > "$WORK/callgrind-inclusive.txt"
fi
set -o pipefail

echo "== strace -c -f (system calls; strace slows the crawl several times over)"
crawl "$PORT" strace -c -f -o "$WORK/strace.txt" --
set +o pipefail
# strace's seconds are time inside the calls, waits included: the counts
# are the figure to read. Calls per saved picture added on the right.
awk -v n="$PICTURES" 'NR <= 2 {print $0 (NR == 1 ? "  per picture" : ""); next}
  /^-+ / {print; next}
  {calls = ($4 ~ /^[0-9]+$/) ? $4 : 0; printf "%s  %10.2f\n", $0, (n > 0 ? calls / n : 0)}' "$WORK/strace.txt" |
  head -n $((TOP + 2))
tail -n 1 "$WORK/strace.txt"
