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
#
# This script answers --help and --version; the replay itself is scripts/replay_supervisor.py
# (Python's standard library only), which it becomes. What the supervisor knows of the programs
# comes from their exit statuses, their progress files and the engine's readiness message,
# never from their logs.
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
command -v python3 >/dev/null || {
  echo "replay: python3 is missing: install it (the Debian package python3)" >&2
  exit 1
}
exec python3 "$root/scripts/replay_supervisor.py" --called-as "$0" -- "$@"
