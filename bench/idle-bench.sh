#!/usr/bin/env bash
# The idle tray app with 50 windows, two builds side by side in the same run, each on a private
# Xvfb + openbox server of its own, beside a third server with the same 50 windows and no app
# (the floor: what the X server costs at rest anyway):
#   1. CPU share over IDLE seconds of each app and of each X server, from the kernel's run times
#      (nanoseconds, every thread), and the app's wake-ups (its threads' voluntary switches) per
#      second; goal: app + its X server above the floor's < 0.05 % of one core;
#   2. strace counts over TRACE seconds at rest of each app: the file-system calls (openat,
#      readlink, stat and their kin; goal: none), the writes to its sockets (X requests go out
#      in them) and the waits of its event loops.
#
#   bench/idle-bench.sh BEFORE_BUILD_DIR [AFTER_BUILD_DIR] [IDLE] [TRACE]
#
# AFTER_BUILD_DIR defaults to build/bench (configured here when missing: Release, no
# sanitizers); IDLE to 120 seconds, TRACE to 30. The apps run at once, each with a home of its
# own; the windows name no app of their own (a window class and a program only), so every
# window's app is worked out from what it tells. The machine's load is printed before and after:
# the figures are small, and other work on the machine shows in them.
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
unset DBUS_SESSION_BUS_ADDRESS

# desk NAME [BUILD]: a private X server with openbox and 50 windows, and BUILD's app on it;
# sets NAME_server (the X server's pid) and NAME_app (the app's pid, when there is one).
desk() {
  local name="$1" build="${2:-}" i
  bench_x_server 2560x1080
  bench_openbox '<desktops><number>1</number></desktops>'
  for i in $(seq 1 50); do
    "$client" --title "Idle $i" --class "qbidle$i,QbIdle$i" --geometry "200x150+$(( (i % 10) * 120 ))+$(( (i / 10) * 150 ))" >/dev/null &
    pids+=($!)
  done
  wait_for 30 sh -c '[ "$(xprop -root _NET_CLIENT_LIST | tr , "\n" | grep -c 0x)" -ge 50 ]' ||
    { echo "idle-bench: the 50 windows of the $name server ($DISPLAY) did not all open" >&2; exit 1; }
  printf -v "${name}_server" '%s' "$server"
  [[ -n "$build" ]] || return 0
  local home="$work/$name"
  mkdir -p "$home/.config/quillbay" "$home/run"
  chmod 700 "$home/run"
  printf 'version = 1\n\n[general]\nanimate_tiles = false\ncheck_for_updates = false\nonboarding_complete = true\n' \
    >"$home/.config/quillbay/config.toml"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" "$build/src/tray/QuillbayMenu" >"$home/app.log" 2>&1 &
  pids+=($!)
  printf -v "${name}_app" '%s' "$!"
  wait_for 30 sh -c '[ "$(HOME="$0" XDG_CONFIG_HOME="$0/.config" XDG_RUNTIME_DIR="$0/run" "$1" ping 2>/dev/null)" = ok ]' \
    "$home" "$build/src/cli/main/quillbay-cli" || { echo "idle-bench: the $name app did not answer" >&2; exit 1; }
}
desk floor
desk before "$before"
desk after "$after"
# A few censuses take in the windows, and the worker threads the start-up used end (Qt's pool
# lets them go after 30 s idle): the figures below sum the threads alive at both ends.
sleep 35

# Nanoseconds on a CPU and voluntary switches, summed over the process's threads.
runtime() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { printf "%d", s }'; }
share() { awk -v n="$1" -v s="$idle" 'BEGIN { printf "%.4f", 100 * n / 1e9 / s }'; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
processes=("$floor_server" "$before_server" "$before_app" "$after_server" "$after_app")
declare -A t0 w0
for p in "${processes[@]}"; do t0[$p]=$(runtime "$p"); w0[$p]=$(switches "$p"); done
sleep "$idle"
declare -A used woke
for p in "${processes[@]}"; do
  used[$p]=$(( $(runtime "$p") - t0[$p] ))
  woke[$p]=$(( $(switches "$p") - w0[$p] ))
done
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"

# Every thread of each app, traced at once for the same seconds.
trace_app() {
  local attach=() task
  for task in /proc/"$1"/task/*; do attach+=(-p "${task##*/}"); done
  timeout -s INT "$trace" strace -f -c -o "$2" \
    -e trace=openat,open,readlink,readlinkat,stat,lstat,newfstatat,statx,access,faccessat,faccessat2,writev,sendmsg,write,poll,ppoll \
    "${attach[@]}" >/dev/null 2>&1 || true
}
trace_app "$before_app" "$work/before.strace" &
tracer=$!
trace_app "$after_app" "$work/after.strace"
wait "$tracer" || true
# calls column of one syscall in strace's summary; 0 when absent.
calls() { awk -v n="$2" '$NF == n { print $4; found = 1 } END { if (!found) print 0 }' "$1"; }
sum() { local file="$1" total=0 n; shift; for n in "$@"; do total=$((total + $(calls "$file" "$n"))); done; echo "$total"; }
counts() {
  local total=0 line="" n c
  for n in openat readlink stat newfstatat statx lstat access; do
    c=$(calls "$1" "$n"); total=$((total + c)); line+="$n $c, "
  done
  echo "${line}total $total; socket writes $(sum "$1" writev sendmsg write), event-loop waits $(sum "$1" poll ppoll)"
}

echo "idle, 50 windows on each of three X servers, ${idle} s, one run side by side"
echo "(goal: app + its X server above the floor's < 0.05 % of one core):"
printf '  %-44s %10s %12s %14s %12s\n' "" "app %" "X server %" "app + X over" "app wake-ups"
printf '  %-44s %10s %12s %14s %12s\n' "" "of a core" "of a core" "the floor %" "per second"
printf '  %-44s %10s %12s %14s %12s\n' "floor: the windows, no app" "-" "$(share "${used[$floor_server]}")" "-" "-"
for name in before after; do
  app_var="${name}_app" server_var="${name}_server" build_var="$name"
  app="${!app_var}" x="${!server_var}"
  over=$(( used[$app] + used[$x] - used[$floor_server] ))
  printf '  %-44s %10s %12s %14s %12s\n' "$name (${!build_var})" "$(share "${used[$app]}")" "$(share "${used[$x]}")" \
    "$(share "$over")" "$(awk -v n="${woke[$app]}" -v s="$idle" 'BEGIN { printf "%.2f", n / s }')"
done
echo "the idle app over ${trace} s (strace -c):"
echo "  before: $(counts "$work/before.strace")"
echo "  after:  $(counts "$work/after.strace")"
