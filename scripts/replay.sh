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
# exits with 1. When the provider went through the whole archive but lost part of it (a file
# it could not read, or one whose lines gave no record: its status 2), the replay ends
# normally, with everything else in the day files, and the script then says so and exits
# with 1; the same for a batch replay. The lock, the settings copy and the logs are made as new
# files: a symbolic link in their place is replaced, never written through. An output folder that
# another engine is writing into is left alone: the script says so and exits with 1, before it
# starts or writes anything.
#
# While it runs, the script shows how far the replay is: the archive time reached, the share of
# the archive read, the records and records per second, the time left and which programs run.
# On a terminal one line is redrawn in place; otherwise (a log, a pipe) a plain line comes every
# five seconds. It ends with one line of records, days written and wall time, or after Ctrl-C
# with how far it got.
set -euo pipefail

root=$(cd "$(dirname "$(realpath -- "$0")")/.." && pwd)
. "$root/scripts/command_line.sh"
answer_common_options replay.sh "usage: scripts/replay.sh [--settings FILE] [--bin DIR] [--engine PROGRAM] [--batch] ARCHIVE OUTPUT_FOLDER
Replays a recorded archive (a folder of archive files or one file) through the engine and
writes the day files into OUTPUT_FOLDER/brk1_YYYY_MM/, the logs into OUTPUT_FOLDER/replay/.
  --settings FILE   the engine's settings (default config/settings.xml)
  --bin DIR         the programs (default build/bin)
  --engine PROGRAM  the engine program (default DIR/engine)
  --batch           in one process, without the queues (replay_batch)" 1 "$@"
bin="$root/build/bin"
# Installed, the file programs_folder beside the script names the programs' folder.
if [ -f "$root/scripts/programs_folder" ]; then
  bin=$(cd "$root/scripts" && realpath -m -- "$(cat programs_folder)")
fi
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

# --- The output folder -------------------------------------------------------------------------

# Every engine (and batch replay) holds a lock on this file in each of its output folders for as
# long as it runs (engine/service/folder_lock.h). An output folder in use is left alone, its
# replay folder too, before anything is started or written; an engine that finds it in use all
# the same (started meanwhile) refuses to start with status 3.
engine_lock="$out/tolmo_engine.lock"
engine_refused=3

check_output_folder() {
  command -v flock >/dev/null || return 0
  [ -f "$engine_lock" ] && [ ! -L "$engine_lock" ] || return 0
  { exec 8<"$engine_lock"; } 2>/dev/null || return 0
  flock -n 8 || fail "$out is in use by another engine (it holds $engine_lock); nothing was started"
  exec 8<&-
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

# --- Progress ----------------------------------------------------------------------------------

# The input provider (replay_batch with --batch) rewrites this file about once a second with
# "key value" lines: records, archive_time, bytes_read, bytes_total, finished.
progress=""
p_records=0 p_time="-" p_read=0 p_total=0
run_started=${EPOCHREALTIME//[!0-9]/}  # microseconds
records_started=$run_started           # since when records can flow
progress_shown=0
on_terminal=0
progress_period=5000000  # microseconds between plain progress lines
if [ -t 1 ]; then
  on_terminal=1
  progress_period=1000000
  columns=${COLUMNS:-}
  # The terminal's width, asked of standard output (here descriptor 9).
  [ -n "$columns" ] || { columns=$(stty size <&9 2>/dev/null | cut -d' ' -f2 || true); } 9>&1
  [[ "$columns" =~ ^[0-9]+$ ]] && [ "$columns" -ge 20 ] || columns=80
fi

read_progress() {
  local key value
  [ -n "$progress" ] && [ -f "$progress" ] || return 0
  while read -r key value; do
    case "$key" in
      records | bytes_read | bytes_total) [[ "$value" =~ ^[0-9]+$ ]] || continue ;;
    esac
    case "$key" in
      records) p_records=$value ;;
      archive_time) p_time=$value ;;
      bytes_read) p_read=$value ;;
      bytes_total) p_total=$value ;;
    esac
  done <"$progress" 2>/dev/null || true
}

