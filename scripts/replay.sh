#!/usr/bin/env bash
# Replays a recorded archive through the engine. Starts the output receiver, the engine (in a
# working folder holding the chosen settings.xml), the input provider and the emulation
# controller; the controller ends them all once the provider has sent the whole archive and
# the engine has taken it. Then says where the day files are.
#
#   scripts/replay.sh [--settings FILE] [--bin DIR] [--engine PROGRAM] [--batch] ARCHIVE
#                     OUTPUT_FOLDER
#
# --batch replays the archive in one process, without the queues (replay_batch): the same day
# files, for re-analysing archives, a little faster and with nothing to start or stop; its log
# is OUTPUT_FOLDER/replay/replay_batch.log.
#
# ARCHIVE is a folder of archive files (names beginning "brk1" and ending in the date,
# YYYY_MM_DD) or a single archive file. The day files go to OUTPUT_FOLDER/brk1_YYYY_MM/; the
# programs' logs and the engine's working folder to OUTPUT_FOLDER/replay/. Defaults: the
# programs of build/bin/ and config/settings.xml. Ctrl-C ends the replay early; the engine still
# writes the running day.
#
# One replay at a time: the queues have fixed names. The lock is per user (and per IPC
# namespace, where the queue names live). Under it the script removes queues an earlier replay
# left behind before it starts, and its own when it ends. When one of the four programs ends
# before the normal end, the script ends the others, names that program and its status, and
# exits with 1. The lock, the settings copy and the logs are made as new files: a symbolic link
# in their place is replaced, never written through.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/command_line.sh"
answer_common_options replay.sh "usage: scripts/replay.sh [--settings FILE] [--bin DIR] [--engine PROGRAM] [--batch] ARCHIVE OUTPUT_FOLDER
Replays a recorded archive (a folder of archive files or one file) through the engine and
writes the day files into OUTPUT_FOLDER/brk1_YYYY_MM/, the logs into OUTPUT_FOLDER/replay/.
  --settings FILE  the engine's settings (default config/settings.xml)
  --bin DIR        the programs (default build/bin)
  --engine PROGRAM the engine program (default DIR/engine)
  --batch          in one process, without the queues (replay_batch)" 1 "$@"
bin="$root/build/bin"
settings="$root/config/settings.xml"
engine=""
batch=0

usage() {
  echo "usage: $0 [--settings FILE] [--bin DIR] [--engine PROGRAM] [--batch] ARCHIVE" \
    "OUTPUT_FOLDER" >&2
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
    --batch) batch=1; shift ;;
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
if [ "$batch" = 1 ]; then
  programs=("$bin/replay_batch")
else
  programs=("$engine" "$bin/input_provider" "$bin/emulation_control" "$bin/output_receiver")
fi
for program in "${programs[@]}"; do
  [ -x "$program" ] || fail "$program is missing: build the project first (cmake --build build)"
done
[ -f "$settings" ] || fail "no settings file at $settings"

# --- Files that are never written through a symbolic link -------------------------------------

# Says that the symbolic link at $1 is about to be replaced.
note_link() {
  if [ -L "$1" ]; then
    echo "replay: replacing the symbolic link $1 by a new file;" \
      "the file it points to is left as it was"
  fi
}

# Opens descriptor $1 for writing on a new, empty file $2. Whatever is there (an old file, a
# symbolic link) is removed, and the file is created exclusively (O_EXCL), so that nothing put in
# its place meanwhile is followed or truncated.
open_new_file() {
  local fd=$1 path=$2
  note_link "$path"
  rm -f -- "$path" 2>/dev/null || fail "cannot replace $path"
  set -C
  if ! { eval "exec $fd>\"\$path\""; } 2>/dev/null; then
    set +C
    fail "cannot create $path as a new file"
  fi
  set +C
}

# --- The lock ----------------------------------------------------------------------------------

lock_folder=${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}
ipc_namespace=$(readlink /proc/self/ns/ipc 2>/dev/null | tr -cd '0-9') || ipc_namespace=""
lock="$lock_folder/tolmo_replay.$(id -u)${ipc_namespace:+.$ipc_namespace}.lock"

