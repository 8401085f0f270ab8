#!/usr/bin/env bash
# Times whole runs of the command-line tool against a do-nothing C++ program, all run in turn
# by bench/tools/SpawnTimer.cpp (medians of wall and CPU time, and their ratio to the
# do-nothing program):
#   - `quillbay --version` (the tool's own start: loading, the user's folders, the argument
#     parse);
#   - `quillbay config show` on the default file, on 1,000 web apps with 1,000 hotkeys, and on
#     10,000 web apps with 10,000 hotkeys (the cost should grow linearly);
#   - `quillbay app list` in direct mode on 1,000 and 5,000 web apps (reading and decoding
#     the whole file), beside a second floor: a program that only reads the same file and writes
#     a line per web app (bench/tools/ReadFloor.cpp), what any reader of it costs;
#   - `quillbay ping` over the control socket (against the stand-in app of tests/cli/server).
# With BASELINE set to another quillbay-cli (an older build), every command runs with it too,
# in the same rounds, side by side ("old_" labels).
#
#   bench/cli-bench.sh [BUILD_DIR] [ROUNDS]        BASELINE=/path/to/old/quillbay-cli (optional)
#
# BUILD_DIR defaults to build/bench (configured here when missing: Release, tests and
# benchmarks on, no sanitizers); ROUNDS to 200.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/tools/bench-lib.sh"
build="${1:-$root/build/bench}"
rounds="${2:-200}"
baseline="${BASELINE:-}"

configure_release "$build" -DQB_BENCH=ON
cli="$build/src/cli/main/quillbay-cli"
server="$build/tests/cli/server/quillbay-test-server"
timer="$build/bench/qb_spawn_timer"
nothing="$build/bench/qb_bench_do_nothing"
read_floor="$build/bench/qb_bench_read_floor"
cmake --build "$build" -j"${JOBS:-2}" --target quillbay-cli quillbay-test-server qb_spawn_timer qb_bench_do_nothing \
  qb_bench_read_floor >/dev/null

work="$(mktemp -d /tmp/qbbench-XXXXXX)"
server_pid=""
cleanup() {
  if [[ -n "$server_pid" ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

support=".local/share/quillbay"
# A home whose config.toml is the default file plus N web apps, each with a hotkey, and N
# [hotkeys] entries.
make_home() {
  local home="$1" count="$2"
  mkdir -p "$home/.config/quillbay"
  local file="$home/.config/quillbay/config.toml"
  printf '%s\n' "$(HOME="$work/empty" "$cli" config show)" >"$file"
  [[ "$count" -gt 0 ]] || return 0
  local keys=(a b c d e f g h i j k l m n o p q r s t u v w x y z 0 1 2 3 4 5 6 7 8 9 f1 f2 f3 f4 f5 f6 f7 f8 f9 f10 f11 f12)
  local mods=(ctrl opt cmd shift ctrl+opt ctrl+cmd ctrl+shift opt+cmd opt+shift cmd+shift ctrl+opt+cmd ctrl+opt+shift ctrl+cmd+shift opt+cmd+shift ctrl+opt+cmd+shift)
  {
    for ((i = 0; i < count; i++)); do
      local chord="${mods[$((i / ${#keys[@]} % ${#mods[@]}))]}+${keys[$((i % ${#keys[@]}))]}"
      printf '\n[apps.site%d]\nurl = "https://site%d.example.com/"\nname = "Site %d"\nbundle_id = "app.quillbay.web.site%d"\nhotkey = "%s"\n' \
        "$i" "$i" "$i" "$i" "$chord"
    done
    printf '\n[hotkeys]\n'
    for ((i = 0; i < count; i++)); do
      printf '"%s+%d" = "com.example.native%d"\n' "${mods[$((i % ${#mods[@]}))]}" "$i" "$i"
    done
  } >>"$file"
}

mkdir -p "$work/empty"
make_home "$work/default" 0
make_home "$work/apps1000" 1000
make_home "$work/apps5000" 5000
make_home "$work/apps10000" 10000
for home in default apps1000 apps5000 apps10000; do
  HOME="$work/$home" "$cli" config show >"$work/shown" || { echo "config show failed on $home" >&2; exit 1; }
  cmp -s <(head -c -1 "$work/shown") "$work/$home/.config/quillbay/config.toml" ||
    { echo "config show did not show the file of $home" >&2; exit 1; }
done

socket_home="$work/socket"
mkdir -p "$socket_home"
"$server" "$socket_home/$support/quillbay.sock" "$socket_home" >"$work/server.out" &
server_pid=$!
for _ in $(seq 1 200); do
  grep -q ready "$work/server.out" 2>/dev/null && break
  sleep 0.02
done
grep -q ready "$work/server.out" || { echo "the test server did not start" >&2; exit 1; }
[[ "$(HOME="$socket_home" "$cli" ping)" == "ok" ]] || { echo "ping over the socket failed" >&2; exit 1; }

# "LABEL HOME ARGUMENT...": the commands timed, each with this build and with the baseline's.
timed=("version default --version"
       "show_default default config show"
       "show_1000_apps apps1000 config show"
       "show_10000_apps apps10000 config show"
       "list_1000_apps apps1000 app list"
       "list_5000_apps apps5000 app list"
       "ping_socket socket ping")
commands=(-- do_nothing "$nothing"
          -- read_floor_1000_apps "$read_floor" "$work/apps1000/.config/quillbay/config.toml"
          -- read_floor_5000_apps "$read_floor" "$work/apps5000/.config/quillbay/config.toml")
# add_commands PREFIX PROGRAM: the timed commands of PROGRAM, labels with PREFIX.
add_commands() {
  local line label home args
  for line in "${timed[@]}"; do
    read -r label home args <<<"$line"
    [[ "$label" == version || "$label" == ping_* ]] ||
      HOME="$work/$home" "$2" $args >/dev/null || { echo "$2 $args failed on $home" >&2; exit 1; }
    export "QB_HOME_$1$label=$work/$home"
    # shellcheck disable=SC2206 # the arguments are words without spaces
    commands+=(-- "$1$label" "$2" $args)
  done
}
add_commands "" "$cli"
[[ -z "$baseline" ]] || add_commands old_ "$baseline"
echo "quillbay-cli: $rounds rounds; 1000/5000/10000 apps: as many web apps with hotkeys and [hotkeys] entries"
"$timer" "$rounds" "${commands[@]}"
