#!/usr/bin/env bash
# What a page acting on its own costs a web app of the release build, on a private Xvfb +
# openbox server against a local site:
#   1. a page that calls window.open 60 times on load: the web app's windows on screen and the
#      resident memory of the host and every engine process under it (RSS, and PSS which
#      counts shared pages once) once the popups have stopped loading (goal: at most 3 popups);
#   2. a page that posts a 40 MiB message straight to the notification bridge: how long the page
#      waits for the host's answer, the engine carrying the message over included
#      (bench_NotificationBench times the host's own handling alone).
#
#   bench/webhost-pages-bench.sh [BUILD_DIR]
#   BASELINE=/path/to/older/build bench/webhost-pages-bench.sh ...   (its QuillbayWebHost side by side)
#
# BUILD_DIR defaults to build/bench (configured here when missing: Release, no sanitizers).
# Needs xvfb, openbox, dbus-daemon, python3, xdotool and xprop.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/tools/bench-lib.sh"
build="${1:-$root/build/bench}"

baseline_build="${BASELINE:-}"
if [[ -n "$baseline_build" && ! -x "$baseline_build/src/webhost/main/QuillbayWebHost" ]]; then
  echo "webhost-pages-bench: no QuillbayWebHost in $baseline_build" >&2; exit 1
fi

require webhost-pages-bench Xvfb openbox dbus-daemon python3 xdotool xprop
configure_release "$build"
cmake --build "$build" -j"${QB_BENCH_JOBS:-2}" --target QuillbayWebHost quillbay-cli >/dev/null

source "$(dirname "${BASH_SOURCE[0]}")/tools/scratch.sh"
bench_scratch webhost-pages-bench
wait_step=0.05
bench_x_server 1920x1080
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" &
pids+=($!)
wait_for 20 test -s "$work/bus"
DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/bus")"
export DBUS_SESSION_BUS_ADDRESS
bench_openbox

# The local site: "/flood" opens 60 popups of "/p", each reporting "/loaded"; "/huge" posts the
# message and reports how long prompt() took as "/took?MS". Reports are appended to files.
cat >"$work/site.py" <<'PY'
import http.server, sys
pages = {
    "/flood": b"<title>Flood</title><script>for (var i = 0; i < 60; ++i) window.open('/p?' + i);</script>",
    "/p": b"<title>Popup</title><script>fetch('/loaded')</script>",
    "/huge": b"<title>Huge</title><script>var message = JSON.stringify({ title: 'Huge', body: 'x'.repeat(40 * 1024 * 1024) });"
             b" var start = performance.now(); prompt('\\u001fquillbayNotify\\u001f', message);"
             b" fetch('/took?' + Math.round(performance.now() - start));</script>",
}
class Site(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        path, _, query = self.path.partition("?")
        if path in ("/loaded", "/took"):
            with open(sys.argv[2] + path, "a") as log:
                log.write(query + "\n")
        body = pages.get(path, b"")
        self.send_response(200)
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
mkdir -p "$work/reports"
python3 "$work/site.py" "$work/port" "$work/reports" &
pids+=($!)
wait_for 20 test -s "$work/port"
site="http://127.0.0.1:$(cat "$work/port")"

# The web apps, made as a user makes them; an older host runs from the same bundle.
export HOME="$work/home"
mkdir -p "$HOME" "$work/prefix/Quillbay.app/Contents/MacOS"
cp "$build/src/cli/main/quillbay-cli" "$build/src/webhost/main/QuillbayWebHost" "$work/prefix/Quillbay.app/Contents/MacOS/"
for name in Flood Huge; do
  "$work/prefix/Quillbay.app/Contents/MacOS/quillbay-cli" app add "$site/${name,,}" --name "$name" >/dev/null
  [[ -n "$baseline_build" ]] &&
    cp "$baseline_build/src/webhost/main/QuillbayWebHost" "$HOME/.local/share/quillbay/apps/$name.app/Contents/MacOS/QuillbayWebHost-baseline"
done
[[ $(id -u) -eq 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1  # the engine refuses its sandbox as root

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
lines() { if [[ -f "$1" ]]; then wc -l <"$1"; else echo 0; fi; }
# The web app's windows on screen, the dialogs and notices that stand over them left out.
windows() {
  local id count=0
  for id in $(xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null || true); do
    xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -q "window id" || count=$((count + 1))
  done
  echo "$count"
}
# quiet FILE SECONDS: true once FILE has not grown for SECONDS.
quiet() {
  local before now
  before=$(lines "$1")
  sleep "$2"
  now=$(lines "$1")
  [[ "$now" == "$before" ]]
}

flood() {  # program -> "WINDOWS LOADED RSS PSS"
  local host
  rm -f "$work/reports/loaded"
  "$1" >/dev/null 2>&1 &
  host=$!
  wait_for 60 test -s "$work/reports/loaded" || { echo "webhost-pages-bench: no popup loaded" >&2; exit 1; }
  wait_for 120 quiet "$work/reports/loaded" 3 || true
  echo "$(windows app.quillbay.web.flood) $(lines "$work/reports/loaded") $(memory "$host")"
  kill "$host" 2>/dev/null || true
  wait "$host" 2>/dev/null || true
}

huge() {  # program -> milliseconds the page waited
  local host
  rm -f "$work/reports/took"
  "$1" >/dev/null 2>&1 &
  host=$!
  wait_for 120 test -s "$work/reports/took" || { echo "webhost-pages-bench: no answer" >&2; exit 1; }
  head -n1 "$work/reports/took"
  kill "$host" 2>/dev/null || true
  wait "$host" 2>/dev/null || true
}

apps="$HOME/.local/share/quillbay/apps"
echo "60 window.open on load (goal: 3 popups at most), windows on screen with the main one:"
read -r w l rss pss <<<"$(flood "$apps/Flood.app/Contents/MacOS/QuillbayWebHost")"
echo "  web app            $w windows, $l popups loaded, RSS $rss MB, PSS $pss MB"
if [[ -n "$baseline_build" ]]; then
  read -r w l rss pss <<<"$(flood "$apps/Flood.app/Contents/MacOS/QuillbayWebHost-baseline")"
  echo "  web app, baseline  $w windows, $l popups loaded, RSS $rss MB, PSS $pss MB"
fi
echo "a 40 MiB message to the notification bridge, the page's wait for the host's answer:"
echo "  web app            $(huge "$apps/Huge.app/Contents/MacOS/QuillbayWebHost") ms"
if [[ -n "$baseline_build" ]]; then
  echo "  web app, baseline  $(huge "$apps/Huge.app/Contents/MacOS/QuillbayWebHost-baseline") ms"
fi
