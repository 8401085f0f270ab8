#!/usr/bin/env bash
# Times `quillbay ping` through the running tray app of several builds side by side, against a
# do-nothing C++ program (goal: at most 1.5 times it). Each build's app runs on a private Xvfb +
# openbox of its own, in a home of its own; the do-nothing program and every build's ping take
# turns in each round (bench/tools/SpawnTimer.cpp), so they meet the same load. Prints the
# median wall and CPU time of each and its ratio to the do-nothing program; with BUSY=N (none by
# default), N spinning processes run beside it.
#
#   bench/ping-bench.sh BUILD_DIR [BUILD_DIR ...]
#
# ROUNDS (60) rounds, SETTLE (5) seconds after the apps first answered. A BUILD_DIR holds src/tray/QuillbayMenu and src/cli/main/quillbay-cli
# (a Release build without sanitizers, as bench/app-bench.sh configures one); the timer and
# the do-nothing program are built in TOOLS_BUILD (build/bench of this tree, configured when
# missing). Needs xvfb, openbox and x11-utils (xprop).
set -euo pipefail

[[ $# -ge 1 ]] || { echo "usage: bench/ping-bench.sh BUILD_DIR [BUILD_DIR ...]" >&2; exit 2; }
rounds="${ROUNDS:-60}"
busy="${BUSY:-0}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/tools/bench-lib.sh"
require ping-bench Xvfb openbox xprop

tools="${TOOLS_BUILD:-$root/build/bench}"
configure_release "$tools" -DQB_BENCH=ON
cmake --build "$tools" -j"${QB_BENCH_JOBS:-2}" --target qb_spawn_timer qb_bench_do_nothing >/dev/null

source "$root/bench/tools/scratch.sh"
bench_scratch ping-bench
wait_step=0.02
# The tool finds each app's socket from HOME alone: $HOME/.local/share/quillbay/quillbay.sock.
unset DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME XDG_DATA_HOME XDG_RUNTIME_DIR XDG_CURRENT_DESKTOP

commands=(-- do_nothing "$tools/bench/qb_bench_do_nothing")
n=0
for build in "$@"; do
  build="$(cd "$build" && pwd)"
  home="$work/home$n"
  mkdir -p "$home/.config/quillbay"
  printf 'version = 1\n\n[general]\ncheck_for_updates = false\nonboarding_complete = true\n' >"$home/.config/quillbay/config.toml"
  bench_x_server 1280x800
  bench_openbox
  HOME="$home" "$build/src/tray/QuillbayMenu" >"$work/app$n.log" 2>&1 &
  pids+=($!)
  cli="$build/src/cli/main/quillbay-cli"
  wait_for 30 sh -c '[ "$(HOME="$1" "$0" ping 2>/dev/null)" = ok ]' "$cli" "$home" ||
    { echo "ping-bench: the app of $build never answered" >&2; cat "$work/app$n.log" >&2; exit 1; }
  export "QB_HOME_ping_$n=$home"
  commands+=(-- "ping_$n" "$cli" ping)
  echo "ping_$n: $build"
  n=$((n + 1))
done

# The apps' start-up work (the first census, the installed entries) is over before the timing.
sleep "${SETTLE:-5}"
for ((i = 0; i < busy; i++)); do
  sh -c 'while :; do :; done' &
  pids+=($!)
done

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $rounds rounds; $busy busy processes"
"$tools/bench/qb_spawn_timer" "$rounds" "${commands[@]}"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
