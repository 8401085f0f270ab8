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
