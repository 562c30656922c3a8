#!/usr/bin/env bash
# Installs the Debian packages the project needs, when they are missing: those the programs and
# the demo need, and with --tests those the tests need too. Needs root (apt-get); on a machine
# that already has every package it changes nothing.
#
#   scripts/bootstrap.sh [--tests]
set -euo pipefail
. "$(dirname "$0")/command_line.sh"
usage="usage: scripts/bootstrap.sh [--tests]
Installs the Debian packages the programs and the demo need, when they are missing (as root).
  --tests    also those the tests need (GoogleTest, Google Benchmark, Clang, Chromium,
             the Debian package tools, systemd's unit check)"
answer_common_options bootstrap.sh "$usage" 1 "$@"

packages=(
  cmake g++ make          # compiler and build
  libc6-dev               # POSIX message queues and the real-time library
  libboost-dev            # Boost.PropertyTree (settings.xml)
  python3-matplotlib fonts-dejavu-core  # day charts (scripts/day_charts.py), Cyrillic titles
  help2man                # the commands' manual pages, made by the build for the installation
)
test_packages=(
  libgtest-dev libgmock-dev  # GoogleTest
  libbenchmark-dev        # Google Benchmark
  clang libclang-rt-dev   # the sanitizer build, and libFuzzer for the fuzz targets
  chromium                # opens the day charts' index page in a test
  dpkg-dev                # dpkg-shlibdeps: the Debian package built by the installed-tree test
  lintian                 # checks that package as Debian's own packages are checked
  systemd                 # systemd-analyze: checks the service unit
)
for argument in "$@"; do
  case "$argument" in
    --tests) packages+=("${test_packages[@]}") ;;
    *) { echo "bootstrap.sh: unknown argument $argument"; print_help "$usage"; } >&2; exit 2 ;;
  esac
done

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
