#!/usr/bin/env bash
# Times the running tray app on a private Xvfb + openbox server (two monitors), against
# baselines on the same machine and server, and prints the figures:
#   1. `quillbay ping` through the running app vs a do-nothing C++ program (goal <= 1.5x);
#   2. `quillbay tile <id> left-half` (animation off) until the window is at its target vs
#      `wmctrl -i -r <window> -e ...` until the window is at its target (goal <= 1.0x);
#   3. the idle app with 50 windows: CPU share over IDLE seconds (goal < 0.2 % of one core)
#      and resident memory (goal < 60 MB).
#
#   bench/app-bench.sh [BUILD_DIR] [RUNS] [IDLE]
#
# BUILD_DIR defaults to build/bench (configured here when missing: Release, no sanitizers);
# RUNS to 200 (ping) and a quarter of it for moves; IDLE to 60 seconds.
# Needs xvfb, openbox, x11-xserver-utils (xrandr), x11-utils (xwininfo), wmctrl and g++.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/tools/bench-lib.sh"
build="${1:-$root/build/bench}"
runs="${2:-200}"
idle="${3:-60}"
moves=$((runs / 4))

require app-bench Xvfb openbox xrandr xwininfo wmctrl g++
configure_release "$build"
cmake --build "$build" -j"${QB_BENCH_JOBS:-2}" --target QuillbayMenu quillbay-cli qb_x11_test_client >/dev/null
menu="$build/src/tray/QuillbayMenu"
cli="$build/src/cli/main/quillbay-cli"
client="$build/tests/platform/x11/helper/qb_x11_test_client"

source "$(dirname "${BASH_SOURCE[0]}")/tools/scratch.sh"
bench_scratch app-bench

printf 'int main() { return 0; }\n' >"$work/noop.cpp"
g++ -O2 -o "$work/noop" "$work/noop.cpp"

bench_x_server 2560x1080
xrandr --setmonitor left 1280/338x1080/285+0+0 screen >/dev/null
xrandr --setmonitor right 1280/338x720/190+1280+0 none >/dev/null
bench_openbox '<desktops><number>1</number></desktops>'

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/home/run"
unset DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME/.config/quillbay" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'version = 1\n\n[general]\nanimate_tiles = false\ntile_gap = 0\ncheck_for_updates = false\n' >"$HOME/.config/quillbay/config.toml"

# The window to move, with a bundle identifier of its own.
"$client" --title Bench --bundle-id org.bench.Term --geometry 400x300+300+200 >"$work/window" &
pids+=($!)
wait_for 20 test -s "$work/window"
window=$(head -n1 "$work/window")

"$menu" >"$work/app.log" 2>&1 &
app=$!
pids+=("$app")
wait_for 30 sh -c '[ "$("$0" ping 2>/dev/null)" = ok ]' "$cli"

median_ms() { sort -n | awk '{ a[NR] = $1 } END { m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2; printf "%.3f", m / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# 1. ping vs a do-nothing program, interleaved so both see the same machine load.
: >"$work/ping.ns"; : >"$work/noop.ns"
for _ in $(seq 1 "$runs"); do
  start=$(date +%s%N); "$cli" ping >/dev/null; end=$(date +%s%N); echo $((end - start)) >>"$work/ping.ns"
  start=$(date +%s%N); "$work/noop"; end=$(date +%s%N); echo $((end - start)) >>"$work/noop.ns"
done
ping_ms=$(median_ms <"$work/ping.ns")
noop_ms=$(median_ms <"$work/noop.ns")

# 2. A move until the window is there: the client geometry each way lands on, read once.
geometry() { xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /^  Width/ {w=$2} /^  Height/ {h=$2} END {print x, y, w, h}'; }
at() { [[ "$(geometry)" == "$1" ]]; }
park() { wmctrl -i -r "$window" -e 0,300,200,400,300; wait_for 10 at "$parked"; }
wmctrl -i -r "$window" -e 0,300,200,400,300
sleep 0.5
parked=$(geometry)
"$cli" tile org.bench.Term left-half >/dev/null
moved() { [[ "$(geometry)" != "$parked" ]]; }
wait_for 10 moved
sleep 0.3
tiled=$(geometry)
park
wmctrl -i -r "$window" -e 0,0,0,640,1080
sleep 0.5
wmctrl_target=$(geometry)
: >"$work/tile.ns"; : >"$work/wmctrl.ns"
for _ in $(seq 1 "$moves"); do
  park
  start=$(date +%s%N); "$cli" tile org.bench.Term left-half >/dev/null; wait_for 10 at "$tiled"; end=$(date +%s%N)
  echo $((end - start)) >>"$work/tile.ns"
  park
  start=$(date +%s%N); wmctrl -i -r "$window" -e 0,0,0,640,1080; wait_for 10 at "$wmctrl_target"; end=$(date +%s%N)
  echo $((end - start)) >>"$work/wmctrl.ns"
done
tile_ms=$(median_ms <"$work/tile.ns")
wmctrl_ms=$(median_ms <"$work/wmctrl.ns")

# 3. Idle with 50 windows: CPU ticks of the app over the period, and its resident set.
for i in $(seq 1 49); do
  "$client" --title "Idle $i" --bundle-id "org.bench.Idle$i" --geometry "200x150+$(( (i % 10) * 120 ))+$(( (i / 10) * 150 ))" >/dev/null &
  pids+=($!)
done
wait_for 30 sh -c '[ "$(xprop -root _NET_CLIENT_LIST | tr , "\n" | grep -c 0x)" -ge 50 ]'
sleep 3  # the censuses notice the new windows before the measured period
ticks() { awk '{ print $14 + $15 }' "/proc/$app/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$idle"
after=$(ticks)
cpu=$(awk -v t=$((after - before)) -v hz="$hz" -v s="$idle" 'BEGIN { printf "%.3f", 100 * t / hz / s }')
rss=$(awk '/VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$app/status")

echo "quillbay ping through the app: $ping_ms ms median; do-nothing program: $noop_ms ms; ratio $(ratio "$ping_ms" "$noop_ms") (goal <= 1.5)"
echo "quillbay tile left-half until there: $tile_ms ms median; wmctrl -e until there: $wmctrl_ms ms; ratio $(ratio "$tile_ms" "$wmctrl_ms") (goal <= 1.0)"
echo "idle app, 50 windows, ${idle} s: CPU $cpu % of one core (goal < 0.2 %); resident memory $rss MB (goal < 60 MB)"
