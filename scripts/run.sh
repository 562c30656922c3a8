#!/usr/bin/env bash
# Builds the engine and starts it in the foreground on one output folder (default: ./out).
# The engine then waits for 640-byte input records on the POSIX message queue
# "/vornakel_input_mq_t" and sends one 304-byte result record per cycle to
# "/vornakel_output_mq_t"; Ctrl-C writes the day's files and ends it.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/bootstrap.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target engine

out=$(realpath -m "${1:-out}")
mkdir -p "$out"
echo "engine: day files go to $out"
echo "engine: waiting for records on /vornakel_input_mq_t; results go to /vornakel_output_mq_t"
echo "engine: press Ctrl-C to write the day's files and stop"
cd config   # the engine reads settings.xml from its working directory
exec ../build/bin/engine "$out"
