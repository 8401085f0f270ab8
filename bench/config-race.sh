#!/usr/bin/env bash
# Races on config.toml, counted. Three other programs change config.toml while `quillbay hotkey
# set` commands run, one after another:
#  - in place: `t=$(cat f); printf '%s\n' "$t" > f` (truncate, then write the same text), up to
#    ROUNDS times, beside ten commands, in direct mode (no app) and through the running tray app;
#  - vim-rename: vim saving as with backupcopy=no (the file renamed to its backup, then the new
#    one written), 100 times, beside twenty commands in direct mode;
#  - append: a shell appending a line `>> f`, 300 times, beside 32 commands through the app.
# A trial loses lines when, afterwards, lines of the file as it was seeded (the default text, a
# first comment and a seeded hotkey), or lines the appending shell added, are gone from it;
# edits of the commands that the in-place loop or vim overwrote with the text they had read a
# moment before are lost to them, and not counted. Then `config show` is timed on an empty
# config.toml (unchanged for seconds) against the default file. Each build runs TRIALS trials
# of each race (the app ones on a private Xvfb + openbox server), and the figures of every
# build are printed side by side.
#
#   bench/config-race.sh [TRIALS] BUILD_DIR [BUILD_DIR ...]
#
# A BUILD_DIR holds src/cli/main/quillbay-cli and src/tray/QuillbayMenu (built here when
# missing); give an older build, e.g. one of a separate worktree at an earlier commit, after
# the current one to compare. TRIALS defaults to 100, ROUNDS (environment) to 2000.
# Needs xvfb, openbox, x11-utils (xprop) and vim.
set -euo pipefail

trials=100
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  trials="$1"
  shift
fi
[[ $# -ge 1 ]] || { echo "usage: bench/config-race.sh [TRIALS] BUILD_DIR [BUILD_DIR ...]" >&2; exit 2; }
rounds="${ROUNDS:-2000}"
source "$(dirname "${BASH_SOURCE[0]}")/tools/bench-lib.sh"
require config-race Xvfb openbox xprop vim

source "$(dirname "${BASH_SOURCE[0]}")/tools/scratch.sh"
bench_scratch config-race
wait_step=0.02

bench_x_server 1280x800
bench_openbox
unset DBUS_SESSION_BUS_ADDRESS
export ASAN_OPTIONS=detect_leaks=0  # sanitizer builds work too; their leak report is no figure here

# The seeded file: the default text with setup complete, a first comment and one hotkey.
seed="$work/seed.toml"
first_cli=""

use_home() {  # folder: the environment of one quillbay home
  export HOME="$1" XDG_CONFIG_HOME="$1/.config" XDG_DATA_HOME="$1/.local/share" XDG_RUNTIME_DIR="$1/run"
  mkdir -p "$HOME/.config/quillbay" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

lost_lines() {  # file: seeded lines (not blank) missing from it
  grep -v '^$' "$seed" | grep -Fxvf "$1" | grep -c . || true
}

# One trial on the config.toml of the current home: seed it, race, count.
trial() {  # cli mode writer
  local cli="$1" mode="$2" writer="$3" file="$HOME/.config/quillbay/config.toml"
  cp "$seed" "$file.new" && mv "$file.new" "$file"
  if [[ "$mode" == app ]]; then
    # The app has adopted the seed once its listing is the seeded one.
    wait_for 20 sh -c '[ "$("$0" hotkey list 2>/dev/null)" = "$1" ]' "$cli" "$seeded_list" || true
  fi
  rm -f "$work/stop" "$work/appended"
  local keys
  case "$writer" in
    inplace)
      keys="a b c d e f g h i j"
      (
        i=0
        while [ "$i" -lt "$rounds" ] && [ ! -e "$work/stop" ]; do
          t=$(cat "$file")
          printf '%s\n' "$t" >"$file"
          i=$((i + 1))
        done
      ) &
      ;;
    vim)
      keys="a b c d e f g h i j k l m n o p q r s t"
      (
        for _ in $(seq 100); do
          [ -e "$work/stop" ] && break
          vim -u NONE -i NONE -N -n -es '+set writebackup backupcopy=no backupskip=' '+w!' '+q' "$file" </dev/null >/dev/null 2>&1
        done
      ) &
      ;;
    append)
      keys="a b c d e f g h i j k l m n o p q r s t u v w x y z 0 1 2 3 4 5"
      (
        for i in $(seq 300); do
          [ -e "$work/stop" ] && break
          printf '# appended %s\n' "$i" >>"$file"
          echo "$i" >>"$work/appended"
        done
      ) &
      ;;
  esac
  local loop=$!
  local key
  for key in $keys; do
    "$cli" hotkey set "ctrl+shift+cmd+$key" "com.example.race$key" >/dev/null 2>&1 || true
  done
  touch "$work/stop"
  wait "$loop"
  local lost
  lost=$(lost_lines "$file")
  if [[ "$writer" == append && -s "$work/appended" ]]; then
    lost=$((lost + $(sed 's/^/# appended /' "$work/appended" | grep -Fxvf "$file" | grep -c . || true)))
  fi
  echo "$lost"
}

