#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, when they are missing.
# Needs root (apt-get); on a machine that already has every package it changes nothing.
set -euo pipefail
. "$(dirname "$0")/command_line.sh"
answer_common_options bootstrap.sh "usage: scripts/bootstrap.sh
Installs the Debian packages the project builds and tests with, when they are missing (as
root)." 0 "$@"

packages=(
  cmake g++ make          # compiler and build
  libc6-dev               # POSIX message queues and the real-time library
  libboost-dev            # Boost.PropertyTree (settings.xml)
  libgtest-dev libgmock-dev  # GoogleTest
  libbenchmark-dev        # Google Benchmark
  clang libclang-rt-dev   # libFuzzer for the day-file reader's fuzz target (-DTOLMO_FUZZ=ON)
  python3-matplotlib fonts-dejavu-core  # day charts (scripts/day_charts.py), Cyrillic titles
  chromium                # opens the day charts' index page in a test
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "bootstrap: missing Debian packages: ${missing[*]}" >&2
  echo "bootstrap: run this script as root, or install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
