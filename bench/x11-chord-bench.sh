#!/usr/bin/env bash
# Times a window move on a private Xvfb + openbox server: a chord typed with XTEST through the
# whole engine (animation off) until the window is at its target, against
# `wmctrl -i -r <window> -e ...` on the same server, and prints both medians and their ratio.
#
#   bench/x11-chord-bench.sh [BUILD_DIR] [ROUNDS]
#
# BUILD_DIR defaults to build/bench (configured here when missing: Release, tests on, no
# sanitizers); ROUNDS to 60. Needs xvfb, openbox, x11-xserver-utils (xrandr) and wmctrl.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/tools/bench-lib.sh"
build="${1:-$root/build/bench}"
rounds="${2:-60}"

require x11-chord-bench Xvfb openbox xrandr wmctrl

configure_release "$build"
cmake --build "$build" -j"$(nproc)" --target qb_x11_chord_bench >/dev/null

"$build/tests/integration/x11/qb_x11_chord_bench" "$rounds"
