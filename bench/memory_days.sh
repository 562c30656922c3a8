#!/usr/bin/env bash
# Replays the realistic plant day as DAYS consecutive days (the same archive under DAYS file
# names, 2012-03-07 on) through input_provider -> engine -> output_receiver, and prints for
# each day the engine's resident memory, sampled every 0.2 s: the high-water mark (VmHWM) at
# the day's last sample and the highest resident size sampled during the day.
#
#   bench/memory_days.sh [--days N] [--bin DIR] [--work DIR]
#
# Defaults: 30 days, build/bin, build/memory_days. Needs root for a private IPC namespace.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/bin"
bench="$root/build/bench"
work="$root/build/memory_days"
days=30
while [ $# -gt 0 ]; do
  case "$1" in
    --days) days=$2; shift 2 ;;
    --bin) bin=$(realpath "$2"); shift 2 ;;
    --work) work=$(realpath -m "$2"); shift 2 ;;
    -h | --help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "usage: $0 [--days N] [--bin DIR] [--work DIR]" >&2; exit 2 ;;
  esac
done
if [ -z "${MEMORY_DAYS_NAMESPACE:-}" ]; then
  export MEMORY_DAYS_NAMESPACE=1
  exec unshare --ipc "$0" --days "$days" --bin "$bin" --work "$work"
fi
export TZ=UTC
mkdir -p "$work"
day_archive="$work/day"
if [ ! -f "$day_archive/brk1_2012_03_07" ]; then
  "$bench/make_realistic_day" "$day_archive" >/dev/null
fi
archive="$work/archive"
rm -rf "$archive" "$work/run" "$work/out"
mkdir -p "$archive" "$work/run"
for ((d = 0; d < days; d++)); do
  name=$(date -u -d "2012-03-07 +$d day" +brk1_%Y_%m_%d)
  ln -s "$day_archive/brk1_2012_03_07" "$archive/$name"
done
sed "s#<BaseFunc20>1</BaseFunc20>#<BaseFunc20>1</BaseFunc20><Recovery>0</Recovery>#" \
  "$root/config/settings.xml" >"$work/run/settings.xml"

"$bin/output_receiver" >"$work/receiver.log" 2>&1 &
receiver=$!
(cd "$work/run" && exec "$bin/engine" "$work/out") >"$work/engine.log" 2>&1 &
engine=$!
for _ in $(seq 200); do
  grep -q "Output_provider: mq_open success" "$work/engine.log" && break
  sleep 0.05
done
"$bin/input_provider" "$archive" >"$work/provider.log" 2>&1 &
provider=$!

# Day d (1-based) runs while d - 1 day reports exist: a day's files are written when it ends.
declare -A rss_peak hwm
while kill -0 "$provider" 2>/dev/null; do
  day=$(( $( (find "$work/out" -name '*_TolmoT.tol' 2>/dev/null || true) | wc -l) + 1 ))
  read -r rss high < <(awk '/^VmRSS/ { r = $2 } /^VmHWM/ { h = $2 } END { print r, h }' \
    "/proc/$engine/status")
  [ "${rss_peak[$day]:-0}" -lt "$rss" ] && rss_peak[$day]=$rss
  [ "${hwm[$day]:-0}" -lt "$high" ] && hwm[$day]=$high
  sleep 0.2
done
wait "$provider" || true
sleep 1
kill -TERM "$engine" "$receiver" 2>/dev/null || true
wait "$engine" 2>/dev/null || true
wait "$receiver" 2>/dev/null || true

# The high-water mark sampled during day d covers every day before it, their writing included.
echo "engine memory per replayed day (MB), $days days: high-water mark, highest sampled"
for ((d = 1; d <= days; d++)); do
  [ -n "${hwm[$d]:-}" ] || continue
  awk -v d="$d" -v h="${hwm[$d]}" -v r="${rss_peak[$d]:-0}" \
    'BEGIN { printf "day %2d  %6.1f  %6.1f\n", d, h / 1024, r / 1024 }'
done
