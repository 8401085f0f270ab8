# Sourced by the bench scripts that start servers and programs: a scratch folder that goes at
# exit together with every process started into `pids` (the last started stopped first, so a
# program goes before the server it talks to), and a bounded wait.

# bench_scratch NAME: $work becomes a fresh /tmp/qb-NAME-XXXXXX; `pids` starts empty.
bench_scratch() {
  work="$(mktemp -d "/tmp/qb-$1-XXXXXX")"
  pids=()
  trap bench_cleanup EXIT
}

bench_cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}

# wait_for SECONDS COMMAND...: true once COMMAND succeeds, false when SECONDS pass first. It
# looks every $wait_step seconds (0.01 unless the script sets it).
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do ((SECONDS < deadline)) || return 1; sleep "${wait_step:-0.01}"; done
}

# bench_x_server SIZE: a private Xvfb of SIZE (e.g. 1280x800) for the rest of the script (or
# until the next call: a script may run several side by side); DISPLAY names it and $server is
# its pid.
bench_x_server() {
  local number
  number="$(mktemp "$work/display-XXXXXX")"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$number" 2>/dev/null &
  server=$!
  pids+=("$server")
  wait_for 20 grep -q '[0-9]' "$number" || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$number")"
}

# bench_openbox [XML]: openbox with no key or mouse bindings (XML is added to its settings),
# waited for until it manages the screen.
bench_openbox() {
  printf '<?xml version="1.0"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc"><keyboard></keyboard><mouse></mouse>%s</openbox_config>\n' "${1:-}" >"$work/rc.xml"
  openbox --config-file "$work/rc.xml" >/dev/null 2>&1 &
  pids+=($!)
  wait_for 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
    { echo "openbox did not come up on $DISPLAY" >&2; return 1; }
}
