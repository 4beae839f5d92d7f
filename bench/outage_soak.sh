#!/bin/bash
# Outage soak: the site's server goes away in the middle of a crawl.
#  - Away for OUTAGE seconds (10): the crawl rides it out by itself (its
#    addresses rest and are tried again) and ends "finished" with exactly
#    the pictures of an uninterrupted crawl and no failed address.
#  - Away for LONG_OUTAGE seconds (50): the search stops with a one-line
#    reason and everything waiting; Continue, once the server is back,
#    finishes it with nothing lost.
#
#   BUILD_DIR=build bench/outage_soak.sh      (root: ip netns)
set -euo pipefail

BUILD_DIR=$(realpath "${BUILD_DIR:-build}")
OUTAGE=${OUTAGE:-10}
LONG_OUTAGE=${LONG_OUTAGE:-50}
WORK=${WORK:-/tmp/lumora-outage-soak}
NS=${NS:-lumora-outage}
PORT=18091
RUN_LIMIT=300
source "$(dirname "$0")/soak_common.sh"

reference_crawl

# Runs the crawl into a new home with the server away for $2 seconds from
# one second in; prints the crawl's own last line and its time.
crawl_through_outage() { # home seconds
  local home=$1 away=$2 pid started
  rm -rf "$home"
  started=$(date +%s.%N)
  lumora_in "$home" "${CRAWL[@]}" > "$home.out" 2>&1 &
  pid=$!
  sleep 1
  stop_serving
  sleep "$away"
  serve
  wait "$pid" && status=0 || status=$?
  echo "server away ${away} s: exit $status after $(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN {printf "%.1f", b - a}') s"
  sed 's/^/  /' "$home.out"
}

ok=0
echo "== away $OUTAGE s"
crawl_through_outage "$WORK/short" "$OUTAGE"
grep -q '^finished' "$WORK/short.out" || { echo "the crawl did not finish by itself"; ok=1; }
same_as_reference "$WORK/short" short || ok=1

echo "== away $LONG_OUTAGE s, then continued"
crawl_through_outage "$WORK/long" "$LONG_OUTAGE"
grep -q 'the site seems down' "$WORK/long.out" || { echo "the crawl did not stop with the site-down reason"; ok=1; }
lumora_in "$WORK/long" continue "$(last_search "$WORK/long")" --quiet | sed 's/^/  continued: /' || true
same_as_reference "$WORK/long" long || ok=1
exit $ok
