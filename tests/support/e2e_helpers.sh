# Sourced by the end-to-end scripts: a scratch folder removed at exit with the background
# processes they started, failures that show its logs, and waiting for a condition.
#
#   e2e_begin NAME   makes `work` (a scratch folder) and ends everything at exit; the script adds
#                    the pid of each program it starts in the background to `background`, and may
#                    define e2e_before_cleanup to run first
#   fail MESSAGE     says why, shows the end of each *.log in `work`, exits 1

e2e_begin() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-$1-XXXXXX")
  background=()
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  local pid
  if declare -F e2e_before_cleanup >/dev/null; then
    e2e_before_cleanup
  fi
  for pid in "${background[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${background[@]}"; do
    wait_for 3 process_ended "$pid" || kill -KILL "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do
    [[ -s "$log" ]] && { echo "--- $(basename "$log")" >&2; tail -n 30 "$log" >&2; }
  done
  exit 1
}

process_ended() { ! kill -0 "$1" 2>/dev/null; }

# wait_for SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds or time runs out.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
