#!/usr/bin/python3
"""Replays a recorded archive through the engine: the supervision behind scripts/replay.sh, which
answers --help and --version and then hands its arguments on here.

    replay_supervisor.py --called-as NAME -- [--settings FILE] [--bin DIR] [--engine PROGRAM]
                         [--batch] ARCHIVE OUTPUT_FOLDER

It starts the output receiver, the engine (in OUTPUT_FOLDER/replay/ with a copy of the chosen
settings), the input provider and the emulation controller, shows how far the replay is, and
when the whole archive has reached the engine lets the controller end them, lists the day files
and sums up. With --batch, replay_batch does it all in one process.

What it knows of the programs it learns without reading a line of their logs:
  - each program's exit status, as its parent;
  - the engine's readiness (both queues open) from the READY=1 it sends a service manager: the
    engine is started with NOTIFY_SOCKET naming a socket of this process;
  - the input provider's (replay_batch's) progress file: records, archive_time, bytes_read,
    bytes_total, finished;
  - the controller's progress file: watching, ended (the process it found ended first),
    interrupted, records_left, finished;
  - the queue names, from `emulation_control --queues`.
The logs are only written: the controller's lines are shown as they come (but for its status
line, which this progress line replaces) and kept whole in its log.

Exit status 0 at the normal end, 2 for wrong arguments, 1 otherwise with the reason on the last
line; a batch replay ended by Ctrl-C ends as Ctrl-C ends a program.

Why Python (standard library only) and not a C++ program: the work is starting processes,
waiting for them, reading small text files and writing lines, which the standard library does
whole; its tests drive it in-process with stand-in scripts for the programs; and python3 is
already what the replay needed (for mq_unlink) and what the package depends on. The command
line is read by hand rather than by argparse, so that it is read exactly as replay.sh always
read it: options first, "--" ending them, then ARCHIVE and OUTPUT_FOLDER and nothing else.
"""

import ctypes
import ctypes.util
import errno
import fcntl
import json
import os
import pwd
import secrets
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

POLL = 0.1  # seconds between looks at the programs
GRACE_STEPS = 100  # looks (ten seconds) a program gets after SIGTERM before SIGKILL
START_STEPS = 300  # looks (thirty seconds) the engine gets to open its queues
CONTROLLER_END_STEPS = 150  # looks the controller gets to end the others after an interrupt
COPY_END_STEPS = 30  # looks the controller's lines get to reach their end after it ended
SETTLE = 0.3  # seconds the controller gets to name a program found ended before it is blamed
PLAIN_PERIOD = 5000000  # microseconds between plain progress lines (a log, a pipe)
TERMINAL_PERIOD = 1000000  # microseconds between redraws on a terminal
ENGINE_STOPPED = 1  # the engine's status after SIGINT or SIGTERM: the running day is written
ENGINE_REFUSED = 3  # the engine's status when an output folder is in use or cannot be locked
PROVIDER_WHOLE = (0, 2)  # the provider went through the whole archive (2: losing part of it)
ENGINE_LOCK = "tolmo_engine.lock"  # every engine locks it in each output folder it writes
BATCH_INTERRUPTED = -signal.SIGINT  # run()'s answer when a batch replay ends by Ctrl-C


class Failure(Exception):
    """Ends the replay with status 1; the message is its last line, after "replay: "."""


class Usage(Exception):
    """Ends the replay with status 2 and the usage line."""


# --- Texts ---------------------------------------------------------------------------------------


def grouped(number):
    """86400 as "86,400"."""
    return "{:,}".format(number)


