#!/usr/bin/env bash
# Times a web app of the release build on a private Xvfb + openbox server against a bare Qt
# WebEngine window (the same engine, nothing of ours) on the same machine and server:
#   1. cold start to first paint of a local page: from starting the bundle's program (as its
#      desktop entry does, with a fresh data folder) until the page has painted twice
#      (two animation frames after it ran, reported back to the local server)
#      (goal < 1.5 s);
#   2. resident memory of the idle web app after IDLE seconds: the host process and every
#      engine process under it, summed (RSS, and PSS which counts shared pages once)
#      (goal < 250 MB).
# Goals against the bare window of the same run: first paint at most 1.15 times its time,
# memory at most 10 MB above its PSS. The programs run on a session bus of their own, as on a
# desktop, and take turns in every round.
#
#   bench/webhost-bench.sh [BUILD_DIR] [RUNS] [IDLE]
#   BASELINE=/path/to/older/build bench/webhost-bench.sh ...   (its QuillbayWebHost side by side)
#
# BUILD_DIR defaults to build/bench (configured here when missing: Release, no sanitizers);
# RUNS to 5; IDLE to 10 seconds. Needs xvfb, openbox, dbus-daemon, python3, pkg-config and g++.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/tools/bench-lib.sh"
build="${1:-$root/build/bench}"
runs="${2:-5}"
idle="${3:-10}"

baseline_build="${BASELINE:-}"
if [[ -n "$baseline_build" && ! -x "$baseline_build/src/webhost/main/QuillbayWebHost" ]]; then
  echo "webhost-bench: no QuillbayWebHost in $baseline_build" >&2; exit 1
fi

require webhost-bench Xvfb openbox dbus-daemon python3 pkg-config g++
configure_release "$build"
cmake --build "$build" -j"${QB_BENCH_JOBS:-2}" --target QuillbayWebHost quillbay-cli >/dev/null

source "$(dirname "${BASH_SOURCE[0]}")/tools/scratch.sh"
bench_scratch webhost-bench
wait_step=0.005

# The baseline: one QWebEngineView on the address, nothing else.
cat >"$work/baseline.cpp" <<'CPP'
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    view.resize(1100, 760);
    view.show();
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    return app.exec();
}
CPP
# shellcheck disable=SC2046
g++ -O2 -fPIC -std=c++20 -o "$work/baseline" "$work/baseline.cpp" $(pkg-config --cflags --libs Qt6WebEngineWidgets)

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
pids+=($!)
wait_for 20 test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" &
pids+=($!)
wait_for 20 test -s "$work/bus"
DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/bus")"
export DBUS_SESSION_BUS_ADDRESS
printf '<?xml version="1.0"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc"><keyboard></keyboard><mouse></mouse></openbox_config>\n' >"$work/rc.xml"
openbox --config-file "$work/rc.xml" >/dev/null 2>&1 &
pids+=($!)

# The local site: "/" paints and reports "/painted"; the server logs the wall-clock time.
cat >"$work/site.py" <<'PY'
import http.server, sys, time
page = (b"<!doctype html><title>Bench</title><h1>Inbox</h1><p>" + b"Hello. " * 200 + b"</p>"
        b"<script>requestAnimationFrame(function () { requestAnimationFrame(function () {"
        b" fetch('/painted'); }); });</script>")
class Site(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/painted":
            with open(sys.argv[2], "a") as log:
                log.write("%d\n" % time.time_ns())
        body = page if self.path == "/" else b""
        self.send_response(200 if self.path in ("/", "/painted") else 404)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Site)
with open(sys.argv[1], "w") as out:
    out.write(str(server.server_address[1]))
server.serve_forever()
PY
python3 "$work/site.py" "$work/port" "$work/painted" &
pids+=($!)
wait_for 20 test -s "$work/port"
url="http://127.0.0.1:$(cat "$work/port")/"
touch "$work/painted"

