#!/usr/bin/env bash
# Times the arrange layer's windows on a private Xvfb + openbox server: the chord's release to
# the panel's first paint (cold and warm) and on until every ring is up, the card's paint alone,
# and the CPU per 0.6-second refresh with the windows ringed (the layer on against the layer off).
#
#   bench/overlay-bench.sh [BUILD_DIR] [ROUNDS] [WINDOWS]
#
# BUILD_DIR defaults to build/bench (configured here when missing: Release, tests on, no
# sanitizers); ROUNDS to 30, WINDOWS to 10. Needs xvfb, openbox and x11-xserver-utils.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/bench}"
rounds="${2:-30}"
windows="${3:-10}"

for program in Xvfb openbox xrandr; do
  command -v "$program" >/dev/null || { echo "overlay-bench: $program is not installed" >&2; exit 1; }
done

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQB_TESTS=ON >/dev/null
fi
cmake --build "$build" -j"${QB_JOBS:-2}" --target qb_overlay_paint_bench >/dev/null

"$build/tests/integration/overlay/qb_overlay_paint_bench" "$rounds" "$windows"