# Holds the lock on descriptor 9 (the programs inherit it, so it is held while any of them runs).
# The lock file is kept between replays; a missing one is made as a private temporary file and
# linked into place, which fails instead of following anything found there. It is only ever
# opened for reading.
take_lock() {
  command -v flock >/dev/null || return 0
  if [ -L "$lock" ]; then
    note_link "$lock"
    rm -f -- "$lock" 2>/dev/null || fail "cannot remove the symbolic link $lock"
  fi
  if [ ! -e "$lock" ]; then
    local fresh
    fresh=$(mktemp -- "$lock.XXXXXX") || fail "cannot create the lock $lock"
    ln -T -- "$fresh" "$lock" 2>/dev/null || true  # made meanwhile by another replay of ours
    rm -f -- "$fresh"
  fi
  if [ -L "$lock" ] || [ ! -f "$lock" ]; then
    fail "the lock $lock is not a regular file; remove it"
  fi
  [ -O "$lock" ] || fail "the lock $lock belongs to another user; remove it"
  exec 9<"$lock"
  flock -n 9 || fail "another replay by $(id -un) is running here (it holds $lock)"
}

# --- The queues --------------------------------------------------------------------------------

# The engine's queue names (engine/runtime/tolmo_records.h).
queues=(/vornakel_input_mq_t /vornakel_output_mq_t)

# Removes the queue names, one line per queue that was there: "removed NAME" or
# "failed NAME: REASON". python3 calls mq_unlink(3), which always names the queues of this
# process's IPC namespace; without python3 the entries of an mqueue file system mounted at
# /dev/mqueue are removed. Without either it prints "unable".
unlink_queues() {
  if command -v python3 >/dev/null && python3 -c 'import ctypes' 2>/dev/null; then
    python3 - "${queues[@]}" <<'EOF'
import ctypes, ctypes.util, errno, os, sys
try:
    unlink = ctypes.CDLL(None, use_errno=True).mq_unlink
except AttributeError:  # older C libraries keep it in librt
    unlink = ctypes.CDLL(ctypes.util.find_library("rt"), use_errno=True).mq_unlink
unlink.argtypes = [ctypes.c_char_p]
for name in sys.argv[1:]:
    if unlink(name.encode()) == 0:
        print("removed", name)
    elif ctypes.get_errno() != errno.ENOENT:
        print("failed %s: %s" % (name, os.strerror(ctypes.get_errno())))
EOF
  elif awk '$2 == "/dev/mqueue" && $3 == "mqueue" { found = 1 } END { exit !found }' \
    /proc/self/mounts 2>/dev/null; then
    # Right only when that mount belongs to this IPC namespace.
    local name reason
    for name in "${queues[@]}"; do
      [ -e "/dev/mqueue$name" ] || continue
      if reason=$(rm -f -- "/dev/mqueue$name" 2>&1); then
        echo "removed $name"
      else
        echo "failed $name: ${reason##*: }"
      fi
    done
  else
    echo "unable"
  fi
}

# Queues left by an earlier replay would feed its records into this one, or belong to another
# user and shut this replay out: they go before anything starts.
remove_stale_queues() {
  local word name rest
  while read -r word name rest; do
    case "$word" in
      removed) echo "replay: removed the queue $name left by an earlier replay" ;;
      failed)
        fail "cannot remove the queue ${name%:} left by an earlier replay ($rest); it belongs to" \
          "another user, whose replay may still be running: that user or root can remove it"
        ;;
      unable)
        echo "replay: cannot look for queues left by an earlier replay (no /dev/mqueue, no" \
          "python3); records still queued there would reach the engine"
        ;;
    esac
  done < <(unlink_queues)
}

