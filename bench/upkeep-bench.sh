#!/usr/bin/env bash
# How the running tray app answers its socket while its start-up upkeep looks after many web
# apps: config.toml lists APPS web apps (1,000 by default); on a first start the upkeep writes
# every bundle, on a restart it checks every bundle's web-host program against the one shipped.
# From the first ping on, `quillbay app list` runs again and again, and each answer is timed
# (a command that gets no answer ends with exit 3 after the client's wait). For each build:
# the slowest answer, the answers over 100 ms, the failed commands, and how long the first
# start took until every bundle held its program.
#
#   bench/upkeep-bench.sh BUILD_DIR [BUILD_DIR ...]
#
# A BUILD_DIR holds src/cli/main/quillbay-cli, src/tray/QuillbayMenu and
# src/webhost/main/QuillbayWebHost, which are copied into an app folder as shipped. Needs xvfb,
# openbox and x11-utils (xprop).
set -euo pipefail

[[ $# -ge 1 ]] || { echo "usage: bench/upkeep-bench.sh BUILD_DIR [BUILD_DIR ...]" >&2; exit 2; }
count="${APPS:-1000}"
window="${WINDOW:-10}"  # seconds of commands on a restart
source "$(dirname "${BASH_SOURCE[0]}")/tools/bench-lib.sh"
require upkeep-bench Xvfb openbox xprop

source "$(dirname "${BASH_SOURCE[0]}")/tools/scratch.sh"
bench_scratch upkeep
wait_step=0.02

bench_x_server 1280x800
bench_openbox
unset DBUS_SESSION_BUS_ADDRESS
export ASAN_OPTIONS=detect_leaks=0

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Times `app list` until the condition command succeeds or `limit` seconds pass; prints
# "slowest over100 failed commands".
measure() {  # cli limit condition...
  local cli="$1" limit="$2"; shift 2
  local start end took slowest=0 over=0 failed=0 commands=0 deadline=$((SECONDS + limit))
  while ((SECONDS < deadline)); do
    start=$(now_ms)
    if ! "$cli" app list >/dev/null 2>&1; then failed=$((failed + 1)); fi
    end=$(now_ms)
    took=$((end - start))
    commands=$((commands + 1))
    ((took > slowest)) && slowest=$took
    ((took > 100)) && over=$((over + 1))
    "$@" && break
  done
  echo "$slowest $over $failed $commands"
}

bundles_done() {  # apps folder: every bundle holds its program
  [ "$(find "$1" -mindepth 4 -maxdepth 4 -name QuillbayWebHost 2>/dev/null | wc -l)" -ge "$count" ]
}

results=()
n=0
for build in "$@"; do
  build="$(cd "$build" && pwd)"
  n=$((n + 1))
  macos="$work/build$n/Quillbay.app/Contents/MacOS"
  mkdir -p "$macos"
  cp "$build/src/tray/QuillbayMenu" "$build/src/cli/main/quillbay-cli" "$build/src/webhost/main/QuillbayWebHost" "$macos/"
  cli="$macos/quillbay-cli"

  export HOME="$work/home$n" XDG_CONFIG_HOME="$work/home$n/.config" XDG_DATA_HOME="$work/home$n/.local/share" XDG_RUNTIME_DIR="$work/home$n/run"
  mkdir -p "$HOME/.config/quillbay" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  {
    printf 'version = 1\n\n[general]\ncheck_for_updates = false\nonboarding_complete = true\n'
    for ((i = 0; i < count; i++)); do printf '\n[apps.site%d]\nname = "Site %d"\nurl = "https://site%d.example.com/"\n' "$i" "$i" "$i"; done
  } >"$HOME/.config/quillbay/config.toml"
  apps="$XDG_DATA_HOME/quillbay/apps"

  for start in first restart; do
    "$macos/QuillbayMenu" >"$HOME/app-$start.log" 2>&1 &
    app=$!
    pids+=("$app")
    began=$(now_ms)
    wait_for 60 sh -c '[ "$("$0" ping 2>/dev/null)" = ok ]' "$cli" || { echo "upkeep-bench: the app never answered" >&2; exit 1; }
    pinged=$(($(now_ms) - began))
    if [[ "$start" == first ]]; then
      read -r slowest over failed commands < <(measure "$cli" 120 bundles_done "$apps")
      took="$(($(now_ms) - began)) ms until every bundle was written"
    else
      read -r slowest over failed commands < <(measure "$cli" "$window" false)
      took="commands for ${window} s"
    fi
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    results+=("$(printf '%-40s %-7s first ping %5d ms   app list: slowest %6d ms, %4d over 100 ms, %3d failed of %4d   (%s)' \
      "$build" "$start" "$pinged" "$slowest" "$over" "$failed" "$commands" "$took")")
  done
done

echo "Start-up upkeep of $count web apps: socket answers while it runs"
printf '%s\n' "${results[@]}"
