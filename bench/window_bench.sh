#!/bin/bash
# The main window's cost during a loopback crawl of about 10,000 pictures:
# the longest stall of its event loop, and its processor time against the
# command line's over the same site with the same settings. nginx serves a
# site of crawl_sitegen on 127.0.0.1; the window runs on Xvfb when there is
# one (else the offscreen platform). Prints figures; targets are read off
# them (no stall above 20 ms, at most 15 % more processor time).
#
#   BUILD_DIR=build REPS=3 FANOUT=29 PER_PAGE=12 MAX_KB=20 bench/window_bench.sh
set -euo pipefail
BUILD_DIR=${BUILD_DIR:-build}
REPS=${REPS:-3}
FANOUT=${FANOUT:-29}     # 1 + 29 + 841 = 871 pages of 12 pictures: about 10,000
PER_PAGE=${PER_PAGE:-12}
MAX_KB=${MAX_KB:-20}
LUMORA=$BUILD_DIR/src/lumora
WINDOW=$BUILD_DIR/bench/window_bench
SITEGEN=$BUILD_DIR/bench/crawl_sitegen
for program in "$LUMORA" "$WINDOW" "$SITEGEN"; do
  [ -x "$program" ] || { echo "missing $program (build first)" >&2; exit 1; }
done
command -v nginx >/dev/null || { echo "nginx is needed (make bench-window installs it)" >&2; exit 1; }

WORK=$(mktemp -d /tmp/lumora-window-bench.XXXXXX)
chmod 755 "$WORK" # nginx workers read the site under their own user
XVFB_PID=
cleanup() {
  [ -f "$WORK/nginx.pid" ] && kill "$(cat "$WORK/nginx.pid")" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$SITEGEN" "$WORK/site" "$FANOUT" "$PER_PAGE" 1 "$MAX_KB" "$WORK/site.list"
source "$(dirname "$0")/loopback_nginx.sh"
inns() { "$@"; } # plain loopback: no namespace of its own
start_nginx "$WORK" 2 "server { listen 127.0.0.1:$PORT; root $WORK/site; }"
URL="http://127.0.0.1:$PORT/index.html"
for _ in $(seq 50); do curl -sf -o /dev/null "$URL" && break; sleep 0.1; done

if command -v Xvfb >/dev/null; then
  DISPLAY_NUMBER=97
  Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x800x24 >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] && break; sleep 0.1; done
  WINDOW_ENV=(DISPLAY=":$DISPLAY_NUMBER" QT_QPA_PLATFORM=xcb)
else
  WINDOW_ENV=(QT_QPA_PLATFORM=offscreen)
fi

run() { # name command...
  local name=$1 out="$WORK/out"; shift
  rm -rf "$out"; mkdir -p "$out"
  env HOME="$out" XDG_DATA_HOME="$out/data" XDG_CONFIG_HOME="$out/config" XDG_CACHE_HOME="$out/cache" LUMORA_NO_KEYRING=1 \
    /usr/bin/time -f "%e %U %S" -o "$WORK/time.txt" "$@" > "$WORK/run.log" 2>&1 || {
      # 4: done, with failed addresses (the site's dead links fail by design).
      local status=$?
      [ "$status" = 4 ] || { echo "$name failed (exit $status):"; tail -n 5 "$WORK/run.log"; }
    }
  read -r wall user sys < <(tail -n 1 "$WORK/time.txt")
  local saved
  saved=$(find "$out/Pictures" -type f ! -name '.*' | wc -l)
  printf '%-7s wall %6.2f s  processor %6.2f s  pictures %d\n' "$name" "$wall" "$(echo "$user + $sys" | bc)" "$saved"
  case $name in window|headless) grep -E '^(crawl|event loop|stall|slow event)' "$WORK/run.log" | sed 's/^/        /' ;; esac
  echo "$user + $sys" | bc >> "$WORK/$name.cpu"
}

for rep in $(seq "$REPS"); do
  echo "-- run $rep"
  run cli "$LUMORA" get "$URL" --depth 3 --within-site --threads 8 --original-names --subdir bench --quiet
  run window env "${WINDOW_ENV[@]}" "$WINDOW" "$URL"
  run headless env "${WINDOW_ENV[@]}" "$WINDOW" --headless "$URL"
done
median() { sort -n "$1" | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
cli=$(median "$WORK/cli.cpu"); window=$(median "$WORK/window.cpu"); headless=$(median "$WORK/headless.cpu")
printf 'median processor time: command line %.2f s, window %.2f s (%+.1f %%), no window %.2f s (%+.1f %%)\n' \
  "$cli" "$window" "$(echo "($window - $cli) * 100 / $cli" | bc -l)" \
  "$headless" "$(echo "($window - $headless) * 100 / $headless" | bc -l)"
