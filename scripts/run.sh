#!/usr/bin/env bash
# The main job: builds the engine and the replay programs, writes the sample archive (two hours
# across a midnight, one record per second) if it is not there yet, and replays it through the
# engine into an output folder (default ./out), printing where the day files are.
#
#   scripts/run.sh [OUTPUT_FOLDER]
#
# To replay another archive: scripts/replay.sh ARCHIVE OUTPUT_FOLDER (see its header).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/bootstrap.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target engine input_provider emulation_control \
  output_receiver make_sample_archive

sample=build/sample_archive
if [ ! -f "$sample/brk1_2012_03_08" ]; then
  rm -rf "$sample.partial"
  build/bin/make_sample_archive "$sample.partial"
  rm -rf "$sample"
  mv "$sample.partial" "$sample"
fi
exec ./scripts/replay.sh "$sample" "${1:-out}"
