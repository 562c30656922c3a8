#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test twice: as built with GCC, and
# again built with Clang under AddressSanitizer and UndefinedBehaviorSanitizer. Both builds
# treat warnings as errors, so the code stays clean for both compilers.
set -euo pipefail
. "$(dirname "$0")/command_line.sh"
answer_common_options test.sh "usage: scripts/test.sh
Installs what is missing, builds everything and runs every test, with GCC and again with Clang
under AddressSanitizer and UndefinedBehaviorSanitizer." 0 "$@"
cd "$(dirname "$0")/.."

./scripts/bootstrap.sh --tests
jobs=$(nproc)

echo "== build and test"
cmake -S . -B build -DTOLMO_WERROR=ON -DTOLMO_BENCHMARKS=ON -DTOLMO_TESTS=ON
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

echo "== build with Clang and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTOLMO_WERROR=ON -DTOLMO_SANITIZE=ON -DTOLMO_TESTS=ON \
  -DCMAKE_CXX_COMPILER=clang++
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize -j "$jobs" --output-on-failure
