#!/usr/bin/env bash
# The X11 backend with 10 and 50 client windows on a private Xvfb + openbox server: X requests
# and time per census (at rest and after a move) and per window listing, chord to windows at
# target for focus direction, a numbered layout and the display move, and the idle share of a
# core of the app and the X server. With BASELINE set to another build folder (an older
# tree), its program runs first, then this tree's, so both figures come from one run.
#
#   bench/x11-census-bench.sh [BUILD_DIR] [IDLE_SECONDS] [N...]     BASELINE=/path/to/old/build
#
# BUILD_DIR defaults to build/bench (configured here when missing: Release, tests and
# benchmarks on, no sanitizers); IDLE_SECONDS to 60; N to 10 and 50. Needs xvfb and openbox.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/tools/bench-lib.sh"
build="${1:-$root/build/bench}"
idle="${2:-60}"
shift $(( $# > 2 ? 2 : $# ))

require x11-census-bench Xvfb openbox
configure_release "$build" -DQB_BENCH=ON
cmake --build "$build" -j"${JOBS:-2}" --target qb_x11_census_bench >/dev/null

if [[ -n "${BASELINE:-}" ]]; then
  echo "### baseline: $BASELINE"
  "$BASELINE/tests/integration/x11/qb_x11_census_bench" "$idle" "$@"
  echo
  echo "### this tree: $build"
fi
"$build/tests/integration/x11/qb_x11_census_bench" "$idle" "$@"