def span(seconds):
    """Seconds as "12 s", "5 min 12 s" or "2 h 05 min"."""
    if seconds >= 3600:
        return "%d h %02d min" % (seconds // 3600, seconds % 3600 // 60)
    if seconds >= 60:
        return "%d min %d s" % (seconds // 60, seconds % 60)
    return "%d s" % seconds


def archive_share(bytes_read, bytes_total):
    """The share of the archive read, "52.4 %" (rounded down), or "" when its size is not
    known."""
    if bytes_total <= 0:
        return ""
    tenths = bytes_read * 1000 // bytes_total
    return "%d.%d %%" % (tenths // 10, tenths % 10)


class Progress:
    """The last figures of a progress file of "key value" lines (the input provider's, or
    replay_batch's): a figure that is missing or no number keeps its last value."""

    NUMBERS = ("records", "bytes_read", "bytes_total")

    def __init__(self, path=None):
        self.path = path
        self.records = 0
        self.archive_time = "-"
        self.bytes_read = 0
        self.bytes_total = 0

    def read(self):
        for key, value in read_key_values(self.path).items():
            if key in self.NUMBERS:
                if value.isdigit() and value.isascii():
                    setattr(self, key, int(value))
            elif key == "archive_time":
                self.archive_time = value
        return self

    def text(self, elapsed):
        """"archive at 2012-03-07 23:41:10 (52.4 %), about 1 min 10 s left, 20,143 records/s,
        45,310 records": the most wanted first, for a narrow terminal. `elapsed` is the
        microseconds since records began to flow; rate and time left are averages over it, the
        time left going by the bytes still to read."""
        if self.records == 0:
            return "waiting for the first record"
        text = "archive at " + self.archive_time
        share = archive_share(self.bytes_read, self.bytes_total)
        if share:
            text += " (%s)" % share
        if 0 < self.bytes_read < self.bytes_total:
            left = elapsed // 100000 * (self.bytes_total - self.bytes_read) // self.bytes_read // 10
            text += ", about %s left" % span(left)
        if elapsed > 0:
            text += ", %s records/s" % grouped(self.records * 1000000 // elapsed)
        return text + ", %s records" % grouped(self.records)

    def how_far(self, wall_seconds):
        """The line of a replay that did not reach the end of the archive."""
        if self.records == 0:
            return "stopped before the first record of the archive, after " + span(wall_seconds)
        share = archive_share(self.bytes_read, self.bytes_total)
        share = ", %s of the archive" % share if share else ""
        return "stopped at %s of the archive: %s records%s, after %s" % (
            self.archive_time, grouped(self.records), share, span(wall_seconds))


def read_key_values(path):
    """{key: value} of a progress file's "key value" lines; {} while it cannot be read (not yet
    written, or replaced just now)."""
    values = {}
    if not path:
        return values
    try:
        with open(path, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                key, _, value = line.strip().partition(" ")
                if key:
                    values[key] = value.strip()
    except OSError:
        pass
    return values


def describe_status(code):
    """"status 137 (killed by SIGKILL)" for 128 + N, else "status 3"."""
    if code > 128:
        try:
            return "status %d (killed by %s)" % (code, signal.Signals(code - 128).name)
        except ValueError:
            pass
    return "status %d" % code


def microseconds():
    return time.monotonic_ns() // 1000


# --- The screen ----------------------------------------------------------------------------------


class Screen:
    """Where the replay speaks: its lines on standard output, its failures on standard error,
    and its progress, redrawn in place on a terminal or a plain line every five seconds."""

    def __init__(self):
        self.on_terminal = sys.stdout.isatty()
        self.period = TERMINAL_PERIOD if self.on_terminal else PLAIN_PERIOD
        self.columns = 80
        if self.on_terminal:
            self.columns = terminal_columns()
        self.shown = 0  # when the progress was last shown, microseconds

    def say(self, line):
        sys.stdout.write(line + "\n")
        sys.stdout.flush()

    def warn(self, line):
        sys.stdout.flush()
        sys.stderr.write(line + "\n")
        sys.stderr.flush()

    def write(self, text):
        sys.stdout.write(text)
        sys.stdout.flush()

    def progress(self, text_of):
        """Shows the text that `text_of()` makes when its time has come."""
        now = microseconds()
        if self.shown == 0 and not self.on_terminal:
            self.shown = now  # the first plain line after one period
        if now - self.shown < self.period:
            return
        self.shown = now
        text = text_of()
        if self.on_terminal:
            self.write("\r\x1b[K" + text[:self.columns - 1])
        else:
            self.say("replay: " + text)

    def end_progress_line(self):
        """Clears the redrawn line before other lines are printed."""
        if self.on_terminal:
            self.write("\r\x1b[K")


def terminal_columns():
    """COLUMNS, else the width of the terminal on standard output; 80 for anything under 20."""
    columns = os.environ.get("COLUMNS", "")
    if not columns:
        try:
            columns = str(os.get_terminal_size(sys.stdout.fileno()).columns)
        except OSError:
            columns = ""
    return int(columns) if columns.isdigit() and int(columns) >= 20 else 80


# --- Files that are never written through a symbolic link ----------------------------------------


def note_link(screen, path):
    if os.path.islink(path):
        screen.say("replay: replacing the symbolic link %s by a new file; the file it points to "
                   "is left as it was" % path)


def open_new_file(screen, path):
    """A descriptor for writing on a new, empty file at `path`. Whatever is there (an old file, a
    symbolic link) is removed, and the file is created exclusively, so that nothing put in its
    place meanwhile is followed or truncated."""
    note_link(screen, path)
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass
    except OSError:
        raise Failure("cannot replace " + path)
    try:
        return os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o666)
    except OSError:
        raise Failure("cannot create %s as a new file" % path)


def copy_settings(screen, settings, work):
    """Copies the chosen settings into the working folder as a new file."""
    with open(settings, "rb") as source:
        text = source.read()
    target = open_new_file(screen, os.path.join(work, "settings.xml"))
    with os.fdopen(target, "wb") as copy:
        copy.write(text)


# --- The locks -----------------------------------------------------------------------------------


def lock_path():
    """The lock of one replay at a time, per user and IPC namespace (the queue names live in
    it)."""
    folder = os.environ.get("XDG_RUNTIME_DIR") or os.environ.get("TMPDIR") or "/tmp"
    try:
        namespace = "".join(c for c in os.readlink("/proc/self/ns/ipc") if c.isdigit())
    except OSError:
        namespace = ""
    return os.path.join(folder, "tolmo_replay.%d%s.lock"
                        % (os.getuid(), "." + namespace if namespace else ""))


def user_name():
    try:
        return pwd.getpwuid(os.geteuid()).pw_name
    except KeyError:
        return str(os.geteuid())


def take_lock(screen):
    """Holds the lock on an inheritable descriptor, so that it is held while any program of the
    replay runs. The lock file is kept between replays; a missing one is made as a private
    temporary file and linked into place, which fails instead of following anything found
    there. It is only ever opened for reading."""
    lock = lock_path()
    if os.path.islink(lock):
        note_link(screen, lock)
        try:
            os.unlink(lock)
        except OSError:
            raise Failure("cannot remove the symbolic link " + lock)
    if not os.path.exists(lock):
        try:
            handle, fresh = tempfile.mkstemp(prefix=os.path.basename(lock) + ".",
                                             dir=os.path.dirname(lock))
        except OSError:
            raise Failure("cannot create the lock " + lock)
        os.close(handle)
        try:
            os.link(fresh, lock)
        except OSError:
            pass  # made meanwhile by another replay of ours
        os.unlink(fresh)
    if os.path.islink(lock) or not os.path.isfile(lock):
        raise Failure("the lock %s is not a regular file; remove it" % lock)
    if os.stat(lock).st_uid != os.geteuid():
        raise Failure("the lock %s belongs to another user; remove it" % lock)
    held = os.open(lock, os.O_RDONLY | os.O_NOFOLLOW)
    try:
        fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        os.close(held)
        raise Failure("another replay by %s is running here (it holds %s)" % (user_name(), lock))
    os.set_inheritable(held, True)
    return held


def check_output_folder(out):
    """An output folder whose lock an engine (or a batch replay) holds is left alone, its replay
    folder too, before anything is started or written."""
    engine_lock = os.path.join(out, ENGINE_LOCK)
    if not os.path.isfile(engine_lock) or os.path.islink(engine_lock):
        return
    try:
        held = os.open(engine_lock, os.O_RDONLY | os.O_NOFOLLOW)
    except OSError:
        return
    try:
        fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        raise Failure("%s is in use by another engine (it holds %s); nothing was started"
                      % (out, engine_lock))
    finally:
        os.close(held)


# --- The queues ----------------------------------------------------------------------------------


def queue_names(controller):
    """The engine's queue names, as the controller names them (`emulation_control --queues`, one
    a line): the replay never writes them itself."""
    try:
        answer = subprocess.run([controller, "--queues"], stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=30)
        names = answer.stdout.split() if answer.returncode == 0 else []
    except (OSError, subprocess.SubprocessError):
        names = []
    if not names:
        raise Failure("%s --queues names no queue" % controller)
    return names


def _mq_unlink():
    """mq_unlink(3) of the C library (older ones keep it in librt), or None."""
    try:
        library = ctypes.CDLL(None, use_errno=True)
        if not hasattr(library, "mq_unlink"):
            library = ctypes.CDLL(ctypes.util.find_library("rt"), use_errno=True)
        unlink = library.mq_unlink
    except (OSError, AttributeError, TypeError):
        return None
    unlink.argtypes = [ctypes.c_char_p]
    return unlink


def _mqueue_mounted():
    try:
        with open("/proc/self/mounts") as mounts:
            return any(line.split()[1:3] == ["/dev/mqueue", "mqueue"] for line in mounts)
    except OSError:
        return False


def unlink_queues(names):
    """Removes the queue names; for each that was there ("removed", name, "") or ("failed",
    name, reason). mq_unlink always names the queues of this process's IPC namespace; without it
    the entries of an mqueue file system mounted at /dev/mqueue are removed (right only when that
    mount belongs to this namespace). Without either: [("unable", "", "")]."""
    done = []
    unlink = _mq_unlink()
    if unlink is not None:
        for name in names:
            if unlink(name.encode()) == 0:
                done.append(("removed", name, ""))
            elif ctypes.get_errno() != errno.ENOENT:
                done.append(("failed", name, os.strerror(ctypes.get_errno())))
        return done
    if _mqueue_mounted():
        for name in names:
            path = "/dev/mqueue" + name
            if not os.path.lexists(path):
                continue
            try:
                os.unlink(path)
                done.append(("removed", name, ""))
            except OSError as error:
                done.append(("failed", name, error.strerror))
        return done
    return [("unable", "", "")]


def remove_stale_queues(screen, names):
    """Queues left by an earlier replay would feed its records into this one, or belong to
    another user and shut this replay out: they go before anything starts."""
    for word, name, reason in unlink_queues(names):
        if word == "removed":
            screen.say("replay: removed the queue %s left by an earlier replay" % name)
        elif word == "failed":
            raise Failure("cannot remove the queue %s left by an earlier replay (%s); it belongs "
                          "to another user, whose replay may still be running: that user or root "
                          "can remove it" % (name, reason))
        else:
            screen.say("replay: cannot look for queues left by an earlier replay (no /dev/mqueue, "
                       "no python3); records still queued there would reach the engine")


# --- The programs --------------------------------------------------------------------------------


class Program:
    """A started program: its pid, how the replay names it, its log, and its exit status once it
    has ended (128 + N for signal N)."""

    def __init__(self, pid, label, log):
        self.pid = pid
        self.label = label
        self.log = log
        self.status = None

    def has_ended(self):
        if self.status is None:
            try:
                pid, code = os.waitpid(self.pid, os.WNOHANG)
            except ChildProcessError:
                pid, code = self.pid, 0
            if pid == 0:
                return False
            self.status = 128 + os.WTERMSIG(code) if os.WIFSIGNALED(code) else os.WEXITSTATUS(code)
        return True

    def signal(self, number):
        if not self.has_ended():
            try:
                os.kill(self.pid, number)
            except OSError:
                pass

    def reap(self):
        """Waits until the program, which has ended or been sent SIGKILL, is gone."""
        while not self.has_ended():
            time.sleep(0.05)


def spawn(argv, output, cwd=None, env=None, gate=None, close=()):
    """Starts `argv` with standard output and error on the descriptor `output`, standard input on
    /dev/null, Ctrl-C ignored (as for a program started in the background, which ends only as it
    is told to; the engine and the controller catch it themselves). With `gate`, the program
    waits until a byte can be read from that descriptor, and never starts when its other end is
    closed first."""
    sys.stdout.flush()
    sys.stderr.flush()
    pid = os.fork()
    if pid:
        return pid
    try:
        for number in (signal.SIGINT, signal.SIGQUIT):
            signal.signal(number, signal.SIG_IGN)
        for number in (signal.SIGTERM, signal.SIGPIPE, signal.SIGXFSZ, signal.SIGCHLD):
            signal.signal(number, signal.SIG_DFL)
        for descriptor in close:
            os.close(descriptor)
        nothing = os.open(os.devnull, os.O_RDONLY)
        os.dup2(nothing, 0)
        os.dup2(output, 1)
        os.dup2(output, 2)
        if cwd:
            os.chdir(cwd)
        if gate is not None and not os.read(gate, 1):
            os._exit(1)
        os.execve(argv[0], argv, os.environ if env is None else env)
    except BaseException as error:  # the child never returns into the replay
        try:
            os.write(2, ("replay: cannot start %s: %s\n" % (argv[0], error)).encode())
        finally:
            os._exit(127)
    os._exit(127)


class Readiness:
    """The service manager's end of the engine's notifications: a datagram socket of an abstract
    name, NOTIFY_SOCKET to the engine. Only the engine's own messages count, as a service
    manager's NotifyAccess=main; READY=1 says that both its queues are open. Closed once read, so
    that the engine's later messages are dropped at its end."""

    def __init__(self):
        self.name = "tolmo_replay.%d.%s" % (os.getpid(), secrets.token_hex(8))
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM | socket.SOCK_CLOEXEC)
        self.socket.bind("\0" + self.name)
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_PASSCRED, 1)
        self.socket.setblocking(False)
        self.ready = False

    def environment(self, base):
        env = dict(base, NOTIFY_SOCKET="@" + self.name)
        for name in ("WATCHDOG_USEC", "WATCHDOG_PID"):
            env.pop(name, None)
        return env

    def look(self, engine_pid):
        """True once the engine has said READY=1."""
        credentials = struct.calcsize("3i")
        while not self.ready and self.socket.fileno() >= 0:
            try:
                message, ancillary, _, _ = self.socket.recvmsg(4096,
                                                               socket.CMSG_SPACE(credentials))
            except (BlockingIOError, InterruptedError):
                break
            sender = None
            for level, kind, data in ancillary:
                if (level, kind) == (socket.SOL_SOCKET, socket.SCM_CREDENTIALS):
                    sender = struct.unpack("3i", data[:credentials])[0]
            if sender == engine_pid and "READY=1" in message.decode(errors="replace").split("\n"):
                self.ready = True
        if self.ready:
            self.close()
        return self.ready

    def close(self):
        self.socket.close()


class ControllerLines:
    """The controller's output, read from a pipe: every byte goes to its log; its lines are shown
    as they come, but for its status line (redrawn with carriage returns), which the replay's own
    progress replaces. Once `prefixed`, each shown line first clears the progress line on a
    terminal."""

    def __init__(self, screen, source, log):
        self.screen = screen
        self.source = source
        self.log = log
        self.pending = b""
        self.prefixed = False
        os.set_blocking(source, False)

    def copy(self):
        """Copies what has come; False once the controller has closed its end."""
        if self.source is None:
            return False
        while True:
            try:
                chunk = os.read(self.source, 65536)
            except BlockingIOError:
                return True
            except InterruptedError:
                continue
            if not chunk:
                self._show(self.pending, final=True)
                self.pending = b""
                os.close(self.source)
                self.source = None
                return False
            os.write(self.log, chunk)
            self.pending += chunk
            *lines, self.pending = self.pending.split(b"\n")
            for line in lines:
                self._show(line)

    def _show(self, line, final=False):
        if b"\r" in line or (final and not line):
            return
        text = line.decode(errors="replace")
        if self.prefixed and self.screen.on_terminal:
            text = "\r\x1b[K" + text
        if final:
            self.screen.write(text)
        else:
            self.screen.say(text)

    def end(self):
        """Takes the controller's last lines, for up to three seconds after it has ended."""
        for _ in range(COPY_END_STEPS):
            if not self.copy():
                break
            time.sleep(POLL)
        if self.source is not None:
            os.close(self.source)
            self.source = None
        if self.log is not None:
            os.close(self.log)
            self.log = None


# --- The replay ----------------------------------------------------------------------------------


class Options:
    """What the command line asks for, the paths made absolute as the replay uses them."""

    def __init__(self, root, arguments, called_as):
        bin_folder = os.path.join(root, "build", "bin")
        # Installed, the file programs_folder beside the scripts names the programs' folder.
        named = os.path.join(root, "scripts", "programs_folder")
        if os.path.isfile(named):
            with open(named) as folder:
                bin_folder = os.path.join(root, "scripts", folder.read().rstrip("\n"))
        self.settings = os.path.join(root, "config", "settings.xml")
        engine = ""
        self.batch = False
        usage = Usage("usage: %s [--settings FILE] [--bin DIR] [--engine PROGRAM] [--batch] "
                      "ARCHIVE OUTPUT_FOLDER" % called_as)
        rest = list(arguments)
        while rest:
            first = rest[0]
            if first in ("--settings", "--bin", "--engine"):
                if len(rest) < 2:
                    raise usage
                if first == "--settings":
                    self.settings = rest[1]
                elif first == "--bin":
                    bin_folder = rest[1]
                else:
                    engine = rest[1]
                rest = rest[2:]
            elif first == "--batch":
                self.batch = True
                rest = rest[1:]
            elif first == "--":
                rest = rest[1:]
                break
            elif first.startswith("-"):
                raise usage
            else:
                break
        if len(rest) != 2:
            raise usage
        if not os.path.exists(rest[0]):
            raise Failure("no archive at " + rest[0])
        self.archive = os.path.realpath(rest[0])
        self.out = os.path.realpath(rest[1])
        self.bin = os.path.realpath(bin_folder)
        self.engine = os.path.realpath(engine or os.path.join(self.bin, "engine"))
        self.work = os.path.join(self.out, "replay")

    def program(self, name):
        return os.path.join(self.bin, name)

    def check(self):
        if self.batch:
            programs = [self.program("replay_batch")]
        else:
            programs = [self.engine] + [self.program(name) for name in
                                        ("input_provider", "emulation_control", "output_receiver")]
        # The day-file reader lists the day files written, at the end.
        programs.append(self.program("dayfile_reader"))
        for program in programs:
            if not os.access(program, os.X_OK):
                raise Failure("%s is missing: build the project first (cmake --build build)"
                              % program)
        if not os.path.isfile(self.settings):
            raise Failure("no settings file at " + self.settings)


class Replay:
    """One replay: its options, its screen, its times and the facts it has gathered."""

    def __init__(self, options, screen):
        self.options = options
        self.screen = screen
        self.progress = Progress()
        self.run_started = microseconds()
        self.records_started = self.run_started  # since when records can flow
        self.private = None
        self.interrupted = False

    # --- What is said at the end --------------------------------------------------------------

    def day_files(self):
        """(date YYYY-MM-DD, path) of the day files in the output folder, by path: the day
        reports, day-data files, their numbered copies and the running day's files, as the
        day-file reader lists them (dayfile_reader --list, which knows the engine's names)."""
        try:
            done = subprocess.run([self.options.program("dayfile_reader"), "--list", "--json",
                                   self.options.out], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, check=False)
            listing = json.loads(done.stdout.decode("utf-8")) if done.returncode == 0 else None
        except (OSError, ValueError):
            listing = None
        found = []
        for day in (listing or {}).get("days", []):
            paths = [day[role] for role in ("report", "data", "running_report", "running_data")
                     if day[role]] + day["copies"]
            found.extend((day["date"], os.path.join(self.options.out, path)) for path in paths)
        return sorted(found, key=lambda file: file[1])

    def days_written(self):
        """The days of the day files written since the replay started, as YYYY-MM-DD."""
        try:
            since = os.stat(os.path.join(self.options.work, "settings.xml")).st_mtime_ns
        except OSError:
            return []
        days = set()
        for date, path in self.day_files():
            try:
                if os.stat(path).st_mtime_ns > since:
                    days.add(date)
            except OSError:
                continue
        return sorted(days)

    def list_day_files(self):
        say = self.screen.say
        say("")
        say("replay: logs and the engine's working folder are in " + self.options.work)
        files = self.day_files()
        if files:
            say("replay: day files are in %s:" % self.options.out)
            for _, path in files:
                say("  " + path)
        else:
            say("replay: the engine wrote no day files into " + self.options.out)

    def summary(self):
        """The last line of a whole replay: records, days written, wall time."""
        now = microseconds()
        self.progress.read()
        records = self.progress.records
        rate = ""
        if now - self.records_started > 0:
            rate = " (%s records/s)" % grouped(records * 1000000 // (now - self.records_started))
        days = self.days_written()
        if not days:
            written = "no day written"
        elif len(days) == 1:
            written = "1 day written, " + days[0]
        else:
            written = "%d days written, %s to %s" % (len(days), days[0], days[-1])
        self.screen.say("replay: %s records replayed in %s%s; %s" % (
            grouped(records), span((now - self.run_started) // 1000000), rate, written))

    def how_far(self):
        self.progress.read()
        self.screen.say("replay: " + self.progress.how_far(
            (microseconds() - self.run_started) // 1000000))

    def progress_text(self):
        return self.progress.read().text(microseconds() - self.records_started)

    # --- Starting ---------------------------------------------------------------------------------

    def prepare(self):
        """The working folder, the settings copy and a private folder for the progress files."""
        os.makedirs(self.options.work, exist_ok=True)
        copy_settings(self.screen, self.options.settings, self.options.work)
        self.private = tempfile.mkdtemp(prefix=".replay.", dir=self.options.work)
        self.progress.path = os.path.join(self.private, "progress")

    def remove_private(self):
        if self.private:
            for name in os.listdir(self.private):
                os.unlink(os.path.join(self.private, name))
            os.rmdir(self.private)
            self.private = None


def run_batch(replay):
    """The archive in one process, replay_batch's; returns the exit status."""
    options, screen = replay.options, replay.screen
    replay.prepare()
    screen.say("replay: archive %s, in one process" % options.archive)
    log_path = os.path.join(options.work, "replay_batch.log")
    log = open_new_file(screen, log_path)
    previous = signal.signal(signal.SIGINT, lambda *_: setattr(replay, "interrupted", True))
    try:
        program = Program(spawn([options.program("replay_batch"), "--progress",
                                 replay.progress.path, options.archive, options.out], log,
                                cwd=options.work, env=dict(os.environ, TZ="UTC")),
                          "the batch replay", log_path)
        os.close(log)
        replay.records_started = microseconds()
        while not replay.interrupted and not program.has_ended():
            screen.progress(replay.progress_text)
            time.sleep(POLL)
        if replay.interrupted:
            program.signal(signal.SIGTERM)
        program.reap()
        screen.end_progress_line()
        if replay.interrupted:
            replay.list_day_files()
            replay.how_far()
            screen.warn("replay: interrupted before the end of the archive")
            return BATCH_INTERRUPTED
        last_line(screen, log_path)
        replay.list_day_files()
        if program.status == 2:  # it went through the archive but lost part of it
            replay.summary()
            raise Failure("the batch replay could not replay all of the archive (status 2), see "
                          + log_path)
        if program.status != 0:
            replay.how_far()
            raise Failure("the batch replay ended with status %d, see %s"
                          % (program.status, log_path))
        replay.summary()
        return 0
    finally:
        signal.signal(signal.SIGINT, previous)
        replay.remove_private()


def last_line(screen, path):
    """Shows the last line of a log, as `tail -n 1` does."""
    with open(path, "rb") as log:
        data = log.read()
    if not data:
        return
    lines = data.split(b"\n")
    last = lines[-2] + b"\n" if data.endswith(b"\n") else lines[-1]
    screen.write(last.decode(errors="replace"))


class QueueReplay:
    """A replay through the queues: the four programs, watched until the end."""

    def __init__(self, replay):
        self.replay = replay
        self.options = replay.options
        self.screen = replay.screen
        self.started = []  # the controller first once it runs, so that it is the first ended
        self.programs = {}  # by role: engine, provider, receiver, controller
        self.lines = None
        self.control_progress = None
        self.queues = []
        self.readiness = None
        self.lock = None
        self.died = None

    def controller_says(self):
        return read_key_values(self.control_progress)

    def named_by_controller(self):
        """The program the controller found ended, or None."""
        ended = self.controller_says().get("ended", "-")
        for program in self.programs.values():
            if str(program.pid) == ended:
                return program
        return None

    def start(self, role, program):
        self.programs[role] = program
        self.started.append(program)

    def end_programs(self):
        """Ends every program still running: SIGTERM, ten seconds of grace (the engine writes the
        running day), then SIGKILL."""
        for program in self.started:
            program.signal(signal.SIGTERM)
        for _ in range(GRACE_STEPS):
            if all(program.has_ended() for program in self.started):
                break
            time.sleep(POLL)
        for program in self.started:
            if program.has_ended():
                continue
            self.screen.warn("replay: %s does not end, killing it" % program.label)
            program.signal(signal.SIGKILL)
            program.reap()

    def end_lines(self):
        if self.lines is not None:
            self.lines.end()

    def finish(self):
        """Whatever ends the replay: the programs ended, the queues removed (the engine keeps
        both names when it is ended, the receiver its own), the private folder gone."""
        self.end_programs()
        self.end_lines()
        if self.readiness is not None:
            self.readiness.close()
        if self.queues:
            unlink_queues(self.queues)
        self.replay.remove_private()
        if self.lock is not None:
            os.close(self.lock)
            self.lock = None

    def run(self):
        options, screen = self.options, self.screen
        work = options.work
        self.queues = queue_names(options.program("emulation_control"))
        self.lock = take_lock(screen)
        remove_stale_queues(screen, self.queues)
        self.replay.prepare()
        self.control_progress = os.path.join(self.replay.private, "controller")
        # Archive times count no time-zone offset; read in UTC, the engine's days are the
        # archive's.
        environment = dict(os.environ, TZ="UTC")

        screen.say("replay: archive " + options.archive)
        screen.say("replay: day files go to %s, logs to %s" % (options.out, work))
        logs = {name: os.path.join(work, name + ".log")
                for name in ("output_receiver", "engine", "input_provider", "emulation_control")}

        log = open_new_file(screen, logs["output_receiver"])
        receiver = Program(spawn([options.program("output_receiver")], log, env=environment),
                           "the output receiver", logs["output_receiver"])
        os.close(log)
        log = open_new_file(screen, logs["engine"])
        self.readiness = Readiness()
        engine = Program(spawn([options.engine, options.out], log, cwd=work,
                               env=self.readiness.environment(environment)),
                         "the engine", logs["engine"])
        os.close(log)
        # The provider is held until the engine and the controller hold the input queue: a
        # provider that ends first removes the queue name, and a late party would open a new,
        # empty queue.
        log = open_new_file(screen, logs["input_provider"])
        gate, release = os.pipe()
        provider = Program(spawn([options.program("input_provider"), "--progress",
                                  self.replay.progress.path, options.archive], log,
                                 env=environment, gate=gate,
                                 close=(release, self.readiness.socket.fileno())),
                           "the input provider", logs["input_provider"])
        os.close(log)
        os.close(gate)
        self.start("engine", engine)
        self.start("provider", provider)
        self.start("receiver", receiver)
        try:
            self.wait_for_the_engine()
            self.start_controller(environment, logs["emulation_control"])
            os.write(release, b"go\n")
        finally:
            os.close(release)
        self.replay.records_started = microseconds()
        self.watch()
        return self.conclude()

    def wait_for_the_engine(self):
        engine, receiver = self.programs["engine"], self.programs["receiver"]
        log = engine.log
        for _ in range(START_STEPS):
            if self.readiness.look(engine.pid):
                return
            if engine.has_ended():
                if engine.status == ENGINE_REFUSED:
                    raise Failure("the engine refused to start (status %d): %s is in use by "
                                  "another engine or cannot be locked, see %s"
                                  % (ENGINE_REFUSED, self.options.out, log))
                raise Failure("the engine did not start (%s), see %s"
                              % (describe_status(engine.status), log))
            if receiver.has_ended():
                raise Failure("the output receiver ended before the replay started (%s), see %s"
                              % (describe_status(receiver.status), receiver.log))
            time.sleep(POLL)
        if not self.readiness.look(engine.pid):
            raise Failure("the engine did not open its queues, see " + log)

    def start_controller(self, environment, log_path):
        """Starts the controller and waits until it watches (holding the input queue); from then
        on Ctrl-C and SIGTERM make it end the replay."""
        log = open_new_file(self.screen, log_path)
        lines, output = os.pipe()
        watched = []
        for role, name in (("engine", "engine"), ("provider", "input_provider"),
                           ("receiver", "output_receiver")):
            watched += [str(self.programs[role].pid), name]
        controller = Program(spawn([self.options.program("emulation_control"), "--progress",
                                    self.control_progress] + watched, output, env=environment,
                                   close=(lines,)),
                             "the emulation controller", log_path)
        os.close(output)
        self.programs["controller"] = controller
        self.started.insert(0, controller)
        self.lines = ControllerLines(self.screen, lines, log)
        while self.controller_says().get("watching") != "1":
            self.lines.copy()
            if controller.has_ended():
                self.lines.end()
                raise Failure("the emulation controller did not start, see " + log_path)
            time.sleep(0.02)
        self.lines.copy()
        self.lines.prefixed = True

        def interrupt(*_):
            self.replay.interrupted = True
            controller.signal(signal.SIGINT)
        signal.signal(signal.SIGINT, interrupt)
        signal.signal(signal.SIGTERM, interrupt)

    def provider_finished(self):
        """True when the provider went through the whole archive: status 0, or 2 when it lost
        part of it on the way (named in its log) and replayed the rest."""
        return self.programs["provider"].status in PROVIDER_WHOLE

    def watch(self):
        """Watches until the end of the replay or an interrupt; sets `died` to the program that
        ended before the normal end.

        The normal end: the provider has sent the whole archive and ends with 0 (or 2); the
        controller finds it ended and says so, waits until the engine has taken the queued
        records, ends the engine and the receiver, and ends itself with 0. The controller names
        the program it found ended before it ends any other, so a program that ended while the
        controller had named none ended on its own."""
        replay, programs = self.replay, self.programs
        order = [programs[role] for role in ("engine", "provider", "receiver", "controller")]
        while not replay.interrupted:
            self.lines.copy()
            named = self.named_by_controller()
            if named is None:
                ended = None
                for program in order:
                    if not program.has_ended():
                        continue
                    if program is programs["provider"] and self.provider_finished():
                        continue  # the normal end
                    ended = ended or program
                if ended is None:
                    self.screen.progress(lambda: replay.progress_text() + "; "
                                         + self.programs_text(order))
                    time.sleep(POLL)
                    continue
                time.sleep(SETTLE)
                self.lines.copy()
                named = self.named_by_controller()
                if named is None:
                    if self.controller_says().get("interrupted") == "1":
                        replay.interrupted = True  # the controller was interrupted directly
                    else:
                        self.died = ended
                    return
            named.reap()
            if named is not programs["provider"] or not self.provider_finished():
                self.died = named
                return
            # The normal end: the controller ends the others, then itself.
            controller = programs["controller"]
            while not controller.has_ended() and not replay.interrupted:
                self.lines.copy()
                time.sleep(POLL)
            if controller.has_ended() and controller.status != 0:
                self.died = controller
            return

    def programs_text(self, order):
        """Which programs run and which have ended, by name."""
        running = [p.label[4:] for p in order if not p.has_ended()]
        ended = [p.label[4:] for p in order if p.has_ended()]
        parts = []
        if running:
            parts.append(", ".join(running) + " running")
        if ended:
            parts.append(", ".join(ended) + " ended")
        return "; ".join(parts)

    def conclude(self):
        replay, screen, programs = self.replay, self.screen, self.programs
        controller = programs["controller"]
        screen.end_progress_line()
        if self.died is not None:
            controller.signal(signal.SIGTERM)
            self.end_lines()
            screen.say("")
            screen.say("replay: %s ended before the end of the replay; ending the other programs"
                       % self.died.label)
        elif replay.interrupted:
            # The controller ends the others, giving each ten seconds after SIGTERM.
            for _ in range(CONTROLLER_END_STEPS):
                if controller.has_ended():
                    break
                self.lines.copy()
                time.sleep(POLL)
        self.end_programs()
        self.end_lines()
        replay.list_day_files()
        if replay.interrupted or self.died is not None:
            replay.how_far()
        if replay.interrupted:
            raise Failure("interrupted before the end of the archive")
        if self.died is not None:
            raise Failure("%s ended before the end of the replay, %s, see %s"
                          % (self.died.label, describe_status(self.died.status), self.died.log))
        engine = programs["engine"]
        if engine.status != ENGINE_STOPPED:
            raise Failure("the engine ended on its own (%s), see %s"
                          % (describe_status(engine.status), engine.log))
        left = self.controller_says().get("records_left", "0")
        if left.isdigit() and int(left) > 0:
            raise Failure("the engine did not take the whole archive, see " + controller.log)
        replay.summary()
        provider = programs["provider"]
        if provider.status != 0:
            raise Failure("the input provider could not replay all of the archive (status %d), "
                          "see %s" % (provider.status, provider.log))
        return 0


def run_queues(replay):
    """The archive through the queues; returns the exit status."""
    queue_replay = QueueReplay(replay)
    # Until the controller runs, Ctrl-C reaches only the engine, which then ends the start-up.
    signal.signal(signal.SIGINT, signal.SIG_IGN)

    def stopped(*_):
        raise Failure("stopped while starting")
    signal.signal(signal.SIGTERM, stopped)
    try:
        return queue_replay.run()
    finally:
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        queue_replay.finish()


def run(arguments, called_as="replay.sh", root=None):
    """The whole replay; returns its exit status (BATCH_INTERRUPTED for a batch replay ended by
    Ctrl-C). Failures are said on standard error. The signal handlers it sets are put back."""
    root = root or os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
    screen = Screen()
    handlers = {number: signal.getsignal(number) for number in (signal.SIGINT, signal.SIGTERM)}
    try:
        options = Options(root, arguments, called_as)
        options.check()
        check_output_folder(options.out)
        replay = Replay(options, screen)
        return run_batch(replay) if options.batch else run_queues(replay)
    except Usage as usage:
        screen.warn(str(usage))
        return 2
    except Failure as failure:
        screen.warn("replay: %s" % failure)
        return 1
    finally:
        for number, handler in handlers.items():
            signal.signal(number, handler)


def main():
    signal.signal(signal.SIGINT, signal.SIG_DFL)  # before the replay starts, Ctrl-C just ends it
    arguments = sys.argv[1:]
    called_as = "replay.sh"
    if arguments[:1] == ["--called-as"] and len(arguments) >= 2:
        called_as, arguments = arguments[1], arguments[2:]
    if arguments[:1] == ["--"]:
        arguments = arguments[1:]
    status = run(arguments, called_as)
    if status == BATCH_INTERRUPTED:  # ends as Ctrl-C ends a program
        sys.stdout.flush()
        signal.signal(signal.SIGINT, signal.SIG_DFL)
        os.kill(os.getpid(), signal.SIGINT)
        return 130
    return status


if __name__ == "__main__":
    sys.exit(main())
