#!/usr/bin/env bash
# Measures a realistic full plant day (86,400 one-second records, bench/realistic_day.h)
# replayed through the queues (input_provider -> engine -> a consumer) and through the batch
# replay (replay_batch, one process), and prints per run: records per second end to end, the
# engine's and the provider's CPU per record, and the engine's peak memory.
#
#   bench/replay_benchmark.sh [--bin DIR] [--compare DIR] [--work DIR] [--no-recovery] [--live N]
#
# --bin: the programs to measure (default build/bin, with build/bench beside it); --compare:
# the programs of another build to measure in the same run (a queue replay; its batch replay
# too when it has replay_batch); --work: where the archive and the runs go (default
# build/replay_benchmark; the archive is written once and kept). The runs use the shipped
# settings (config/settings.xml), as users run the engine: crash recovery on, the running day
# and status files every 60 s of wall clock. --no-recovery: <Recovery>0</Recovery>, as batch
# replays run; --live N: the running day and status files every N seconds of wall clock
# (<LiveInterval>N</LiveInterval>; 0 writes none), to measure what those writes cost.
# (--recovery, recovery on, is the default and still taken.)
# Needs root for a private IPC namespace, so that the queues are its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/bin"
bench="$root/build/bench"
compare=""
work="$root/build/replay_benchmark"
recovery=1
live=""
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) bin=$(realpath "$2"); shift 2 ;;
    --compare) compare=$(realpath "$2"); shift 2 ;;
    --work) work=$(realpath -m "$2"); shift 2 ;;
    --recovery) recovery=1; shift ;;
    --no-recovery) recovery=0; shift ;;
    --live) live=$2; shift 2 ;;
    -h | --help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "usage: $0 [--bin DIR] [--compare DIR] [--work DIR] [--no-recovery] [--live N]" >&2
       exit 2 ;;
  esac
done
if [ -z "${REPLAY_BENCHMARK_NAMESPACE:-}" ]; then
  export REPLAY_BENCHMARK_NAMESPACE=1
  exec unshare --ipc "$0" --bin "$bin" ${compare:+--compare "$compare"} --work "$work" \
    $([ "$recovery" = 0 ] && echo --no-recovery) ${live:+--live "$live"}
fi
export TZ=UTC
records=86400
mkdir -p "$work"
archive="$work/archive"
if [ ! -f "$archive/brk1_2012_03_07" ]; then
  "$bench/make_realistic_day" "$archive" >/dev/null
fi
settings="$work/settings.xml"
sed "s#<BaseFunc20>1</BaseFunc20>#<BaseFunc20>1</BaseFunc20><Recovery>$recovery</Recovery>${live:+<LiveInterval>$live</LiveInterval>}#" \
  "$root/config/settings.xml" >"$settings"

queue_run() {  # label, programs folder
  local label=$1 programs=$2 run="$work/run_$1"
  rm -rf "$run"
  mkdir -p "$run/engine"
  cp "$settings" "$run/engine/settings.xml"
  "$bench/output_clock" $((records - 1)) >"$run/clock.log" 2>&1 &
  local clock=$!
  # The engine's CPU and peak memory come from its whole run, the writing of the day at its
  # end included.
  (cd "$run/engine" && exec /usr/bin/time -f "%U %S %M" -o "$run/engine.times" \
    "$programs/engine" "$run/out") >"$run/engine.log" 2>&1 &
  local timer=$! engine=""
  for _ in $(seq 200); do
    engine=$(pgrep -P "$timer" -x engine) && break
    sleep 0.05
  done
  for _ in $(seq 200); do
    grep -q "Output_provider: mq_open success" "$run/engine.log" && break
    sleep 0.05
  done
  local start provider_cpu
  start=$(date +%s.%N)
  /usr/bin/time -f "%U %S" -o "$run/provider.times" "$programs/input_provider" "$archive" \
    >"$run/provider.log" 2>&1
  wait "$clock"
  local last engine_cpu engine_peak
  last=$(awk '/last_record_at/ { print $2 }' "$run/clock.log")
  kill -TERM "$engine"
  wait "$timer" || true
  engine_cpu=$(awk 'END { print $1 + $2 }' "$run/engine.times")  # after "Command exited ..."
  engine_peak=$(awk 'END { print $3 }' "$run/engine.times")
  provider_cpu=$(awk '{ print $1 + $2 }' "$run/provider.times")
  awk -v l="$label" -v n="$records" -v s="$start" -v e="$last" -v c="$engine_cpu" \
    -v p="$provider_cpu" -v m="$engine_peak" 'BEGIN {
      printf "%-28s %9.0f records/s  engine %6.1f us/record  provider %5.1f us/record  engine peak %5.1f MB\n",
        l " (queues)", n / (e - s), c * 1e6 / n, p * 1e6 / n, m / 1024 }'
}

batch_run() {  # label, programs folder
  local label=$1 programs=$2 run="$work/batch_$1"
  [ -x "$programs/replay_batch" ] || return 0
  rm -rf "$run"
  mkdir -p "$run"
  cp "$settings" "$run/settings.xml"
  (cd "$run" && /usr/bin/time -f "%e %U %S %M" -o "$run/batch.times" \
    "$programs/replay_batch" "$archive" "$run/out" >"$run/batch.log" 2>&1)
  awk -v l="$label" -v n="$records" '{
      printf "%-28s %9.0f records/s  engine %6.1f us/record  (one process)       peak %5.1f MB\n",
        l " (batch)", n / $1, ($2 + $3) * 1e6 / n, $4 / 1024 }' "$run/batch.times"
}

echo "realistic day: $records records, recovery $([ "$recovery" = 1 ] && echo on || echo off)"
queue_run this "$bin"
batch_run this "$bin"
if [ -n "$compare" ]; then
  queue_run compared "$compare"
  batch_run compared "$compare"
  for run in run batch; do
    [ -d "$work/${run}_compared/out" ] || continue
    # The day files (the zone file beside them is newer than some builds compared).
    for file in "$work/${run}_this/out"/brk1_*/brk1_*; do
      other="$work/${run}_compared/out/${file#"$work/${run}_this/out/"}"
      cmp -s "$file" "$other" || echo "differs from the compared build: $file"
    done
  done
fi
