#!/usr/bin/env bash
# The idle tray app with 50 windows, two builds side by side on one private Xvfb + openbox
# server in the same run, beside the X server itself:
#   1. CPU share of each app and of the X server over IDLE seconds (goal: the app <= 0.05 % of
#      one core);
#   2. strace counts of the file-system calls (openat, readlink, stat and their kin) of each app
#      over TRACE seconds at rest (goal: none).
#
#   bench/idle-bench.sh BEFORE_BUILD_DIR [AFTER_BUILD_DIR] [IDLE] [TRACE]
#
# AFTER_BUILD_DIR defaults to build/bench (configured here when missing: Release, no
# sanitizers); IDLE to 120 seconds, TRACE to 30. Both apps run at once, each with a home of its
# own, so both see the same windows and the same load; the windows name no app of their own
# (a window class and a program only), so every window's app is worked out from what it tells.
# Needs xvfb, openbox, x11-utils (xprop) and strace.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/tools/bench-lib.sh"
before="${1:?usage: bench/idle-bench.sh BEFORE_BUILD_DIR [AFTER_BUILD_DIR] [IDLE] [TRACE]}"
after="${2:-$root/build/bench}"
idle="${3:-120}"
trace="${4:-30}"

require idle-bench Xvfb openbox xprop strace
configure_release "$after"
# The before build is used as it is: it may be another worktree's, not ours to rebuild.
cmake --build "$after" -j"${QB_BENCH_JOBS:-2}" --target QuillbayMenu quillbay-cli qb_x11_test_client >/dev/null
for build in "$before" "$after"; do
  [[ -x "$build/src/tray/QuillbayMenu" && -x "$build/src/cli/main/quillbay-cli" ]] ||
    { echo "idle-bench: $build has no built QuillbayMenu and quillbay-cli" >&2; exit 1; }
done
client="$after/tests/platform/x11/helper/qb_x11_test_client"

source "$(dirname "${BASH_SOURCE[0]}")/tools/scratch.sh"
bench_scratch idle-bench

bench_x_server 2560x1080
bench_openbox '<desktops><number>1</number></desktops>'

for i in $(seq 1 50); do
  "$client" --title "Idle $i" --class "qbidle$i,QbIdle$i" --geometry "200x150+$(( (i % 10) * 120 ))+$(( (i / 10) * 150 ))" >/dev/null &
  pids+=($!)
done
wait_for 30 sh -c '[ "$(xprop -root _NET_CLIENT_LIST | tr , "\n" | grep -c 0x)" -ge 50 ]'

unset DBUS_SESSION_BUS_ADDRESS
# start_app NAME BUILD: the app of BUILD with the home $work/NAME; its pid in app_pid.
start_app() {
  local home="$work/$1"
  mkdir -p "$home/.config/quillbay" "$home/run"
  chmod 700 "$home/run"
  printf 'version = 1\n\n[general]\nanimate_tiles = false\ncheck_for_updates = false\nonboarding_complete = true\n' \
    >"$home/.config/quillbay/config.toml"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" "$2/src/tray/QuillbayMenu" >"$home/app.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  wait_for 30 sh -c '[ "$(HOME="$0" XDG_CONFIG_HOME="$0/.config" XDG_RUNTIME_DIR="$0/run" "$1" ping 2>/dev/null)" = ok ]' \
    "$home" "$2/src/cli/main/quillbay-cli"
}
start_app before "$before"; before_pid=$app_pid
start_app after "$after"; after_pid=$app_pid
sleep 5  # a few censuses take in the windows before the measured period

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
share() { awk -v t="$1" -v hz="$(getconf CLK_TCK)" -v s="$idle" 'BEGIN { printf "%.3f", 100 * t / hz / s }'; }
b0=$(ticks "$before_pid"); a0=$(ticks "$after_pid"); x0=$(ticks "$server")
sleep "$idle"
b1=$(ticks "$before_pid"); a1=$(ticks "$after_pid"); x1=$(ticks "$server")

# Every thread of each app, traced at once for the same seconds.
trace_app() {
  local attach=()
  for task in /proc/"$1"/task/*; do attach+=(-p "${task##*/}"); done
  timeout -s INT "$trace" strace -f -c -o "$2" \
    -e trace=openat,open,readlink,readlinkat,stat,lstat,newfstatat,statx,access,faccessat,faccessat2 "${attach[@]}" \
    >/dev/null 2>&1 || true
}
trace_app "$before_pid" "$work/before.strace" &
tracer=$!
trace_app "$after_pid" "$work/after.strace"
wait "$tracer" || true
# calls column of one syscall in strace's summary; 0 when absent.
calls() { awk -v n="$2" '$NF == n { print $4; found = 1 } END { if (!found) print 0 }' "$1"; }
counts() {
  local total=0 line="" n c
  for n in openat readlink stat newfstatat statx lstat access; do
    c=$(calls "$1" "$n"); total=$((total + c)); line+="$n $c, "
  done
  echo "${line}total $total"
}

echo "idle, 50 windows, ${idle} s, one run side by side (goal: app <= 0.05 % of one core):"
echo "  before ($before): app $(share $((b1 - b0))) % of one core"
echo "  after  ($after): app $(share $((a1 - a0))) % of one core"
echo "  X server: $(share $((x1 - x0))) % of one core"
echo "file-system calls of the idle app over ${trace} s (strace -c):"
echo "  before: $(counts "$work/before.strace")"
echo "  after:  $(counts "$work/after.strace")"
