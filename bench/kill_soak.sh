#!/bin/bash
# Kill soak: a crawl killed with SIGKILL ten times at random moments and
# continued after each kill must end with exactly the pictures of an
# uninterrupted crawl: the same files byte for byte, none twice ("a(2).jpg"),
# no temporary file left, nothing waiting, and a store that passes SQLite's
# integrity check. Runs inside a loopback-only network namespace against the
# benchmark's small synthetic site, served slowly enough that kills land
# mid-crawl.
#
#   BUILD_DIR=build KILLS=10 bench/kill_soak.sh      (root: ip netns)
set -euo pipefail

BUILD_DIR=$(realpath "${BUILD_DIR:-build}")
KILLS=${KILLS:-10}
WORK=${WORK:-/tmp/lumora-kill-soak}
NS=${NS:-lumora-soak}
PORT=18090
LUMORA=$BUILD_DIR/src/lumora
SITEGEN=$BUILD_DIR/bench/crawl_sitegen
RUN_LIMIT=300

[ "$(id -u)" = 0 ] || { echo "run as root (ip netns)" >&2; exit 1; }
for tool in nginx sqlite3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (make bench-soak installs it)" >&2; exit 1; }
done

mkdir -p "$WORK"
cleanup() {
  [ -f "$WORK/nginx.pid" ] && kill "$(cat "$WORK/nginx.pid")" 2>/dev/null || true
  ip netns del "$NS" 2>/dev/null || true
}
trap cleanup EXIT
ip netns del "$NS" 2>/dev/null || true
ip netns add "$NS"
ip netns exec "$NS" ip link set lo up
inns() { ip netns exec "$NS" "$@"; }

if [ ! -f "$WORK/site/.done" ]; then
  rm -rf "$WORK/site"
  "$SITEGEN" "$WORK/site" 9 12 18099 290 >/dev/null
  touch "$WORK/site/.done"
fi
source "$(dirname "$0")/loopback_nginx.sh"
start_nginx "$WORK" 1 "  server { listen 127.0.0.1:$PORT sndbuf=16k; sendfile off; limit_rate 512k; root $WORK/site; }"
for _ in $(seq 1 50); do inns bash -c "exec 3<>/dev/tcp/127.0.0.1/$PORT" 2>/dev/null && break; sleep 0.1; done

URL="http://127.0.0.1:$PORT/index.html"
lumora_in() { # home args...
  local home=$1; shift
  inns env XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" LUMORA_NO_KEYRING=1 \
    timeout "$RUN_LIMIT" "$LUMORA" "$@"
}
pictures_of() { # home -> "sha256  name" lines, sorted
  (cd "$1/data/Brackwell/Lumora/srl/Pictures/soak" && find . -maxdepth 1 -type f ! -name '.*' -printf '%f\n' \
     | sort | while read -r f; do echo "$(sha256sum < "$f" | cut -c1-64)  $f"; done)
}

# The reference: one uninterrupted crawl.
rm -rf "$WORK/whole"
lumora_in "$WORK/whole" get "$URL" --depth 3 --within-site --original-names --subdir soak --quiet || true
pictures_of "$WORK/whole" > "$WORK/whole.txt"

# The same crawl, killed KILLS times at random moments and continued.
rm -rf "$WORK/killed"
home=$WORK/killed
kills=0
start=(get "$URL" --depth 3 --within-site --original-names --subdir soak --quiet)
for i in $(seq 1 "$KILLS"); do
  lumora_in "$home" "${start[@]}" >/dev/null 2>&1 &
  pid=$!
  sleep "$(awk -v s="$RANDOM" 'BEGIN {srand(s); printf "%.2f", 0.2 + rand() * 1.5}')"
  if kill -0 "$pid" 2>/dev/null; then
    pkill -KILL -f "$LUMORA" || true
    kills=$((kills + 1))
  fi
  wait "$pid" 2>/dev/null || true
  name=$(lumora_in "$home" searches | tail -n 1 | cut -f1)
  start=(continue "$name" --quiet)
done
lumora_in "$home" "${start[@]}" >/dev/null 2>&1 || true
name=$(lumora_in "$home" searches | tail -n 1 | cut -f1)
pictures_of "$home" > "$WORK/killed.txt"

store="$home/data/Brackwell/Lumora/srl/mysearch/$name.dat"
integrity=$(sqlite3 "$store" 'PRAGMA integrity_check;')
waiting=$(sqlite3 "$store" 'SELECT (SELECT count(*) FROM T_Listbox1) + (SELECT count(*) FROM T_Listbox7);')
leftovers=$(find "$home/data/Brackwell/Lumora/srl/Pictures/soak" -name '.*' -type f | wc -l)
twice=$(grep -c '([0-9]*)\.' "$WORK/killed.txt" || true)

echo "kills landed mid-crawl: $kills of $KILLS"
echo "pictures: uninterrupted $(wc -l < "$WORK/whole.txt"), killed and continued $(wc -l < "$WORK/killed.txt")"
echo "same files byte for byte: $(cmp -s "$WORK/whole.txt" "$WORK/killed.txt" && echo yes || echo NO)"
echo "numbered copies: $twice, temporary files left: $leftovers, still waiting: $waiting, integrity_check: $integrity"
cmp -s "$WORK/whole.txt" "$WORK/killed.txt" && [ "$twice" = 0 ] && [ "$leftovers" = 0 ] && [ "$waiting" = 0 ] \
  && [ "$integrity" = ok ]
