# Sourced by the soak scripts: a loopback-only network namespace, the
# benchmark's small synthetic site served slowly by nginx (so faults land
# mid-crawl), and helpers to run Lumora in a home of its own and to compare
# what two runs saved.
#
#   needs: WORK NS PORT BUILD_DIR RUN_LIMIT (set before sourcing)
LUMORA=$BUILD_DIR/src/lumora
SITEGEN=$BUILD_DIR/bench/crawl_sitegen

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
source "$(dirname "$0")/loopback_nginx.sh"
open_namespace "$NS"

if [ ! -f "$WORK/site/.done" ]; then
  rm -rf "$WORK/site"
  "$SITEGEN" "$WORK/site" 9 12 18099 290 >/dev/null
  touch "$WORK/site/.done"
fi
SOAK_SERVER="  server { listen 127.0.0.1:$PORT sndbuf=16k; sendfile off; limit_rate 512k; root $WORK/site; }"
serve() {
  start_nginx "$WORK" 1 "$SOAK_SERVER"
  for _ in $(seq 1 50); do inns bash -c "exec 3<>/dev/tcp/127.0.0.1/$PORT" 2>/dev/null && return; sleep 0.1; done
  echo "nginx did not come up" >&2; exit 1
}
stop_serving() {
  kill "$(cat "$WORK/nginx.pid")"
  for _ in $(seq 1 50); do inns bash -c "exec 3<>/dev/tcp/127.0.0.1/$PORT" 2>/dev/null || return 0; sleep 0.1; done
  echo "nginx did not stop" >&2; exit 1
}
serve

URL="http://127.0.0.1:$PORT/index.html"
# Every copy of the site's pooled pictures is saved: which copy a search
# that skips duplicates keeps depends on the order requests finish, and the
# runs are compared file by file.
CRAWL=(get "$URL" --depth 3 --within-site --original-names --keep-duplicates --subdir soak --quiet)
lumora_in() { # home args...
  local home=$1; shift
  # HOME too: the pictures go under its Pictures folder.
  inns env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" LUMORA_NO_KEYRING=1 \
    timeout "$RUN_LIMIT" "$LUMORA" "$@"
}
pictures_of() { # home -> "sha256  name" lines, sorted
  (cd "$1/Pictures/Lumora/soak" && find . -maxdepth 1 -type f ! -name '.*' -printf '%f\n' \
     | sort | while read -r f; do echo "$(sha256sum < "$f" | cut -c1-64)  $f"; done)
}
last_search() { lumora_in "$1" searches | tail -n 1 | cut -f1; }
store_of() { echo "$1/data/Brackwell/Lumora/srl/mysearch/$(last_search "$1").dat"; }
# The addresses a home's search failed, sorted (the site links to one dead
# off-site picture).
failed_of() { sqlite3 "$(store_of "$1")" 'SELECT Url FROM T_Failed ORDER BY Url;'; }

# The reference: one uninterrupted crawl, into $WORK/whole.txt.
reference_crawl() {
  rm -rf "$WORK/whole"
  lumora_in "$WORK/whole" "${CRAWL[@]}" || true
  pictures_of "$WORK/whole" > "$WORK/whole.txt"
  failed_of "$WORK/whole" > "$WORK/whole.failed"
}

# Compares a home's pictures and store with the reference; prints the
# figures and answers whether everything holds.
same_as_reference() { # home label
  local home=$1 label=$2 store integrity waiting failed leftovers twice
  pictures_of "$home" > "$WORK/$label.txt"
  store=$(store_of "$home")
  integrity=$(sqlite3 "$store" 'PRAGMA integrity_check;')
  waiting=$(sqlite3 "$store" 'SELECT (SELECT count(*) FROM T_Listbox1) + (SELECT count(*) FROM T_Listbox7);')
  failed_of "$home" > "$WORK/$label.failed"
  failed=$(cmp -s "$WORK/whole.failed" "$WORK/$label.failed" && echo "as uninterrupted ($(wc -l < "$WORK/whole.failed"))" || echo "DIFFERENT: $(tr '\n' ' ' < "$WORK/$label.failed")")
  leftovers=$(find "$home/Pictures/Lumora/soak" -name '.*' -type f | wc -l)
  twice=$(grep -c '([0-9]*)\.' "$WORK/$label.txt" || true)
  echo "pictures: uninterrupted $(wc -l < "$WORK/whole.txt"), $label $(wc -l < "$WORK/$label.txt")"
  echo "same files byte for byte: $(cmp -s "$WORK/whole.txt" "$WORK/$label.txt" && echo yes || echo NO)"
  echo "numbered copies: $twice, temporary files left: $leftovers, still waiting: $waiting, failed addresses: $failed, integrity_check: $integrity"
  cmp -s "$WORK/whole.txt" "$WORK/$label.txt" && [ "$twice" = 0 ] && [ "$leftovers" = 0 ] && [ "$waiting" = 0 ] \
    && [ "$integrity" = ok ] && cmp -s "$WORK/whole.failed" "$WORK/$label.failed"
}
