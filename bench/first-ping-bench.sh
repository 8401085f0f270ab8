#!/usr/bin/env bash
# How soon a restarted tray app answers its first `quillbay ping`, for several builds side by
# side: with APPS web apps (1,000 by default) against none, with the machine as it is and with
# BUSY processes (8) spinning beside it; and, with no web apps, under GNOME with a stand-in
# `gsettings` early on PATH that never finishes: one that closes its output and runs on, one
# that holds it open. The builds take turns in every round, so they meet the same load. Prints
# the median of the rounds per build and case (a start that gets no answer within CAP seconds
# counts as CAP), the ratio of APPS web apps to none, and the load average around each phase.
#
#   bench/first-ping-bench.sh BUILD_DIR [BUILD_DIR ...]
#
# ROUNDS (7) rounds with and without web apps per phase, HANG_ROUNDS (3) with the stand-ins
# (first phase only), CAP (15) seconds. A BUILD_DIR holds src/tray/QuillbayMenu,
# src/cli/main/quillbay-cli and src/webhost/main/QuillbayWebHost; every app folder ships the
# first build's web host, so that no build replaces the bundles' host on its restart. The home
# with web apps is made once, by a first start of the first build. Needs xvfb, openbox and
# x11-utils (xprop).
set -euo pipefail

