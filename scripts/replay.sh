#!/usr/bin/env bash
# Replays a recorded archive through the engine. Starts the output receiver, the engine (in a
# working folder holding the chosen settings.xml), the input provider and the emulation
# controller; the controller ends them all once the provider has sent the whole archive and
# the engine has taken it. Then says where the day files are.
#
#   scripts/replay.sh [--settings FILE] [--bin DIR] [--engine PROGRAM] ARCHIVE OUTPUT_FOLDER
#
# ARCHIVE is a folder of archive files (names beginning "brk1" and ending in the date,
# YYYY_MM_DD) or a single archive file. The day files go to OUTPUT_FOLDER/brk1_YYYY_MM/; the
# programs' logs and the engine's working folder to OUTPUT_FOLDER/replay/. Defaults: the
# programs of build/bin/ and config/settings.xml. Ctrl-C ends the replay early; the engine still
# writes the running day. One replay at a time: the queues have fixed names.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/bin"
settings="$root/config/settings.xml"
engine=""

usage() {
  echo "usage: $0 [--settings FILE] [--bin DIR] [--engine PROGRAM] ARCHIVE OUTPUT_FOLDER" >&2
  exit 2
}

fail() {
  echo "replay: $*" >&2
  exit 1
}

while [ $# -gt 0 ]; do
  case "$1" in
    --settings | --bin | --engine)
      [ $# -ge 2 ] || usage
      case "$1" in
        --settings) settings=$2 ;;
        --bin) bin=$2 ;;
        --engine) engine=$2 ;;
      esac
      shift 2
      ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || usage
[ -e "$1" ] || fail "no archive at $1"
archive=$(realpath -- "$1")
out=$(realpath -m -- "$2")
bin=$(realpath -m -- "$bin")
engine=$(realpath -m -- "${engine:-$bin/engine}")
for program in "$engine" "$bin/input_provider" "$bin/emulation_control" "$bin/output_receiver"; do
  [ -x "$program" ] || fail "$program is missing: build the project first (cmake --build build)"
done
[ -f "$settings" ] || fail "no settings file at $settings"

if command -v flock >/dev/null; then
  exec 9>"${TMPDIR:-/tmp}/tolmo_replay.lock"
  flock -n 9 || fail "another replay is running on this machine"
fi

work="$out/replay"
mkdir -p "$work"
cp -- "$settings" "$work/settings.xml"
gate="$work/.provider_gate"
status_pipe="$work/.controller_output"
rm -f "$gate" "$status_pipe"
mkfifo "$gate" "$status_pipe"

# Archive times count no time-zone offset; read in UTC, the engine's days are the archive's.
export TZ=UTC

started=()
interrupted=0
stop_started() {
  for pid in "${started[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
}
trap 'stop_started; rm -f "$gate" "$status_pipe"' EXIT
# Until the controller runs, Ctrl-C reaches only the engine, which then ends the start-up.
trap '' INT
trap 'fail "stopped while starting"' TERM

echo "replay: archive $archive"
echo "replay: day files go to $out, logs to $work"

"$bin/output_receiver" >"$work/output_receiver.log" 2>&1 &
receiver=$!
started+=("$receiver")
(cd "$work" && exec "$engine" "$out") >"$work/engine.log" 2>&1 &
engine_pid=$!
started+=("$engine_pid")
# The provider is held until the engine and the controller hold the input queue: a provider
# that ends first removes the queue name, and a late party would open a new, empty queue.
{ read -r _ <"$gate" && exec "$bin/input_provider" "$archive"; } >"$work/input_provider.log" 2>&1 &
provider=$!
started+=("$provider")

for _ in $(seq 300); do
  grep -q "Output_provider: mq_open success" "$work/engine.log" && break
  kill -0 "$engine_pid" 2>/dev/null || fail "the engine did not start, see $work/engine.log"
  sleep 0.1
done
grep -q "Output_provider: mq_open success" "$work/engine.log" ||
  fail "the engine did not open its queues, see $work/engine.log"

"$bin/emulation_control" "$engine_pid" engine "$provider" input_provider \
  "$receiver" output_receiver >"$status_pipe" 2>&1 &
controller=$!
exec 3<"$status_pipe"
# The controller's first empty line follows the opening of its own input-queue descriptor.
ready=0
while IFS= read -r line <&3; do
  printf '%s\n' "$line" | tee -a "$work/emulation_control.log"
  if [ -z "$line" ]; then
    ready=1
    break
  fi
done
[ "$ready" -eq 1 ] || fail "the emulation controller did not start, see $work/emulation_control.log"
trap 'interrupted=1; kill -INT "$controller" 2>/dev/null || true' INT TERM
# Opened for reading and writing, the gate never blocks, even if the provider is already gone.
exec 4<>"$gate"
echo go >&4
exec 4>&-

# The status line is redrawn in place; the copy ignores Ctrl-C so that the controller's last
# lines still have a reader.
(trap '' INT && exec tee -a "$work/emulation_control.log") <&3 &
copy=$!
exec 3<&-
controller_status=0
while :; do
  set +e
  wait "$controller"
  controller_status=$?
  set -e
  kill -0 "$controller" 2>/dev/null || break
done
wait "$copy" || true

set +e
wait "$provider"
provider_status=$?
wait "$engine_pid"
engine_status=$?
wait "$receiver"
set -e
started=()

echo
echo "replay: logs and the engine's working folder are in $work"
mapfile -t day_files < <(find "$out" -path "$work" -prune -o -type f -name 'brk1_*' -print | sort)
if [ ${#day_files[@]} -gt 0 ]; then
  echo "replay: day files are in $out:"
  printf '  %s\n' "${day_files[@]}"
else
  echo "replay: the engine wrote no day files into $out"
fi

[ "$interrupted" -eq 0 ] || fail "interrupted before the end of the archive"
[ "$controller_status" -eq 0 ] || fail "the emulation controller ended with status $controller_status"
[ "$provider_status" -eq 0 ] ||
  fail "the input provider ended with status $provider_status, see $work/input_provider.log"
grep -q "^interrupt received" "$work/engine.log" ||
  fail "the engine ended on its own (status $engine_status), see $work/engine.log"
if grep -q "the input queue still holds" "$work/emulation_control.log"; then
  fail "the engine did not take the whole archive, see $work/emulation_control.log"
fi
