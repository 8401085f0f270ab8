# What the bench scripts share; sourced after they set $root, never run by itself.

# require NAME PROGRAM...: stops with "NAME: PROGRAM is not installed" when one is missing.
require() {
  local who="$1" program
  shift
  for program in "$@"; do
    command -v "$program" >/dev/null || { echo "$who: $program is not installed" >&2; exit 1; }
  done
}

# configure_release DIR [CMAKE_OPTION...]: a Release build without sanitizers in DIR, unless DIR
# already holds a build (which is used as it is).
configure_release() {
  local dir="$1"
  shift
  if [[ ! -f "$dir/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQB_TESTS=ON "$@" >/dev/null
  fi
}
