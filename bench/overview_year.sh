#!/usr/bin/env bash
# Times the fatigue overview (scripts/fatigue_overview.py) on a year of realistic day files:
# copies of one realistic plant day (86,400 one-second records, bench/realistic_day.h, replayed
# by replay_batch) with their date heads, names and report dates changed, one per day from
# 2012-03-07 on, in month folders as the engine writes them.
#
#   bench/overview_year.sh [--days N] [--bin DIR] [--work DIR] [--day FILE.dat]
#
# --days: how many days (default 365); --bin: the programs (default build/bin, make_realistic_day
# from build/bench beside it); --work: where the day and the year go (default
# build/overview_year; the realistic day and the copies are made once and kept: 11 MB a day);
# --day: a realistic day-data file to copy instead of replaying one (its report beside it).
# Prints the time of the overview and of one day file through dayfile_reader --summary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/bin"
days=365
work="$root/build/overview_year"
day=""
usage="usage: bench/overview_year.sh [--days N] [--bin DIR] [--work DIR] [--day FILE.dat]"
while [ $# -gt 0 ]; do
  case "$1" in
    --days) days=$2; shift 2 ;;
    --bin) bin=$(realpath "$2"); shift 2 ;;
    --work) work=$(realpath -m "$2"); shift 2 ;;
    --day) day=$(realpath "$2"); shift 2 ;;
    -h | --help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
case "$days" in '' | *[!0-9]*) echo "$usage" >&2; exit 2 ;; esac
export TZ=UTC
mkdir -p "$work"

if [ -z "$day" ]; then
  day="$work/realistic/out/brk1_2012_03/brk1_2012_03_07_TolmoT.dat"
  if [ ! -f "$day" ]; then
    rm -rf "$work/realistic"
    mkdir -p "$work/realistic/engine"
    "$(dirname "$bin")/bench/make_realistic_day" "$work/realistic/archive" >/dev/null
    sed "s#<BaseFunc20>1</BaseFunc20>#<BaseFunc20>1</BaseFunc20><Recovery>0</Recovery>#" \
      "$root/config/settings.xml" >"$work/realistic/engine/settings.xml"
    (cd "$work/realistic/engine" &&
      "$bin/replay_batch" "$work/realistic/archive" "$work/realistic/out" >replay_batch.log)
  fi
fi
report="${day%.dat}.tol"
head_date=$(head -c 10 "$day")  # DD.MM.YYYY
report_date="${head_date:6:4}.${head_date:3:2}.${head_date:0:2}"

year="$work/year_$days"
if [ ! -f "$year/complete" ]; then
  rm -rf "$year"
  mkdir -p "$year"
  for ((i = 0; i < days; i++)); do
    ymd=$(date -u -d "2012-03-07 +$i day" +%Y_%m_%d)
    month="$year/brk1_${ymd:0:7}"
    stem="$month/brk1_${ymd}_TolmoT"
    mkdir -p "$month"
    { printf '%s' "${ymd:8:2}.${ymd:5:2}.${ymd:0:4}"; tail -c +11 "$day"; } >"$stem.dat"
    if [ -f "$report" ]; then
      sed "s/$report_date/${ymd//_/.}/g" "$report" >"$stem.tol"
    fi
  done
  touch "$year/complete"
fi

echo "overview_year: $days days of $(du -sh "$year" | cut -f1) in $year"
start=$(date +%s%N)
"$bin/dayfile_reader" --summary "$day" >/dev/null
end=$(date +%s%N)
echo "overview_year: one day file through dayfile_reader --summary: $(((end - start) / 1000000)) ms"
export MPLCONFIGDIR="$work/matplotlib"
if ! /usr/bin/time -o "$work/overview.time" \
  -f "overview_year: fatigue_overview.py: %e s wall, %U s user, %S s system, %M KB peak" \
  /usr/bin/python3 "$root/scripts/fatigue_overview.py" --reader "$bin/dayfile_reader" "$year" \
  >"$work/overview.log" 2>&1; then
  cat "$work/overview.log" >&2
  exit 1
fi
cat "$work/overview.time"
