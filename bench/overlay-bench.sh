#!/usr/bin/env bash
# Times the arrange layer's windows on a private Xvfb + openbox server: the chord's release to
# the panel's first paint (cold and warm) and on until every ring is up, the card's paint alone,
# and the CPU per 0.6-second refresh with the windows ringed (the layer on against the layer off).
# Runs twice: with the panel's window made on the first chord, then made ahead after start as
# the app does; a last table sets their cold and warm first paints side by side.
#
#   bench/overlay-bench.sh [BUILD_DIR] [ROUNDS] [WINDOWS]
#
# BUILD_DIR defaults to build/bench (configured here when missing: Release, tests on, no
# sanitizers); ROUNDS to 30, WINDOWS to 10. Needs xvfb, openbox and x11-xserver-utils.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/tools/bench-lib.sh"
build="${1:-$root/build/bench}"
rounds="${2:-30}"
windows="${3:-10}"

require overlay-bench Xvfb openbox xrandr

configure_release "$build"
cmake --build "$build" -j"${QB_JOBS:-2}" --target qb_overlay_paint_bench >/dev/null

bench="$build/tests/integration/overlay/qb_overlay_paint_bench"
unprepared="$("$bench" "$rounds" "$windows" unprepared)"
prepared="$("$bench" "$rounds" "$windows")"
printf '%s\n\n%s\n\n' "$unprepared" "$prepared"

first_paint() {  # cold ms, then warm median ms, from one run's report
  awk '/first paint, cold/ { for (i = 1; i < NF; i++) if ($i == "start):") c = $(i+1) }
       /first paint, warm/ { for (i = 1; i < NF; i++) if ($i == "median") w = $(i+1) }
       END { print c, w }' <<<"$1"
}
read -r cold_made warm_made <<<"$(first_paint "$unprepared")"
read -r cold_ahead warm_ahead <<<"$(first_paint "$prepared")"
printf '%-36s %10s %10s\n' "chord release -> first paint (ms)" cold "warm med"
printf '%-36s %10s %10s\n' "panel made on the first chord" "$cold_made" "$warm_made"
printf '%-36s %10s %10s\n' "panel made ahead after start" "$cold_ahead" "$warm_ahead"
