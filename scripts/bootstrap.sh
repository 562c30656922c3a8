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
             the Debian package tools, systemd's unit check, promtool)"
answer_common_options bootstrap.sh "$usage" 1 "$@"

packages=(
  cmake g++ make          # compiler and build
  libc6-dev               # POSIX message queues and the real-time library
  libboost-dev            # Boost.PropertyTree (settings.xml)
  libsystemd-dev pkgconf  # sd_notify: the engine tells systemd how it is (found by pkg-config)
  python3-matplotlib fonts-dejavu-core  # day charts (scripts/day_charts.py), Cyrillic titles
  help2man                # the commands' manual pages, made by the build for the installation
  libcpp-httplib-dev      # the live page's HTTP server (cpp-httplib, found through pkg-config)
  tzdata                  # the zone database: dayfile_reader --tz takes zone names
)
test_packages=(
  libgtest-dev libgmock-dev  # GoogleTest
  libbenchmark-dev        # Google Benchmark
  clang libclang-rt-dev   # the sanitizer build, and libFuzzer for the fuzz targets
  chromium                # opens the day charts' index page in a test
  dpkg-dev                # dpkg-shlibdeps: the Debian package built by the installed-tree test
  lintian                 # checks that package as Debian's own packages are checked
  systemd                 # systemd-analyze: checks the service unit
  prometheus              # promtool: checks the engine's metrics file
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

# apt-get fails at once, with status 100, while another package installation holds the package
# manager's lock: dpkg's lock for install, apt's lists lock for update (apt's own
# DPkg::Lock::Timeout waits for the first only). On a fresh machine an automatic update often
# holds them for a few minutes, so a failure that names a held lock is tried again every few
# seconds, up to TOLMO_APT_LOCK_WAIT_SECONDS (default 300); any other failure ends the script at
# once with apt-get's status. apt-get runs in the C locale so that its message can be told.
lock_wait=${TOLMO_APT_LOCK_WAIT_SECONDS:-300}
lock_pause=2
case "$lock_wait" in
  '' | *[!0-9]*)
    echo "bootstrap: TOLMO_APT_LOCK_WAIT_SECONDS must be a whole number of seconds, not '$lock_wait'" >&2
    exit 2 ;;
esac

duration_text() {  # seconds: "5 minutes", "1 minute", "90 seconds"
  local unit=second count=$1
  if [ "$count" -ge 60 ] && [ $((count % 60)) -eq 0 ]; then
    unit=minute count=$((count / 60))
  fi
  [ "$count" -eq 1 ] && echo "1 $unit" || echo "$count ${unit}s"
}

apt_get_waiting_for_lock() {  # apt-get arguments
  local errors status said=0 deadline=$((SECONDS + lock_wait))
  errors=$(mktemp)
  while :; do
    status=0
    LC_ALL=C apt-get "$@" 2>"$errors" || status=$?
    if [ "$status" -eq 0 ] || ! grep -q '^E: Could not get lock ' "$errors"; then
      cat "$errors" >&2
      rm -f "$errors"
      return "$status"
    fi
    if [ "$said" -eq 0 ]; then
      echo "bootstrap: another package installation is running; waiting up to $(duration_text "$lock_wait") for it to finish"
      said=1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      echo "bootstrap: another package installation still holds the package manager's lock after $(duration_text "$lock_wait"); run this script again once it has finished" >&2
      return 1
    fi
    sleep $((deadline - SECONDS < lock_pause ? deadline - SECONDS : lock_pause))
  done
}

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt_get_waiting_for_lock update -qq
apt_get_waiting_for_lock install -y -qq --no-install-recommends "${missing[@]}"
