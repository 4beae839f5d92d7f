# Sourced by the crawl scripts: nginx serving generated sites on 127.0.0.1
# inside their loopback-only network namespace.
#
#   open_namespace NS                  a new namespace NS with only loopback;
#                                      inns CMD... runs CMD inside it
#
#   start_nginx WORK WORKERS SERVERS   SERVERS: nginx "server { ... }" lines
#                                      (run inside the namespace with inns)
start_nginx() {
  local work=$1 workers=$2 servers=$3
  cat > "$work/nginx.conf" <<CONF
daemon on;
worker_processes $workers;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  # Left at their defaults, nginx would hand /var/lib/nginx/uwsgi and scgi
  # to its worker user, and the tests' nginx could not take them back.
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  types { text/html html; image/jpeg jpg; image/png png; image/gif gif; }
  keepalive_requests 100000;
$servers
}
CONF
  inns nginx -e "$work/nginx-error.log" -p "$work" -c "$work/nginx.conf"
}

open_namespace() {
  ip netns del "$1" 2>/dev/null || true
  ip netns add "$1"
  ip netns exec "$1" ip link set lo up
  inns() { ip netns exec "$NS" "$@"; }
}
