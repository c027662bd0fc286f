#!/usr/bin/env bash
# Runs CI, or any command, on a machine made busy: one busy thread on every core beside the command's own
# work, as on a developer's machine with other builds running, so that a test that waits for a fixed time
# instead of for its event fails here before it fails a submission.
#   scripts/stress-ci.sh [--threads N] [--limit SECONDS] [COMMAND [ARGUMENT...]]
# COMMAND (default .ci/run) runs in the repository's root. --threads sets the number of busy threads
# (default: the number of cores); --limit the longest time they stay busy (default 7200 s): each one ends by
# itself then, even when this script is killed; otherwise the script ends each by its process number when the
# command ends. Prints the command's wall time and the load average, and ends with the command's status.
# Examples:
#   scripts/stress-ci.sh                                        # the whole CI run
#   scripts/stress-ci.sh bash scripts/test.sh                   # the normal build and ctest suite
#   scripts/stress-ci.sh bash scripts/test-sanitized.sh asan    # the AddressSanitizer build and suite
set -euo pipefail
cd "$(dirname "$0")/.."
threads=$(nproc)
limit=7200
while [ $# -gt 0 ]; do
  case $1 in
  --threads)
    threads=$2
    shift 2
    ;;
  --limit)
    limit=$2
    shift 2
    ;;
  -h | --help)
    sed -n '2,14p' "$0"
    exit 0
    ;;
  --)
    shift
    break
    ;;
  *) break ;;
  esac
done
[ $# -gt 0 ] || set -- .ci/run

BUSY_PIDS=()
stop_busy() {
  local pid
  for pid in "${BUSY_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${BUSY_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  BUSY_PIDS=()
}
trap stop_busy EXIT
trap 'exit 130' INT TERM

# Each busy thread is a shell loop that only looks at the clock: it takes a whole core and stops by itself
# after the limit.
for ((i = 0; i < threads; i++)); do
  (
    end=$((SECONDS + limit))
    while [ "$SECONDS" -lt "$end" ]; do :; done
  ) &
  BUSY_PIDS+=("$!")
done
echo "stress-ci: $threads busy threads (at most $limit s) beside: $*"

start=$(date +%s)
status=0
"$@" || status=$?
elapsed=$(($(date +%s) - start))
echo "stress-ci: '$*' ended with status $status after $((elapsed / 60)) min $((elapsed % 60)) s;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
stop_busy
exit "$status"
