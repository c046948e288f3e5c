#!/usr/bin/env bash
# Runs one test program's filter in N copies at once, M rounds, beside K busy loops, and prints how many runs
# passed and failed. For failures that show only on a busy machine; not a ctest entry.
#
#   tests/tools/repeat_under_load.sh [-n copies] [-m rounds] [-k busy loops] [-o log folder] PROGRAM FILTER
#   tests/tools/repeat_under_load.sh -n 16 -m 8 -k 8 build/bin/test_staff_screen_live 'Sync.*'
#
# Each run's output goes to <log folder>/round<r>_copy<c>.log (a fresh temporary folder by default); the logs of
# failed runs are listed at the end. Exits 0 when every run passed.
set -u

copies=16
rounds=8
busy=8
logs=""
while getopts "n:m:k:o:h" opt; do
  case $opt in
    n) copies=$OPTARG ;;
    m) rounds=$OPTARG ;;
    k) busy=$OPTARG ;;
    o) logs=$OPTARG ;;
    *) sed -n '2,9p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -ne 2 ]; then
  sed -n '2,9p' "$0"
  exit 2
fi
program=$(realpath "$1")
filter=$2
if [ ! -x "$program" ]; then
  echo "not a program: $1" >&2
  exit 2
fi
[ -n "$logs" ] || logs=$(mktemp -d "${TMPDIR:-/tmp}/repeat_under_load.XXXXXX")
mkdir -p "$logs"

# The same environment ctest gives the test programs.
export QT_QPA_PLATFORM=offscreen TZ=Asia/Ho_Chi_Minh LANG=C.UTF-8

loops=()
stop_loops() {
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${loops[@]}"; do wait "$pid" 2>/dev/null; done
  loops=()
}
trap 'stop_loops; exit 130' INT TERM
for _ in $(seq "$busy"); do
  (while :; do :; done) &
  loops+=($!)
done

passed=0
failed=0
failures=()
for r in $(seq "$rounds"); do
  pids=()
  for c in $(seq "$copies"); do
    "$program" --gtest_filter="$filter" >"$logs/round${r}_copy${c}.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      failures+=("$logs/round${r}_copy$((i + 1)).log")
    fi
  done
  echo "round $r/$rounds: $passed passed, $failed failed so far"
done
stop_loops

echo "$(basename "$program") '$filter', $copies copies x $rounds rounds beside $busy busy loops (logs: $logs)"
for f in "${failures[@]}"; do
  echo "failed: $f"
  grep -m3 -E "Failure|FAILED  \]" "$f" | sed 's/^/    /'
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