[[ $# -ge 1 ]] || { echo "usage: bench/first-ping-bench.sh BUILD_DIR [BUILD_DIR ...]" >&2; exit 2; }
count="${APPS:-1000}"
rounds="${ROUNDS:-7}"
hang_rounds="${HANG_ROUNDS:-3}"
cap="${CAP:-15}"
busy="${BUSY:-8}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/tools/bench-lib.sh"
require first-ping-bench Xvfb openbox xprop

source "$root/bench/tools/scratch.sh"
bench_scratch first-ping
wait_step=0.02
bench_x_server 1280x800
bench_openbox
unset DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP
export ASAN_OPTIONS=detect_leaks=0

now_ms() { echo $(($(date +%s%N) / 1000000)); }

builds=()
for build in "$@"; do
  build="$(cd "$build" && pwd)"
  n=${#builds[@]}
  macos="$work/build$n/Quillbay.app/Contents/MacOS"
  mkdir -p "$macos"
  cp "$build/src/tray/QuillbayMenu" "$build/src/cli/main/quillbay-cli" "$macos/"
  cp "$(cd "$1" && pwd)/src/webhost/main/QuillbayWebHost" "$macos/"
  builds+=("$build")
done

# make_home NAME [APPS]: a home whose setup is done, with APPS web apps in config.toml.
make_home() {
  local home="$work/$1"
  mkdir -p "$home/.config/quillbay" "$home/run"
  chmod 700 "$home/run"
  {
    printf 'version = 1\n\n[general]\ncheck_for_updates = false\nonboarding_complete = true\n'
    for ((i = 0; i < ${2:-0}; i++)); do printf '\n[apps.site%d]\nname = "Site %d"\nurl = "https://site%d.example.com/"\n' "$i" "$i" "$i"; done
  } >"$home/.config/quillbay/config.toml"
}

# in_home NAME COMMAND...: becomes the command with the home's variables (and the stand-ins'
# PATH and desktop for the homes that have a bin folder). Only in a subshell: `in_home ... &`
# or $(in_home ...), so that the pid of `&` is the program's own.
in_home() {
  local home="$work/$1"
  shift
  local extra=()
  [[ -d "$home/bin" ]] && extra=(PATH="$home/bin:$PATH" XDG_CURRENT_DESKTOP=GNOME)
  exec env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_RUNTIME_DIR="$home/run" "${extra[@]}" "$@"
}

# stand_in NAME BODY: the home's gsettings, which notes its process ids for the clean-up.
stand_in() {
  mkdir -p "$work/$1/bin"
  printf '#!/bin/sh\necho $$ >>"%s"\n%s\n' "$work/$1/stand-in.pids" "$2" >"$work/$1/bin/gsettings"
  chmod 755 "$work/$1/bin/gsettings"
}

end_stand_ins() {
  local file="$work/$1/stand-in.pids" pid
  [[ -f "$file" ]] || return 0
  while read -r pid; do kill -9 "$pid" 2>/dev/null || true; done <"$file"
  rm -f "$file"
}

make_home none
make_home many "$count"
make_home closes
stand_in closes 'exec 1>&- 2>&-; exec sleep 300'
make_home holds
stand_in holds 'sleep 300 & echo $! >>"$(dirname "$0")/../stand-in.pids"; exec sleep 300'

# The web apps' bundles, written by a first start of the first build.
first="$work/build0/Quillbay.app/Contents/MacOS"
in_home many "$first/QuillbayMenu" >"$work/many/first.log" 2>&1 &
app=$!
pids+=("$app")
wait_for 300 sh -c '[ "$(find "$0" -mindepth 4 -maxdepth 4 -name QuillbayWebHost 2>/dev/null | wc -l)" -ge "$1" ]' \
  "$work/many/.local/share/quillbay/apps" "$count" || { echo "first-ping-bench: the bundles were never written" >&2; exit 1; }
kill "$app"
wait "$app" 2>/dev/null || true

# first_ping BUILD_INDEX HOME: milliseconds from the start until the first `ping` answered
# (CAP * 1000 when none came).
first_ping() {
  local macos="$work/build$1/Quillbay.app/Contents/MacOS" home="$2" began took app
  began=$(now_ms)
  in_home "$home" "$macos/QuillbayMenu" >>"$work/$home/run.log" 2>&1 &
  app=$!
  until [[ "$(in_home "$home" "$macos/quillbay-cli" ping 2>/dev/null)" == ok ]]; do
    if (($(now_ms) - began > cap * 1000)); then break; fi
    sleep 0.005
  done
  took=$(($(now_ms) - began))
  ((took > cap * 1000)) && took=$((cap * 1000))
  kill "$app" 2>/dev/null || true
  for _ in $(seq 1 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  end_stand_ins "$home"
  echo "$took"
}

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2) }'; }

# phase NAME: the rounds; the results go to $work/NAME.<build>.<home>.
phase() {
  local name="$1" r b home homes=(none many)
  cut -d' ' -f1-3 /proc/loadavg >"$work/$name.load"
  for ((r = 1; r <= rounds; r++)); do
    # Threads ready to run, machine-wide, as each round begins.
    awk '/^procs_running/ { print $2 }' /proc/stat >>"$work/$name.running"
    [[ "$name" == quiet && $r -le $hang_rounds ]] && homes=(none many closes holds) || homes=(none many)
    for home in "${homes[@]}"; do
      for ((b = 0; b < ${#builds[@]}; b++)); do first_ping "$b" "$home" >>"$work/$name.$b.$home"; done
    done
  done
  cut -d' ' -f1-3 /proc/loadavg >>"$work/$name.load"
}

phase quiet
spinners=()
for ((i = 0; i < busy; i++)); do
  sh -c 'while :; do :; done' &
  spinners+=($!)
  pids+=($!)
done
phase busy
for pid in "${spinners[@]}"; do kill "$pid" 2>/dev/null || true; done

echo "First ping of a restarted tray app, ms (median; $rounds rounds, $hang_rounds with the gsettings stand-ins; $((cap * 1000)) = no answer)"
printf '%-8s %-42s %8s %10s %8s %16s %16s\n' phase build none "$count apps" ratio "gsettings closes" "gsettings holds"
for name in quiet busy; do
  for ((b = 0; b < ${#builds[@]}; b++)); do
    none=$(median <"$work/$name.$b.none")
    many=$(median <"$work/$name.$b.many")
    closes=-; holds=-
    [[ -s "$work/$name.$b.closes" ]] && closes=$(median <"$work/$name.$b.closes")
    [[ -s "$work/$name.$b.holds" ]] && holds=$(median <"$work/$name.$b.holds")
    printf '%-8s %-42s %8s %10s %8s %16s %16s\n' "$name" "${builds[b]}" "$none" "$many" \
      "$(awk -v a="$many" -v b="$none" 'BEGIN { printf "%.2f", a / b }')" "$closes" "$holds"
  done
  echo "         $name: threads ready to run as a round began, median $(median <"$work/$name.running") ($(nproc) cores);" \
    "load average (1, 5, 15 min) at its start and end: $(paste -sd'/' "$work/$name.load")"
done
[[ "$busy" -gt 0 ]] && echo "busy: $busy processes spinning beside the app"
