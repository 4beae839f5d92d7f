#!/bin/bash
# Kill soak: a crawl killed with SIGKILL ten times at random moments and
# continued after each kill must end with exactly the pictures of an
# uninterrupted crawl: the same files byte for byte, none twice ("a(2).jpg"),
# no temporary file left, nothing waiting, and a store that passes SQLite's
# integrity check.
#
#   BUILD_DIR=build KILLS=10 bench/kill_soak.sh      (root: ip netns)
set -euo pipefail

BUILD_DIR=$(realpath "${BUILD_DIR:-build}")
KILLS=${KILLS:-10}
WORK=${WORK:-/tmp/lumora-kill-soak}
NS=${NS:-lumora-soak}
PORT=18090
RUN_LIMIT=300
source "$(dirname "$0")/soak_common.sh"

reference_crawl

# The same crawl, killed KILLS times at random moments and continued.
rm -rf "$WORK/killed"
home=$WORK/killed
kills=0
start=("${CRAWL[@]}")
for i in $(seq 1 "$KILLS"); do
  lumora_in "$home" "${start[@]}" >/dev/null 2>&1 &
  pid=$!
  sleep "$(awk -v s="$RANDOM" 'BEGIN {srand(s); printf "%.2f", 0.2 + rand() * 1.5}')"
  if kill -0 "$pid" 2>/dev/null; then
    pkill -KILL -f "$LUMORA" || true
    kills=$((kills + 1))
  fi
  wait "$pid" 2>/dev/null || true
  start=(continue "$(last_search "$home")" --quiet)
done
lumora_in "$home" "${start[@]}" >/dev/null 2>&1 || true

echo "kills landed mid-crawl: $kills of $KILLS"
same_as_reference "$home" killed
