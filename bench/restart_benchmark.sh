#!/usr/bin/env bash
# Measures the engine's restart after a crash at the end of a realistic day: the day (86,400
# one-second records, bench/realistic_day.h) is replayed through the queues with the shipped
# settings (crash recovery on), the engine is killed (SIGKILL) once the output of 23:59:59 has
# arrived, and a new engine is started on the same folder and sent the next day's first two
# records. Prints per run: how long the new engine took to open its queues, how long from the
# first record sent to the first output (the saved state loaded, the journal run again, the
# two records calculated), the whole restart, the records it ran again and its peak memory.
#
#   bench/restart_benchmark.sh [--bin DIR] [--work DIR] [--runs N]
#
# --bin: the programs (default build/bin, with build/bench beside it); --work: where the
# archive and the runs go (default build/restart_benchmark; the archive is written once and
# kept); --runs: restarts measured (default 3), each after its own replay.
# Needs root for a private IPC namespace, so that the queues are its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/bin"
bench="$root/build/bench"
work="$root/build/restart_benchmark"
runs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) bin=$(realpath "$2"); shift 2 ;;
    --work) work=$(realpath -m "$2"); shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    -h | --help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "usage: $0 [--bin DIR] [--work DIR] [--runs N]" >&2; exit 2 ;;
  esac
done
if [ -z "${RESTART_BENCHMARK_NAMESPACE:-}" ]; then
  export RESTART_BENCHMARK_NAMESPACE=1
  exec unshare --ipc "$0" --bin "$bin" --work "$work" --runs "$runs"
fi
export TZ=UTC
records=86400
mkdir -p "$work"
archive="$work/archive"
if [ ! -f "$archive/brk1_2012_03_07" ]; then
  "$bench/make_realistic_day" "$archive" >/dev/null
fi
# The next day's first two records: the day's first two blocks under the next day's name.
next="$work/next_day"
if [ ! -f "$next/brk1_2012_03_08" ]; then
  mkdir -p "$next"
  awk -F';' 'NF == 1 && $1 == 2 { exit } { print }' "$archive/brk1_2012_03_07" \
    >"$next/brk1_2012_03_08"
fi

now() { date +%s.%N; }

# Starts the engine on `out` in `dir` under /usr/bin/time; sets `timer` and `engine` (its pid)
# and waits until it has opened its queues.
start_engine() {  # dir, out
  (cd "$1" && exec /usr/bin/time -f "%U %S %M" -o "$1/engine.times" "$bin/engine" "$2") \
    >"$1/engine.log" 2>&1 &
  timer=$!
  engine=""
  for _ in $(seq 400); do
    engine=$(pgrep -P "$timer" -x engine) && break
    sleep 0.01
  done
  for _ in $(seq 2000); do
    grep -q "Output_provider: mq_open success" "$1/engine.log" && return 0
    sleep 0.005
  done
  echo "the engine did not open its queues, see $1/engine.log" >&2
  exit 1
}

printf "%-4s %14s %24s %14s %12s %12s\n" run "queues open" "first record to output" "restart" \
  "ran again" "peak memory"
for run in $(seq "$runs"); do
  dir="$work/run_$run"
  rm -rf "$dir"
  mkdir -p "$dir/day" "$dir/restart"
  cp "$root/config/settings.xml" "$dir/day/settings.xml"
  cp "$root/config/settings.xml" "$dir/restart/settings.xml"
  # The day, up to the output of its last record, then a kill without warning.
  "$bench/output_clock" $((records - 1)) >"$dir/day/clock.log" 2>&1 &
  clock=$!
  start_engine "$dir/day" "$dir/out"
  "$bin/input_provider" "$archive" >"$dir/day/provider.log" 2>&1
  wait "$clock"
  kill -KILL "$engine"
  wait "$timer" 2>/dev/null || true
  # The restart: the first record's output only initialises the consumer, so the second's is
  # the first that arrives.
  "$bench/output_clock" 1 >"$dir/restart/clock.log" 2>&1 &
  clock=$!
  started=$(now)
  start_engine "$dir/restart" "$dir/out"
  opened=$(now)
  "$bin/input_provider" "$next" >"$dir/restart/provider.log" 2>&1
  wait "$clock"
  arrived=$(awk '/last_record_at/ { print $2 }' "$dir/restart/clock.log")
  kill -TERM "$engine"
  wait "$timer" || true
  again=$(sed -n 's/.*goes on from the state saved at .* and \([0-9]*\) journaled records.*/\1/p' \
    "$dir/restart/engine.log")
  peak=$(awk 'END { print $3 }' "$dir/restart/engine.times")
  awk -v r="$run" -v s="$started" -v o="$opened" -v a="$arrived" -v g="${again:-?}" -v m="$peak" \
    'BEGIN { printf "%-4s %12.2f s %22.2f s %12.2f s %12s %9.1f MB\n", r, o - s, a - o, a - s, g,
             m / 1024 }'
done
