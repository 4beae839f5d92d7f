#!/bin/bash
# Crawl benchmark: Lumora against GNU wget and HTTrack on a synthetic picture
# site served by nginx, inside a loopback-only network namespace, in two
# regimes: plain loopback (the work is CPU) and a remote-like server
# (limit_rate 1m per connection). Each tool runs REPS times, alternating.
# Prints a table of medians (min-max) and leaves the raw figures in
# $WORK/results.tsv.
#
#   BUILD_DIR=build REPS=5 bench/crawl_bench.sh
set -euo pipefail

BUILD_DIR=$(realpath "${BUILD_DIR:-build}")
REPS=${REPS:-5}
WORK=${WORK:-/tmp/lumora-crawl-bench}
NS=${NS:-lumora-bench}
BIG_FANOUT=${BIG_FANOUT:-31}      # 1 + 31 + 961 = 993 pages
SMALL_FANOUT=${SMALL_FANOUT:-9}   # 1 + 9 + 81 = 91 pages
PER_PAGE=${PER_PAGE:-12}
RUN_LIMIT=${RUN_LIMIT:-600}       # seconds, per single crawl
PORT_FAST=18080
PORT_SLOW=18081
OFFSITE=18082
LUMORA=$BUILD_DIR/src/lumora
SITEGEN=$BUILD_DIR/bench/crawl_sitegen

[ "$(id -u)" = 0 ] || { echo "run as root (ip netns)" >&2; exit 1; }
for tool in nginx wget httrack /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool (make bench-crawl installs it)" >&2; exit 1; }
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

gen() { # dir fanout maxkb
  if [ ! -f "$1/.done" ]; then
    rm -rf "$1"
    "$SITEGEN" "$1" "$2" "$PER_PAGE" "$OFFSITE" "$3" | tee "$1.info"
    touch "$1/.done"
  fi
}
gen "$WORK/site-big" "$BIG_FANOUT" 290
gen "$WORK/site-small" "$SMALL_FANOUT" 290
# Every page's pictures are reachable at depth 3: the expected count is the
# generator's.
expected_big=$(awk '{print $4}' "$WORK/site-big.info")
expected_small=$(awk '{print $4}' "$WORK/site-small.info")
bytes_small=$(awk '{print $6}' "$WORK/site-small.info")

cat > "$WORK/nginx.conf" <<CONF
daemon on;
worker_processes 2;
pid $WORK/nginx.pid;
error_log $WORK/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $WORK/body;
  proxy_temp_path $WORK/proxy;
  fastcgi_temp_path $WORK/fastcgi;
  types { text/html html; image/jpeg jpg; image/png png; image/gif gif; }
  keepalive_requests 100000;
  server { listen 127.0.0.1:$PORT_FAST; root $WORK/site-big; }
  server { listen 127.0.0.1:$PORT_SLOW sndbuf=16k; sendfile off; limit_rate 1m; root $WORK/site-small; }
}
CONF
inns nginx -e "$WORK/nginx-error.log" -p "$WORK" -c "$WORK/nginx.conf"
sleep 1

RESULTS=$WORK/results.tsv
echo -e "regime\ttool\trep\twall_s\tcpu_s\tpictures\texpected\tbytes\tpeak_rss_kb\texit" > "$RESULTS"