# 86400 as "86,400", into REPLY.
grouped() {
  local rest=$1 text=""
  while [ ${#rest} -gt 3 ]; do
    text=",${rest: -3}$text"
    rest=${rest:0:${#rest}-3}
  done
  REPLY=$rest$text
}

# Seconds as "12 s", "5 min 12 s" or "2 h 05 min", into REPLY.
span() {
  local seconds=$1
  if [ "$seconds" -ge 3600 ]; then
    printf -v REPLY '%d h %02d min' $((seconds / 3600)) $((seconds % 3600 / 60))
  elif [ "$seconds" -ge 60 ]; then
    printf -v REPLY '%d min %d s' $((seconds / 60)) $((seconds % 60))
  else
    REPLY="$seconds s"
  fi
}

# The share of the archive read, "52.4 %", into REPLY (empty when the size is not known).
archive_share() {
  REPLY=""
  [ "$p_total" -gt 0 ] || return 0
  local tenths=$((p_read * 1000 / p_total))
  REPLY="$((tenths / 10)).$((tenths % 10)) %"
}

# "archive at 2012-03-07 23:41:10 (52.4 %), about 1 min 10 s left, 20,143 records/s, 45,310
# records", into REPLY: the most wanted first, for a narrow terminal. Rate and time left are
# averages since the records began to flow; the time left goes by the bytes still to read.
progress_text() {
  local now=${EPOCHREALTIME//[!0-9]/} text
  local elapsed=$((now - records_started))  # microseconds
  if [ "$p_records" -eq 0 ]; then
    REPLY="waiting for the first record"
    return 0
  fi
  text="archive at $p_time"
  archive_share
  [ -z "$REPLY" ] || text+=" ($REPLY)"
  if [ "$p_read" -gt 0 ] && [ "$p_total" -gt "$p_read" ]; then
    span $((elapsed / 100000 * (p_total - p_read) / p_read / 10))
    text+=", about $REPLY left"
  fi
  if [ "$elapsed" -gt 0 ]; then
    grouped $((p_records * 1000000 / elapsed))
    text+=", $REPLY records/s"
  fi
  grouped "$p_records"
  REPLY="$text, $REPLY records"
}

# Which of the started programs run and which have ended, by name, into REPLY.
programs_text() {
  local pid running=() ended=()
  REPLY=""
  for pid in "$@"; do
    if has_ended "$pid"; then
      ended+=("${label[$pid]#the }")
    else
      running+=("${label[$pid]#the }")
    fi
  done
  if [ ${#running[@]} -gt 0 ]; then
    printf -v REPLY '%s, ' "${running[@]}"
    REPLY="${REPLY%, } running"
  fi
  if [ ${#ended[@]} -gt 0 ]; then
    local gone
    printf -v gone '%s, ' "${ended[@]}"
    REPLY="${REPLY:+$REPLY; }${gone%, } ended"
  fi
}

# Shows the progress when its time has come: redrawn in place on a terminal, a plain line
# otherwise. The arguments are the programs to name.
show_progress() {
  local now=${EPOCHREALTIME//[!0-9]/} text
  if [ "$progress_shown" -eq 0 ] && [ "$on_terminal" = 0 ]; then
    progress_shown=$now  # the first plain line after one period
  fi
  [ $((now - progress_shown)) -ge "$progress_period" ] || return 0
  progress_shown=$now
  read_progress
  progress_text
  text=$REPLY
  if [ $# -gt 0 ]; then
    programs_text "$@"
    text+="; $REPLY"
  fi
  if [ "$on_terminal" = 1 ]; then
    printf '\r\033[K%s' "${text:0:columns-1}"
  else
    printf 'replay: %s\n' "$text"
  fi
}

# Clears the redrawn line before other lines are printed.
end_progress_line() {
  [ "$on_terminal" = 0 ] || printf '\r\033[K'
}

# The days of the day files written since the replay started, as YYYY-MM-DD, in days.
days_written() {
  mapfile -t days < <(find "$out" -path "$work" -prune -o -type f -name 'brk1_*' \
    -newer "$work/settings.xml" -print 2>/dev/null |
    sed -n 's|.*_\([0-9]\{4\}\)_\([0-9]\{2\}\)_\([0-9]\{2\}\)_[^/]*$|\1-\2-\3|p' | sort -u)
}

# The last line of a whole replay: records, days written, wall time.
print_summary() {
  local now=${EPOCHREALTIME//[!0-9]/} wall records rate="" written
  read_progress
  span $(((now - run_started) / 1000000))
  wall=$REPLY
  grouped "$p_records"
  records=$REPLY
  if [ $((now - records_started)) -gt 0 ]; then
    grouped $((p_records * 1000000 / (now - records_started)))
    rate=" ($REPLY records/s)"
  fi
  days_written
  case ${#days[@]} in
    0) written="no day written" ;;
    1) written="1 day written, ${days[0]}" ;;
    *) written="${#days[@]} days written, ${days[0]} to ${days[-1]}" ;;
  esac
  echo "replay: $records records replayed in $wall$rate; $written"
}

# How far a replay that did not reach the end of the archive got.
print_how_far() {
  local now=${EPOCHREALTIME//[!0-9]/}
  read_progress
  span $(((now - run_started) / 1000000))
  if [ "$p_records" -eq 0 ]; then
    echo "replay: stopped before the first record of the archive, after $REPLY"
    return 0
  fi
  local wall=$REPLY records share=""
  grouped "$p_records"
  records=$REPLY
  archive_share
  [ -z "$REPLY" ] || share=", $REPLY of the archive"
  echo "replay: stopped at $p_time of the archive: $records records$share, after $wall"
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
interrupted=0
check_output_folder
if [ "$batch" = 1 ]; then
  mkdir -p "$work"
  copy_settings
  echo "replay: archive $archive, in one process"
  open_new_file 7 "$work/replay_batch.log"
  private=$(mktemp -d -- "$work/.replay.XXXXXX")
  progress="$private/progress"
  trap 'rm -rf -- "$private"' EXIT
  # Started in the background, replay_batch ignores Ctrl-C: the script ends it.
  trap 'interrupted=1' INT
  set +e
  (cd "$work" && TZ=UTC exec "$bin/replay_batch" --progress "$progress" "$archive" "$out") \
    >&7 2>&1 &
  batch_pid=$!
  records_started=${EPOCHREALTIME//[!0-9]/}
  while [ "$interrupted" -eq 0 ] && kill -0 "$batch_pid" 2>/dev/null; do
    show_progress
    sleep 0.1
  done
  [ "$interrupted" -eq 0 ] || kill -TERM "$batch_pid" 2>/dev/null
  until wait "$batch_pid"; batch_status=$?; ! kill -0 "$batch_pid" 2>/dev/null; do :; done
  set -e
  exec 7>&-
  end_progress_line
  if [ "$interrupted" -ne 0 ]; then
    list_day_files
    print_how_far
    echo "replay: interrupted before the end of the archive" >&2
    rm -rf -- "$private"
    trap - INT EXIT
    kill -INT $$  # ends as Ctrl-C ends a program
    exit 130
  fi
  tail -n 1 "$work/replay_batch.log"
  list_day_files
  if [ "$batch_status" -eq 2 ]; then  # it went through the archive but lost part of it
    print_summary
    fail "the batch replay could not replay all of the archive (status 2)," \
      "see $work/replay_batch.log"
  fi
  if [ "$batch_status" -ne 0 ]; then
    print_how_far
    fail "the batch replay ended with status $batch_status, see $work/replay_batch.log"
  fi
  print_summary
  exit 0
fi

take_lock
remove_stale_queues

mkdir -p "$work"
copy_settings
private=$(mktemp -d -- "$work/.replay.XXXXXX")
gate="$private/provider_gate"
progress="$private/progress"
status_pipe="$private/controller_output"
mkfifo "$gate" "$status_pipe"

# Archive times count no time-zone offset; read in UTC, the engine's days are the archive's.
export TZ=UTC

# --- The programs ------------------------------------------------------------------------------

declare -A label logfile status
started=()  # the controller first, so that it is the first to be ended
copy=""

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
{ read -r _ <"$gate" && exec "$bin/input_provider" --progress "$progress" "$archive"; } >&6 2>&1 &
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
  if has_ended "$engine_pid"; then
    if [ "${status[$engine_pid]}" -eq "$engine_refused" ]; then
      fail "the engine refused to start (status $engine_refused): $out is in use by another" \
        "engine or cannot be locked, see $work/engine.log"
    fi
    fail "the engine did not start ($(describe_status "$engine_pid")), see $work/engine.log"
  fi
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
records_started=${EPOCHREALTIME//[!0-9]/}

# The controller's lines go whole to its log; the script shows them but for its status line,
# which the script's own progress line replaces (on a terminal, each shown line first clears
# the progress line). The copy ignores Ctrl-C so that the controller's last lines still have a
# reader.
relay=(-e '/\r/d')
[ "$on_terminal" = 0 ] || relay+=(-e 's/^/\r\x1b[K/')
(trap '' INT && exec tee -a /dev/fd/7) <&3 | (trap '' INT && exec sed -u "${relay[@]}") &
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

# True when the provider went through the whole archive: status 0, or 2 when it lost part of
# it on the way (named in its log) and replayed the rest.
provider_finished() {
  [ "${status[$provider]}" -eq 0 ] || [ "${status[$provider]}" -eq 2 ]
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
        [ "$pid" = "$provider" ] && provider_finished && continue  # the normal end
        ended=${ended:-$pid}
      done
      if [ -z "$ended" ]; then
        show_progress "$engine_pid" "$provider" "$receiver" "$controller"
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
    if [ "$named" != "$provider" ] || ! provider_finished; then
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
end_progress_line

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

[ "$interrupted" -eq 0 ] && [ -z "$died" ] || print_how_far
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
print_summary
if [ "${status[$provider]}" -ne 0 ]; then
  fail "the input provider could not replay all of the archive (status ${status[$provider]})," \
    "see ${logfile[$provider]}"
fi
