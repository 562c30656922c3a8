#!/usr/bin/env bash
# Every speed figure of the service in one table, each as the range of several runs, beside
# another build measured in the same runs (by default none; the first complete engine, commit
# 6acf6db, is the usual one):
#   - the realistic day through the queues with the shipped settings: records per second end to
#     end and the engine's CPU per record, and their ratios to the other build;
#   - the same with the crash recovery off, and what recovery costs (the difference);
#   - the same with the running day and status files written every second of wall clock, and
#     what those writes cost against none written;
#   - the batch replay's records per second;
#   - the restart after a crash at 23:59:59 (bench/restart_benchmark.sh) and its peak memory.
#
#   bench/speed_table.sh [--compare DIR] [--runs N] [--bin DIR]
#
# --compare: the other build's programs (engine, input_provider; replay_batch when it has one);
# --runs: runs of each measurement (default 3); --bin: this build's programs (default
# build/bin). Needs root, as the benchmarks it runs do.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/bin"
compare=""
runs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --compare) compare=$(realpath "$2"); shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --bin) bin=$(realpath "$2"); shift 2 ;;
    -h | --help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "usage: $0 [--compare DIR] [--runs N] [--bin DIR]" >&2; exit 2 ;;
  esac
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each run of replay_benchmark.sh in a setting, its lines kept: "label (queues) R records/s
# engine C us/record ...".
for _ in $(seq "$runs"); do
  "$root/bench/replay_benchmark.sh" --bin "$bin" ${compare:+--compare "$compare"} \
    >>"$work/default.txt"
  "$root/bench/replay_benchmark.sh" --bin "$bin" --no-recovery >>"$work/off.txt"
  "$root/bench/replay_benchmark.sh" --bin "$bin" --live 1 >>"$work/live1.txt"
  "$root/bench/replay_benchmark.sh" --bin "$bin" --live 0 >>"$work/live0.txt"
done
"$root/bench/restart_benchmark.sh" --bin "$bin" --runs "$runs" >"$work/restart.txt"

# "min-max" of column `field` of the lines that start with `label`.
range() {  # file, label, field, format
  awk -v l="$2" -v f="$3" -v fmt="$4" 'index($0, l) == 1 {
      v = $f; if (n == 0 || v < lo) lo = v; if (n == 0 || v > hi) hi = v; n++ }
    END { if (n == 0) print "-"; else printf fmt "-" fmt "\n", lo, hi }' "$1"
}
# The mean of column `field` of the lines that start with `label`.
mean() {  # file, label, field
  awk -v l="$2" -v f="$3" 'index($0, l) == 1 { s += $f; n++ } END { if (n) print s / n; else print 0 }' "$1"
}

# Two means of the lines that start with `label` in two files, combined by the awk expression
# `formula` of a and b (a from the first file).
compare_means() {  # file_a, label_a, file_b, label_b, field, formula
  awk -v a="$(mean "$1" "$2" "$5")" -v b="$(mean "$3" "$4" "$5")" "BEGIN { $6 }"
}
row() {  # caption, this build's figure[, the compared build's]
  printf "%-52s %-22s %-22s\n" "$1" "$2" "${3:-}"
}

rate=3 cpu=6  # the fields of a replay_benchmark.sh line
printf "realistic day, 86,400 records; %s runs of each; ranges over the runs\n\n" "$runs"
row "" "this build" "${compare:+compared build}"
row "queues, shipped settings: records/s" \
  "$(range "$work/default.txt" "this (queues)" $rate %.0f)" \
  "$(range "$work/default.txt" "compared (queues)" $rate %.0f)"
row "queues, shipped settings: engine CPU, us/record" \
  "$(range "$work/default.txt" "this (queues)" $cpu %.1f)" \
  "$(range "$work/default.txt" "compared (queues)" $cpu %.1f)"
if [ -n "$compare" ]; then
  row "  rate, this against the compared build (means)" "$(compare_means "$work/default.txt" \
    "this (queues)" "$work/default.txt" "compared (queues)" $rate 'printf "%.1f times", a / b')"
  row "  engine CPU, the compared build against this (means)" "$(compare_means \
    "$work/default.txt" "this (queues)" "$work/default.txt" "compared (queues)" $cpu \
    'printf "%.1f times", b / a')"
fi
row "queues, recovery off: engine CPU, us/record" "$(range "$work/off.txt" "this (queues)" $cpu %.1f)"
row "  recovery's cost (means), us/record" "$(compare_means "$work/default.txt" "this (queues)" \
  "$work/off.txt" "this (queues)" $cpu 'printf "%.1f", a - b')"
row "queues, running day and status every 1 s: us/record" \
  "$(range "$work/live1.txt" "this (queues)" $cpu %.1f)"
row "queues, no running day or status: us/record" \
  "$(range "$work/live0.txt" "this (queues)" $cpu %.1f)"
row "  their writes' cost (means), us/record" "$(compare_means "$work/live1.txt" "this (queues)" \
  "$work/live0.txt" "this (queues)" $cpu 'printf "%.1f", a - b')"
row "batch replay: records/s" "$(range "$work/default.txt" "this (batch)" $rate %.0f)" \
  "$(range "$work/default.txt" "compared (batch)" $rate %.0f)"
row "restart after a crash at 23:59:59, s" \
  "$(awk 'NR > 1 { v = $6; if (n == 0 || v < lo) lo = v; if (n == 0 || v > hi) hi = v; n++ }
      END { printf "%.2f-%.2f", lo, hi }' "$work/restart.txt")"
row "  its peak memory, MB" \
  "$(awk 'NR > 1 { v = $(NF - 1); if (n == 0 || v > hi) hi = v; n++ } END { printf "%.1f", hi }' \
    "$work/restart.txt")"
grep -h "differs" "$work"/*.txt || true
