#!/usr/bin/env bash
# Times whole runs of the command-line tool: `quillbay ping` over the control socket (against
# the stand-in app of tests/cli/server) and `quillbay config show` run directly on the file.
# Uses hyperfine when installed, else a loop timed with `date +%s%N`, and prints the medians.
#
#   bench/cli-bench.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to build/bench (configured here when missing: Release, tests on, no
# sanitizers); RUNS to 200.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/bench}"
runs="${2:-200}"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQB_TESTS=ON >/dev/null
fi
cli="$build/src/cli/main/quillbay-cli"
server="$build/tests/cli/server/quillbay-test-server"
if ! cmake --build "$build" -j"$(nproc)" --target quillbay-cli quillbay-test-server >/dev/null 2>&1; then
  [[ -x "$cli" && -x "$server" ]] || { echo "the build failed" >&2; exit 1; }
  echo "the build failed; timing the programs built before" >&2
fi

home="$(mktemp -d /tmp/qbbench-XXXXXX)"
server_pid=""
cleanup() {
  if [[ -n "$server_pid" ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$home"
}
trap cleanup EXIT

config_home="$home/direct"
socket_home="$home/socket"
mkdir -p "$config_home" "$socket_home"
HOME="$config_home" "$cli" hotkey set ctrl+opt+m com.example.mail >/dev/null

socket="$socket_home/Library/Application Support/Quillbay/quillbay.sock"
"$server" "$socket" "$socket_home" >"$home/server.out" &
server_pid=$!
for _ in $(seq 1 200); do
  grep -q ready "$home/server.out" 2>/dev/null && break
  sleep 0.02
done
grep -q ready "$home/server.out" || { echo "the test server did not start" >&2; exit 1; }

[[ "$(HOME="$socket_home" "$cli" ping)" == "ok" ]] || { echo "ping over the socket failed" >&2; exit 1; }
HOME="$config_home" "$cli" config show >/dev/null

# Median in milliseconds of RUNS runs of the command, with HOME set.
median_loop() {
  local home_dir="$1"; shift
  local times=()
  for _ in $(seq 1 "$runs"); do
    local start end
    start=$(date +%s%N)
    HOME="$home_dir" "$@" >/dev/null
    end=$(date +%s%N)
    times+=($(( end - start )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {m = (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; printf "%.3f\n", m / 1e6}'
}

median_hyperfine() {
  local home_dir="$1"; shift
  local json="$home/hyperfine.json"
  HOME="$home_dir" hyperfine --warmup 10 --runs "$runs" -N --export-json "$json" "$*" >/dev/null
  python3 -c 'import json,sys; print("%.3f" % (json.load(open(sys.argv[1]))["results"][0]["median"] * 1000))' "$json"
}

if command -v hyperfine >/dev/null; then
  tool="hyperfine"
  ping_ms=$(median_hyperfine "$socket_home" "$cli" ping)
  show_ms=$(median_hyperfine "$config_home" "$cli" config show)
  true_ms=$(median_hyperfine "$config_home" /bin/true)
else
  tool="date loop"
  ping_ms=$(median_loop "$socket_home" "$cli" ping)
  show_ms=$(median_loop "$config_home" "$cli" config show)
  true_ms=$(median_loop "$config_home" /bin/true)
fi

echo "quillbay-cli medians over $runs runs ($tool):"
echo "  ping over the socket:      $ping_ms ms"
echo "  config show, direct mode:  $show_ms ms"
echo "  /bin/true (process start): $true_ms ms"
