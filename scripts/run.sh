#!/usr/bin/env bash
# The main job, the demo as a new user meets it: installs what is missing, builds the engine
# and its companions, writes the sample archive (two hours across a midnight, one record per
# second) if it is not there yet, replays it through the engine into an output folder
# (default ./out), and for every day replayed writes the day data as CSV and draws the charts.
# It ends by printing where the reports, data files, CSV files and index pages are, and the
# overview of fatigue usage across the days.
#
#   scripts/run.sh [OUTPUT_FOLDER]
#
# To replay another archive: scripts/replay.sh ARCHIVE OUTPUT_FOLDER (see its header).
set -euo pipefail
. "$(dirname "$0")/command_line.sh"
answer_common_options run.sh "usage: scripts/run.sh [OUTPUT_FOLDER]
The demo: installs what is missing, builds the programs, writes a sample archive (two hours
across a midnight), replays it through the engine into OUTPUT_FOLDER (default ./out), writes
each day's data as CSV, draws its charts and prints where everything is." 0 "$@"
cd "$(dirname "$0")/.."

./scripts/bootstrap.sh
# The programs only: the tests need packages of their own (scripts/test.sh installs them).
cmake -S . -B build -DTOLMO_TESTS=OFF -DTOLMO_BENCHMARKS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target engine input_provider emulation_control \
  output_receiver make_sample_archive dayfile_reader

sample=build/sample_archive
if [ ! -d "$sample" ]; then
  rm -rf "$sample.partial"
  build/bin/make_sample_archive "$sample.partial"
  rm -rf "$sample"
  mv "$sample.partial" "$sample"
fi
out=$(realpath -m "${1:-out}")
./scripts/replay.sh "$sample" "$out"

echo
echo "run: what the replay produced, day by day:"
build/bin/dayfile_reader --tasks > "$out/tasks.csv"
# The days and their files as the reader lists them: "DATE ROLE PATH", a report before its data.
day='' report=''
build/bin/dayfile_reader --list "$out" | while read -r date role path; do
  if [ "$date" != "$day" ]; then day=$date report=''; fi
  case $role in
    report) report="$out/$path" ;;
    data)
      data="$out/$path"
      csv="${data%.*}.csv"
      build/bin/dayfile_reader --csv "$data" > "$csv"
      index=$(/usr/bin/python3 scripts/day_charts.py "$data" </dev/null \
        | sed -n 's/^day_charts: index page: //p')
      echo "  day report:  ${report:-none}"
      echo "  day data:    $data"
      echo "  as CSV:      $csv (the tasks: $out/tasks.csv)"
      echo "  charts:      $index"
      ;;
  esac
done
overview=$(/usr/bin/python3 scripts/fatigue_overview.py "$out" \
  | sed -n 's/^fatigue_overview: index page: //p')
echo "  across the days: $overview"