# The web app, made as a user makes it.
export HOME="$work/home"
mkdir -p "$HOME" "$work/prefix/Quillbay.app/Contents/MacOS"
cp "$build/src/cli/main/quillbay-cli" "$build/src/webhost/main/QuillbayWebHost" "$work/prefix/Quillbay.app/Contents/MacOS/"
"$work/prefix/Quillbay.app/Contents/MacOS/quillbay-cli" app add "$url" --name Bench >/dev/null
host="$HOME/.local/share/quillbay/apps/Bench.app/Contents/MacOS/QuillbayWebHost"
# The older host runs from the same bundle (it finds its bundle by its own path).
old_host="${host}-baseline"
[[ -n "$baseline_build" ]] && cp "$baseline_build/src/webhost/main/QuillbayWebHost" "$old_host"
data="$HOME/.local/share/quillbay/web-data"
[[ $(id -u) -eq 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1  # the engine refuses its sandbox as root

paints() { wc -l <"$work/painted"; }
painted_since() { test "$(paints)" -gt "$1"; }
descendants() { local p; for p in $(pgrep -P "$1" || true); do echo "$p"; descendants "$p"; done; }
memory() {  # pid -> "RSS PSS" in MB over the process and its descendants
  local total_rss=0 total_pss=0 p rss pss
  for p in "$1" $(descendants "$1"); do
    rss=$(awk '/^Rss:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
    pss=$(awk '/^Pss:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
    total_rss=$((total_rss + ${rss:-0})); total_pss=$((total_pss + ${pss:-0}))
  done
  awk -v r="$total_rss" -v p="$total_pss" 'BEGIN { printf "%.0f %.0f", r / 1024, p / 1024 }'
}
median() { sort -n | awk '{ a[NR] = $1 } END { m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2; printf "%.0f", m }'; }

# start_to_paint program args...: sets $elapsed to the milliseconds from start to the page's
# report and leaves the process running as $running.
start_to_paint() {
  local before start end
  before=$(paints)
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  running=$!
  wait_for 60 painted_since "$before" || { echo "webhost-bench: no paint" >&2; exit 1; }
  end=$(tail -n1 "$work/painted")
  elapsed=$(((end - start) / 1000000))
}
stop() { kill "$running" 2>/dev/null || true; wait "$running" 2>/dev/null || true; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

host_ms=() old_ms=() base_ms=()
for ((i = 0; i < runs; i++)); do
  rm -rf "$data"  # a fresh data folder every time: a cold start of the web app
  start_to_paint "$host"; host_ms+=("$elapsed"); stop
  if [[ -n "$baseline_build" ]]; then
    rm -rf "$data"
    start_to_paint "$old_host"; old_ms+=("$elapsed"); stop
  fi
  start_to_paint "$work/baseline" "$url"; base_ms+=("$elapsed"); stop
done
host_cold=$(printf '%s\n' "${host_ms[@]}" | median)
base_cold=$(printf '%s\n' "${base_ms[@]}" | median)
echo "cold start to first paint, median of $runs (goal < 1500 ms, at most 1.15 x the bare window):"
echo "  web app                ${host_cold} ms  $(ratio "$host_cold" "$base_cold") x  (runs: ${host_ms[*]})"
if [[ -n "$baseline_build" ]]; then
  old_cold=$(printf '%s\n' "${old_ms[@]}" | median)
  echo "  web app, baseline      ${old_cold} ms  $(ratio "$old_cold" "$base_cold") x  (runs: ${old_ms[*]})"
fi
echo "  bare WebEngine window  ${base_cold} ms  1.00 x  (runs: ${base_ms[*]})"

idle_memory() {  # program args... -> "RSS PSS" after IDLE seconds
  start_to_paint "$@"
  sleep "$idle"
  memory "$running"
  stop
}
rm -rf "$data"
read -r host_rss host_pss <<<"$(idle_memory "$host")"
if [[ -n "$baseline_build" ]]; then
  rm -rf "$data"
  read -r old_rss old_pss <<<"$(idle_memory "$old_host")"
fi
read -r base_rss base_pss <<<"$(idle_memory "$work/baseline" "$url")"
echo "idle after ${idle} s, host + engine processes (goal < 250 MB, PSS at most 10 MB above the bare window):"
echo "  web app                RSS ${host_rss} MB, PSS ${host_pss} MB ($((host_pss - base_pss)) MB above bare)"
if [[ -n "$baseline_build" ]]; then
  echo "  web app, baseline      RSS ${old_rss} MB, PSS ${old_pss} MB ($((old_pss - base_pss)) MB above bare)"
fi
echo "  bare WebEngine window  RSS ${base_rss} MB, PSS ${base_pss} MB"