# Lists the day files the replay wrote.
list_day_files() {
  echo
  echo "replay: logs and the engine's working folder are in $work"
  mapfile -t day_files < <(find "$out" -path "$work" -prune -o -type f -name 'brk1_*' -print | sort)
  if [ ${#day_files[@]} -gt 0 ]; then
    echo "replay: day files are in $out:"
    printf '  %s\n' "${day_files[@]}"
  else
    echo "replay: the engine wrote no day files into $out"
  fi
}

# Copies the chosen settings into the working folder as a new file.
copy_settings() {
  exec 5<"$settings"
  open_new_file 6 "$work/settings.xml"
  cat <&5 >&6
  exec 5<&- 6>&-
}

work="$out/replay"
if [ "$batch" = 1 ]; then
  mkdir -p "$work"
  copy_settings
  echo "replay: archive $archive, in one process"
  open_new_file 7 "$work/replay_batch.log"
  set +e
  (cd "$work" && TZ=UTC exec "$bin/replay_batch" "$archive" "$out") >&7 2>&1
  batch_status=$?
  set -e
  exec 7>&-
  tail -n 1 "$work/replay_batch.log"
  list_day_files
  [ "$batch_status" -eq 0 ] ||
    fail "the batch replay ended with status $batch_status, see $work/replay_batch.log"
  exit 0
fi

take_lock
remove_stale_queues

mkdir -p "$work"
copy_settings
private=$(mktemp -d -- "$work/.replay.XXXXXX")
gate="$private/provider_gate"
status_pipe="$private/controller_output"
mkfifo "$gate" "$status_pipe"

# Archive times count no time-zone offset; read in UTC, the engine's days are the archive's.
export TZ=UTC

# --- The programs ------------------------------------------------------------------------------

declare -A label logfile status
started=()  # the controller first, so that it is the first to be ended
copy=""
interrupted=0

# True when the program $1 has ended; its exit status (128 + N for signal N) is then in status.
has_ended() {
  [ -z "${status[$1]:-}" ] || return 0
  ! kill -0 "$1" 2>/dev/null || return 1
  local code=0
  wait "$1" || code=$?
  status[$1]=$code
}

describe_status() {
  local code=${status[$1]} signal
  if [ "$code" -gt 128 ] && signal=$(kill -l "$((code - 128))" 2>/dev/null); then
    echo "status $code (killed by SIG$signal)"
  else
    echo "status $code"
  fi
}

# Waits until the program $1, which has ended or been sent SIGKILL, is gone.
reap() {
  until has_ended "$1"; do sleep 0.05; done
}

all_ended() {
  local pid
  for pid in "$@"; do has_ended "$pid" || return 1; done
}

# Ends every program still running: SIGTERM, ten seconds of grace (the engine writes the
# running day), then SIGKILL.
end_programs() {
  local pid
  for pid in "${started[@]}"; do
    has_ended "$pid" || kill -TERM "$pid" 2>/dev/null || true
  done
  for _ in $(seq 100); do
    all_ended "${started[@]}" && break
    sleep 0.1
  done
  for pid in "${started[@]}"; do
    has_ended "$pid" && continue
    echo "replay: ${label[$pid]} does not end, killing it" >&2
    kill -KILL "$pid" 2>/dev/null || true
    reap "$pid"
  done
}

# The copy of the controller's lines ends once the controller has closed its end of the pipe.
end_copy() {
  [ -n "$copy" ] || return 0
  for _ in $(seq 30); do
    kill -0 "$copy" 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM "$copy" 2>/dev/null || true
  wait "$copy" 2>/dev/null || true
  copy=""
}

finish() {
  end_programs
  end_copy
  # The engine keeps both queue names when it is ended, and the receiver its own.
  unlink_queues >/dev/null 2>&1 || true
  rm -rf -- "$private"
}
trap finish EXIT
# Until the controller runs, Ctrl-C reaches only the engine, which then ends the start-up.
trap '' INT
trap 'fail "stopped while starting"' TERM

echo "replay: archive $archive"
echo "replay: day files go to $out, logs to $work"

open_new_file 6 "$work/output_receiver.log"
"$bin/output_receiver" >&6 2>&1 &
receiver=$!
open_new_file 6 "$work/engine.log"
(cd "$work" && exec "$engine" "$out") >&6 2>&1 &
engine_pid=$!
# The provider is held until the engine and the controller hold the input queue: a provider
# that ends first removes the queue name, and a late party would open a new, empty queue.
open_new_file 6 "$work/input_provider.log"
{ read -r _ <"$gate" && exec "$bin/input_provider" "$archive"; } >&6 2>&1 &
provider=$!
exec 6>&-
started=("$engine_pid" "$provider" "$receiver")
label[$engine_pid]="the engine"
label[$provider]="the input provider"
label[$receiver]="the output receiver"
logfile[$engine_pid]="$work/engine.log"
logfile[$provider]="$work/input_provider.log"
logfile[$receiver]="$work/output_receiver.log"

for _ in $(seq 300); do
  grep -q "Output_provider: mq_open success" "$work/engine.log" && break
  has_ended "$engine_pid" && fail "the engine did not start, see $work/engine.log"
  if has_ended "$receiver"; then
    fail "the output receiver ended before the replay started ($(describe_status "$receiver"))," \
      "see $work/output_receiver.log"
  fi
  sleep 0.1
done
grep -q "Output_provider: mq_open success" "$work/engine.log" ||
  fail "the engine did not open its queues, see $work/engine.log"

control_log="$work/emulation_control.log"
open_new_file 7 "$control_log"
"$bin/emulation_control" "$engine_pid" engine "$provider" input_provider \
  "$receiver" output_receiver >"$status_pipe" 2>&1 &
controller=$!
started=("$controller" "${started[@]}")
label[$controller]="the emulation controller"
logfile[$controller]=$control_log
exec 3<"$status_pipe"
# The controller's first empty line follows the opening of its own input-queue descriptor.
ready=0
while IFS= read -r line <&3; do
  printf '%s\n' "$line"
  printf '%s\n' "$line" >&7
  if [ -z "$line" ]; then
    ready=1
    break
  fi
done
[ "$ready" -eq 1 ] || fail "the emulation controller did not start, see $control_log"
trap 'interrupted=1; kill -INT "$controller" 2>/dev/null || true' INT TERM
# From here on Ctrl-C also ends whatever command the script is running (a sleep, a grep): that
# is no failure of the replay, so the rest of the script checks what it needs by itself.
set +e
# Opened for reading and writing, the gate never blocks, even if the provider is already gone.
exec 4<>"$gate"
echo go >&4
exec 4>&-

# The status line is redrawn in place; the copy ignores Ctrl-C so that the controller's last
# lines still have a reader.
(trap '' INT && exec tee -a /dev/fd/7) <&3 &
copy=$!
exec 3<&- 7>&-

# --- Watching the replay -----------------------------------------------------------------------
#
# The normal end: the provider has sent the whole archive and ends with 0; the controller sees
# it ("proccess PID has exited"), waits until the engine has taken the queued records, ends the
# engine and the receiver, and ends itself with 0. The controller ends programs only after it
# has named the one it saw end, so a program that ended while the controller had named none
# ended on its own.

# The pid the controller named as ended, or nothing.
named_by_controller() {
  sed -n 's/^proccess \([0-9][0-9]*\) has exited$/\1/p' "$control_log" | head -n 1
}

# Sets died to the program that ended before the normal end, or leaves it empty; returns at the
# end of the replay or on an interrupt.
died=""
watch_replay() {
  local named pid ended
  while [ "$interrupted" -eq 0 ]; do
    named=$(named_by_controller)
    if [ -z "$named" ]; then
      ended=""
      for pid in "$engine_pid" "$provider" "$receiver" "$controller"; do
        has_ended "$pid" || continue
        [ "$pid" = "$provider" ] && [ "${status[$pid]}" -eq 0 ] && continue  # the normal end
        ended=${ended:-$pid}
      done
      if [ -z "$ended" ]; then
        sleep 0.1
        continue
      fi
      # Whatever the controller printed before it ended anything has reached its log by now.
      sleep 0.3
      has_ended "$controller" && end_copy
      named=$(named_by_controller)
      if [ -z "$named" ]; then
        if grep -q "^interrupt received" "$control_log"; then
          interrupted=1  # the controller was interrupted directly, and ends the others
        else
          died=$ended
        fi
        return 0
      fi
    fi
    reap "$named"
    if [ "$named" != "$provider" ] || [ "${status[$provider]}" -ne 0 ]; then
      died=$named
      return 0
    fi
    # The normal end: the controller ends the others, then itself.
    until has_ended "$controller" || [ "$interrupted" -ne 0 ]; do sleep 0.1; done
    if has_ended "$controller" && [ "${status[$controller]}" -ne 0 ]; then
      died=$controller
    fi
    return 0
  done
}
watch_replay 2>/dev/null  # without the shell's own notes on ended programs

if [ -n "$died" ]; then
  kill -TERM "$controller" 2>/dev/null || true
  end_copy
  echo
  echo "replay: ${label[$died]} ended before the end of the replay; ending the other programs"
elif [ "$interrupted" -ne 0 ]; then
  # The controller ends the others, giving each ten seconds after SIGTERM.
  for _ in $(seq 150); do
    has_ended "$controller" && break
    sleep 0.1
  done
fi
end_programs
end_copy

list_day_files

[ "$interrupted" -eq 0 ] || fail "interrupted before the end of the archive"
if [ -n "$died" ]; then
  fail "${label[$died]} ended before the end of the replay, $(describe_status "$died")," \
    "see ${logfile[$died]}"
fi
grep -q "^interrupt received" "$work/engine.log" ||
  fail "the engine ended on its own ($(describe_status "$engine_pid")), see $work/engine.log"
if grep -q "the input queue still holds" "$control_log"; then
  fail "the engine did not take the whole archive, see $control_log"
fi