count_pictures() { # dir -> "count bytes"
  find "$1" -type f \( -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.gif' -o -iname '*.png' \) \
    ! -name backblue.gif ! -name fade.gif -printf '%s\n' | awk '{n++; b+=$1} END {printf "%d %d\n", n, b}'
}

run_one() { # regime tool rep url expected
  local regime=$1 tool=$2 rep=$3 url=$4 expected=$5 out="$WORK/out" status=0
  rm -rf "$out"; mkdir -p "$out"
  local cmd
  case $tool in
    lumora)
      cmd=(env XDG_DATA_HOME="$out/data" XDG_CONFIG_HOME="$out/config" LUMORA_NO_KEYRING=1
           "$LUMORA" get "$url" --depth 3 --within-site --threads 8 --original-names --subdir bench
           --quiet --max-time "$RUN_LIMIT") ;;
    wget)
      cmd=(wget -q -r -l 3 -A jpg,jpeg,gif,png -e robots=off -P "$out" "$url") ;;
    httrack)
      cmd=(httrack "$url" -O "$out" -r4 -c8 -%! -A1000000000 -%c0 -q -s0 -I0) ;;
  esac
  inns timeout "$RUN_LIMIT" /usr/bin/time -v -o "$WORK/time.txt" "${cmd[@]}" >"$WORK/run.log" 2>&1 || status=$?
  local wall cpu rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,a,":"); s=0; for(i=1;i<=n;i++) s=s*60+a[i]; print s}' "$WORK/time.txt")
  cpu=$(awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} END {print u+s}' "$WORK/time.txt")
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$WORK/time.txt")
  read -r pics bytes < <(count_pictures "$out")
  echo -e "$regime\t$tool\t$rep\t$wall\t$cpu\t$pics\t$expected\t$bytes\t$rss\t$status" | tee -a "$RESULTS"
}

for rep in $(seq 1 "$REPS"); do
  for tool in lumora wget httrack; do
    run_one loopback "$tool" "$rep" "http://127.0.0.1:$PORT_FAST/index.html" "$expected_big"
  done
done
for rep in $(seq 1 "$REPS"); do
  for tool in lumora wget httrack; do
    run_one remote-like "$tool" "$rep" "http://127.0.0.1:$PORT_SLOW/index.html" "$expected_small"
  done
done

echo
echo "Medians over $REPS runs (min-max). Raw limit of the remote-like regime:" \
  "$(awk -v b="$bytes_small" 'BEGIN {printf "%.1f s", b / (8 * 1048576)}') ($bytes_small picture bytes / 8 x 1 MB/s)"
awk -F'\t' 'NR > 1 {
  key = $1 "\t" $2; keys[key] = 1; n[key]++
  for (c = 4; c <= 9; c++) v[key, c, n[key]] = $c
  exp_[key] = $7
}
function stat(key, c,   i, j, t, m, arr, cnt) {
  cnt = n[key]
  for (i = 1; i <= cnt; i++) arr[i] = v[key, c, i] + 0
  for (i = 1; i <= cnt; i++) for (j = i + 1; j <= cnt; j++) if (arr[j] < arr[i]) { t = arr[i]; arr[i] = arr[j]; arr[j] = t }
  m = (cnt % 2) ? arr[(cnt + 1) / 2] : (arr[cnt / 2] + arr[cnt / 2 + 1]) / 2
  return sprintf(c == 8 ? "%.1f (%.1f-%.1f)" : (c == 9 || c == 6 ? "%.0f (%.0f-%.0f)" : "%.2f (%.2f-%.2f)"),
                 c == 8 ? m / 1048576 : (c == 9 ? m / 1024 : m), c == 8 ? arr[1] / 1048576 : (c == 9 ? arr[1] / 1024 : arr[1]),
                 c == 8 ? arr[cnt] / 1048576 : (c == 9 ? arr[cnt] / 1024 : arr[cnt]))
}
END {
  printf "| regime | tool | wall s | CPU s | pictures (expected) | MB | peak RSS MB |\n|---|---|---|---|---|---|---|\n"
  split("loopback remote-like", regimes, " "); split("lumora wget httrack", tools, " ")
  for (r = 1; r <= 2; r++) for (t = 1; t <= 3; t++) {
    key = regimes[r] "\t" tools[t]; if (!(key in keys)) continue
    printf "| %s | %s | %s | %s | %s (%s) | %s | %s |\n", regimes[r], tools[t], stat(key, 4), stat(key, 5), stat(key, 6), exp_[key], stat(key, 8), stat(key, 9)
  }
}' "$RESULTS" | tee "$WORK/table.md"