# Milliseconds per `config show` on the current home's config.toml, the mean of 20 runs.
show_time() {  # cli
  local start end
  start=$(date +%s%N)
  for _ in $(seq 20); do "$1" config show >/dev/null 2>&1 || true; done
  end=$(date +%s%N)
  echo $(((end - start) / 20000000))
}

results=()
for build in "$@"; do
  build="$(cd "$build" && pwd)"
  cli="$build/src/cli/main/quillbay-cli"
  menu="$build/src/tray/QuillbayMenu"
  if [[ ! -x "$cli" || ! -x "$menu" ]]; then
    cmake --build "$build" -j"${QB_BENCH_JOBS:-2}" --target quillbay-cli QuillbayMenu >/dev/null
  fi
  if [[ -z "$first_cli" ]]; then
    first_cli="$cli"
    use_home "$work/seedhome"
    { printf '# Seeded by the race bench: this line and the hotkey below must stay.\n'
      HOME="$work/seedhome" "$cli" config show | sed 's/^onboarding_complete = false$/onboarding_complete = true/'
      printf '\n[hotkeys]\n"ctrl+opt+e" = { bundle = "com.example.editor" }\n'; } >"$seed"
    seeded_list="$(HOME="$work/seedhome" "$cli" --config "$seed" hotkey list)"
  fi

  for race in "direct inplace" "app inplace" "direct vim" "app append"; do
    read -r mode writer <<<"$race"
    use_home "$work/home-$(basename "$(dirname "$build")")-$(basename "$build")-$mode-$writer-$RANDOM"
    cp "$seed" "$HOME/.config/quillbay/config.toml"
    app=""
    if [[ "$mode" == app ]]; then
      "$menu" >"$HOME/app.log" 2>&1 &
      app=$!
      pids+=("$app")
      wait_for 60 sh -c '[ "$("$0" ping 2>/dev/null)" = ok ]' "$cli" || { echo "config-race: $menu never answered" >&2; exit 1; }
    fi
    losing=0 lines=0
    for ((n = 1; n <= trials; n++)); do
      lost=$(trial "$cli" "$mode" "$writer")
      if [[ "$lost" -gt 0 ]]; then losing=$((losing + 1)); lines=$((lines + lost)); fi
    done
    if [[ -n "$app" ]]; then kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi
    results+=("$(printf '%-44s %-7s %-8s trials %4d   trials losing lines %4d   lines lost %6d' "$build" "$mode" "$writer" "$trials" "$losing" "$lines")")
  done

  # config show on an empty file that has not changed for two seconds, and on the default file.
  use_home "$work/home-show-$RANDOM"
  : >"$HOME/.config/quillbay/config.toml"
  sleep 2
  empty_ms=$(show_time "$cli")
  cp "$seed" "$HOME/.config/quillbay/config.toml"
  default_ms=$(show_time "$cli")
  results+=("$(printf '%-44s config show: empty file %5d ms   default file %5d ms' "$build" "$empty_ms" "$default_ms")")
done

echo "Races: in place ($rounds rounds at most of t=\$(cat f); printf '%s\\n' \"\$t\" > f, ten commands), vim-rename (100 saves, twenty commands), append (300 lines, 32 commands); $(grep -vc '^$' "$seed") seeded lines"
printf '%s\n' "${results[@]}"
