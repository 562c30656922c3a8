#!/usr/bin/python3
"""scripts/replay.sh as a process, through the built companions and the test engine: one table
of cases, each a whole replay of a 30-second archive.

    replay_script_test.py --script FILE --bin DIR --engine PROGRAM --maker PROGRAM
                          --settings FILE [unittest arguments]

The archive runs from 2012-03-07 23:59:45 for 30 seconds, one block per second: 15 records on
the 7th (23:59:45 to 23:59:59) and 15 on the 8th (00:00:00 to 00:00:14). The test engine counts
the cycles of a day, so its day report says "report: cycles 15, last at 2012.03.07_23:59:59" for
the 7th and "report: cycles 15, last at 2012.03.08_00:00:14" for the 8th; a record from
elsewhere would change a count or add a day.

Where a program is killed, the replay must still be running: the archive is "slow", every block
of an even second carrying 3 in its first channel, which makes the test engine take half a
second for that cycle (about 8 s for the archive, while a kill comes after the first slow
cycle). A program killed by signal N ends, as the shell sees it, with status 128 + N.

What the script shows while it runs and when it ends comes from the input provider's progress
file: in a pipe plain progress lines every five seconds (never a carriage return), on a terminal
(a pseudo-terminal here) one line redrawn in place, at the end one summary line. Its figures are
worked from the archive: 30 records, days the 7th and the 8th. After Ctrl-C a line tells how far
the replay got; the records n and the archive time agree (23:59:45 + n - 1 s, one block a
second), and the share of the archive is that of the 7th's file while n <= 15 (the reader takes
a file this small whole with its first block), all of it after.

The test runs in its own IPC namespace (and mount namespace, so that a /dev/mqueue of the
machine is replaced by this namespace's queues), and every replay gets its own TMPDIR, so
neither the queues nor the script's lock are shared with anything else on the machine.
"""

import argparse
import calendar
import ctypes
import ctypes.util
import errno
import fcntl
import os
import pty
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

PATHS = {}
NOBODY = 65534  # uid and gid of the unprivileged user
GUARD_SECONDS = 60  # only keeps a hung replay from hanging the test
END_AFTER_KILL_SECONDS = 30  # the script's grace for the others is 10 s
ISOLATED = "REPLAY_SCRIPT_TEST_ISOLATED"

INPUT_QUEUE = "/vornakel_input_mq_t"
OUTPUT_QUEUE = "/vornakel_output_mq_t"
INPUT_RECORD = struct.Struct("<qq78d")  # the time (seconds, nanoseconds) and 78 channels
OUTPUT_RECORD_SIZE = 304
QUEUE_CAPACITY = 10
FIRST_CHANNEL = "11JEC11CT701"

# The file in each output folder that the engine locks while it runs
# (engine/service/folder_lock.h).
ENGINE_LOCK = "tolmo_engine.lock"
STATUS_FILES = ("status.json", "tolmo.prom")
ZONE_FILE = "zone"

MARCH_7 = 1331078400  # 2012-03-07 00:00:00 UTC
DAY = "brk1_2012_03/brk1_2012_03_0"
DAY_FILES = {
    DAY + "7_TolmoT.tol": "report: cycles 15, last at 2012.03.07_23:59:59\n",
    DAY + "7_TolmoT.dat": "07.03.2012data: cycles 15\n",
    DAY + "8_TolmoT.tol": "report: cycles 15, last at 2012.03.08_00:00:14\n",
    DAY + "8_TolmoT.dat": "08.03.2012data: cycles 15\n",
}

# --- The queues, through the C library ----------------------------------------------------------


class QueueAttributes(ctypes.Structure):
    _fields_ = [("mq_flags", ctypes.c_long), ("mq_maxmsg", ctypes.c_long),
                ("mq_msgsize", ctypes.c_long), ("mq_curmsgs", ctypes.c_long),
                ("reserved", ctypes.c_long * 4)]


def _libc():
    library = ctypes.CDLL(None, use_errno=True)
    if not hasattr(library, "mq_open"):
        library = ctypes.CDLL(ctypes.util.find_library("rt"), use_errno=True)
    library.mq_open.restype = ctypes.c_int
    library.mq_send.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint]
    library.mq_unlink.argtypes = [ctypes.c_char_p]
    return library


LIBC = _libc()


def plant_queue(name, message_size, messages):
    """Leaves the queue `name` behind as a replay of root would: mode 0660, holding
    `messages`."""
    attributes = QueueAttributes(0, QUEUE_CAPACITY, message_size, 0)
    queue = LIBC.mq_open(name.encode(), os.O_RDWR | os.O_CREAT, ctypes.c_uint(0o660),
                         ctypes.byref(attributes))
    if queue < 0:
        raise OSError(ctypes.get_errno(), "mq_open " + name)
    try:
        for message in messages:
            if LIBC.mq_send(queue, message, len(message), 0) != 0:
                raise OSError(ctypes.get_errno(), "mq_send " + name)
    finally:
        LIBC.mq_close(queue)


def queue_exists(name):
    queue = LIBC.mq_open(name.encode(), os.O_RDONLY)
    if queue >= 0:
        LIBC.mq_close(queue)
        return True
    return ctypes.get_errno() != errno.ENOENT


def remove_queues():
    for name in (INPUT_QUEUE, OUTPUT_QUEUE):
        LIBC.mq_unlink(name.encode())


def input_record(seconds):
    return INPUT_RECORD.pack(seconds, 0, *([0.0] * 78))


# --- Processes -----------------------------------------------------------------------------------


def children(parent):
    """The processes whose parent is `parent`, as {command name: pid}."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat_file:
                line = stat_file.read()
        except OSError:
            continue
        command = line[line.index("(") + 1:line.rindex(")")]
        if int(line[line.rindex(")") + 2:].split()[1]) == parent:
            found[command] = int(entry)
    return found


def running(pid):
    """False when the process is gone or a zombie."""
    try:
        with open("/proc/%d/stat" % pid) as stat_file:
            line = stat_file.read()
    except OSError:
        return False
    return line[line.rindex(")") + 2] not in "ZX"


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def read(path):
    with open(path, encoding="utf-8", errors="replace") as text:
        return text.read()


def as_user(uid):
    """A preexec function that runs the child as `uid` (group the same), without other
    groups."""
    def switch():
        os.setgroups([])
        os.setgid(uid)
        os.setuid(uid)
    return switch


# --- The table -----------------------------------------------------------------------------------

PROGRAMS = {  # name in the script's lines, command name, log file
    "engine": ("the engine", "test_engine", "engine.log"),
    "provider": ("the input provider", "input_provider", "input_provider.log"),
    "receiver": ("the output receiver", "output_receiver", "output_receiver.log"),
    "controller": ("the emulation controller", "emulation_contr", "emulation_control.log"),
}

LINKED = {"lock": None, "settings": "replay/settings.xml", "engine log": "replay/engine.log"}


class Case:
    def __init__(self, name, slow=False, stale=(), kill=None, links=None, user=None,
                 root_replays_first=False, status=0, said=(), day_files=DAY_FILES,
                 queues_left=(), starts=True):
        self.name = name
        self.slow = slow              # the archive that keeps the test engine busy
        self.stale = stale            # queues left before the replay: (name, size, messages)
        self.kill = kill              # (program, signal) once the replay is under way;
                                      # program None: the script's process group
        self.links = links            # "to files" or "dangling": links at LINKED's paths
        self.user = os.getuid() if user is None else user
        self.root_replays_first = root_replays_first
        self.status = status          # the script's exit status
        self.said = said              # lines the script must print; {out} is the output
                                      # folder, {lock} and so on a planted link, (*) the
                                      # system's reason
        self.day_files = day_files    # {path under the output folder: content}, None: unchecked
        self.queues_left = queues_left
        self.starts = starts          # False: the script refuses before it starts anything


def killed(program, signal_number):
    label, _, log = PROGRAMS[program]
    code = 128 + signal_number
    name = signal.Signals(signal_number).name
    return Case(
        "%s killed by %s" % (program, name), slow=True, kill=(program, signal_number),
        status=1, day_files=None,
        said=("replay: %s ended before the end of the replay; ending the other programs" % label,
              "replay: %s ended before the end of the replay, status %d (killed by %s), see "
              "{out}/replay/%s" % (label, code, name, log)))


REPLACED_LINKS = tuple("replay: replacing the symbolic link {%s} by a new file; the file it "
                       "points to is left as it was" % what for what in LINKED)
STALE_RECORDS = [input_record(MARCH_7 + 86400 - 20 + i) for i in range(3)]  # 23:59:40 to :42

CASES = [
    Case("a replay leaves no queue behind"),
    # Three records of the 7th, from before the archive, would make that day count 18 cycles.
    Case("stale input records", stale=[(INPUT_QUEUE, INPUT_RECORD.size, STALE_RECORDS)],
         said=("replay: removed the queue /vornakel_input_mq_t left by an earlier replay",)),
    # The receiver cannot take records of 304 bytes from a queue of 400-byte messages.
    Case("stale output queue of another size", stale=[(OUTPUT_QUEUE, 400, [b"x" * 400])],
         said=("replay: removed the queue /vornakel_output_mq_t left by an earlier replay",)),
    killed("engine", signal.SIGKILL),
    killed("provider", signal.SIGKILL),
    killed("provider", signal.SIGTERM),
    killed("receiver", signal.SIGKILL),
    killed("controller", signal.SIGKILL),
    # Ctrl-C reaches the whole process group: the controller ends the replay, nothing died.
    Case("interrupted", slow=True, kill=(None, signal.SIGINT), status=1, day_files=None,
         said=("replay: interrupted before the end of the archive",)),
    Case("symbolic links to files", links="to files", said=REPLACED_LINKS),
    Case("dangling symbolic links", links="dangling", said=REPLACED_LINKS),
    Case("another user after root", user=NOBODY, root_replays_first=True),
    # A queue of root's, as a replay of root's before queues were removed at the end left it.
    Case("another user's queue", user=NOBODY, stale=[(OUTPUT_QUEUE, OUTPUT_RECORD_SIZE, [])],
         status=1, day_files={}, queues_left=(OUTPUT_QUEUE,), starts=False,
         said=("replay: cannot remove the queue /vornakel_output_mq_t left by an earlier replay "
               "(*); it belongs to another user, whose replay may still be running: that user or "
               "root can remove it",)),
]


class ReplayFixture(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="replay_script_test.")
        os.chmod(self.folder, 0o755)
        self.tmp = None
        self.archives = {}
        for slow in (False, True):
            folder = os.path.join(self.folder, "slow" if slow else "archive")
            subprocess.run([PATHS["maker"], folder, "2012-03-07T23:59:45", "30"], check=True,
                           stdout=subprocess.DEVNULL, timeout=GUARD_SECONDS)
            if slow:
                slow_down(folder)
            os.chmod(folder, 0o755)
            self.archives[slow] = folder

    def tearDown(self):
        remove_queues()
        if os.environ.get("REPLAY_SCRIPT_TEST_KEEP"):
            print("kept", self.folder)
        else:
            shutil.rmtree(self.folder, ignore_errors=True)

    def lock(self):
        """The script's lock for root in this IPC namespace."""
        namespace = "".join(c for c in os.readlink("/proc/self/ns/ipc") if c.isdigit())
        return os.path.join(self.tmp, "tolmo_replay.0.%s.lock" % namespace)

    def start(self, out, archive, uid, stdout=None, options=()):
        """Starts the script as `uid`; returns the process and its output file (or the process
        and None when `stdout` is given)."""
        os.makedirs(out, exist_ok=True)
        os.chown(out, uid, uid)
        environment = {"PATH": "/usr/bin:/bin", "TMPDIR": self.tmp, "HOME": self.folder,
                       "LANG": "C.UTF-8"}
        said = open(out + ".said", "w+") if stdout is None else None
        process = subprocess.Popen(
            ["/bin/bash", PATHS["script"], "--bin", PATHS["bin"], "--engine", PATHS["engine"],
             "--settings", PATHS["settings"]] + list(options) + [archive, out],
            stdout=said or stdout, stderr=subprocess.STDOUT, env=environment, cwd=self.folder,
            preexec_fn=as_user(uid) if uid != os.getuid() else None, start_new_session=True)
        return process, said

    def finish(self, process, said, seconds):
        """Waits for the script; returns its status and everything it printed."""
        try:
            status = process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            self.fail("the script did not end within %d s:\n%s" % (seconds, read(said.name)))
        said.close()
        return status, read(said.name)

    def replay(self, case, out, uid):
        archive = self.archives[case.slow]
        process, said = self.start(out, archive, uid)
        pids = {}
        if case.kill:
            program, signal_number = case.kill
            engine_log = os.path.join(out, "replay", "engine.log")
            under_way = wait_for(lambda: os.path.exists(engine_log)
                                 and "slow cycle started" in read(engine_log), GUARD_SECONDS)
            pids = {name: children(process.pid).get(PROGRAMS[name][1]) for name in PROGRAMS}
            self.assertTrue(under_way and all(pids.values()),
                            "the replay is not under way: %s\n%s" % (pids, read(said.name)))
            if program is None:
                os.killpg(process.pid, signal_number)
            else:
                os.kill(pids[program], signal_number)
            status, text = self.finish(process, said, END_AFTER_KILL_SECONDS)
        else:
            status, text = self.finish(process, said, GUARD_SECONDS)
        return status, text, pids

    def plant_links(self, kind, out):
        """Links at the lock, the settings copy and the engine log; returns {what: (link,
        target)}. The targets are files with content, or paths that do not exist."""
        targets = os.path.join(os.path.dirname(out), "targets")
        os.mkdir(targets)
        os.makedirs(os.path.join(out, "replay"), exist_ok=True)
        planted = {}
        for what, path in LINKED.items():
            link = self.lock() if path is None else os.path.join(out, path)
            target = os.path.join(targets, what.replace(" ", "_"))
            if kind == "to files":
                with open(target, "w") as precious:
                    precious.write("precious " + what + "\n")
            os.symlink(target, link)
            planted[what] = (link, target)
        return planted

    def case_folder(self, name):
        """A folder for one replay, with its own TMPDIR."""
        folder = os.path.join(self.folder, re.sub("[^a-z]+", "_", name.lower()))
        os.mkdir(folder)
        os.chmod(folder, 0o755)
        self.tmp = os.path.join(folder, "tmp")  # TMPDIR, shared by all users like /tmp
        os.mkdir(self.tmp)
        os.chmod(self.tmp, 0o1777)
        return folder


class ReplayScriptTest(ReplayFixture):
    def test_replays(self):
        for case in CASES:
            with self.subTest(case.name):
                self.run_case(case)

    def test_lost_input_is_said_after_a_whole_replay(self):
        """A file of the archive whose lines give no record (its headers are clock times): the
        input provider (or the batch replay) replays the other files and ends with status 2;
        every record of them still reaches the engine, and the script says after its summary
        that part of the archive was lost, with status 1."""
        archive = os.path.join(self.folder, "lost")
        shutil.copytree(self.archives[False], archive)
        with open(os.path.join(archive, "brk1_2012_03_06"), "w") as lost:
            lost.write("10:00:00\n11JEC11CT701;1\n")
        for options, program, log in (((), "the input provider", "input_provider.log"),
                                      (("--batch",), "the batch replay", "replay_batch.log")):
            with self.subTest(options=options):
                remove_queues()
                out = os.path.join(self.case_folder("lost input" + "".join(options)), "out")
                process, said = self.start(out, archive, os.getuid(), options=options)
                status, text = self.finish(process, said, GUARD_SECONDS)
                self.assertEqual(1, status, text)
                if not options:  # the test engine's day files count the records it took
                    self.assertEqual(DAY_FILES, day_files(out), text)
                lines = text.splitlines()
                self.assertRegex(lines[-2], "^" + SUMMARY % 30 + "$", text)
                self.assertEqual("replay: %s could not replay all of the archive (status 2), "
                                 "see %s" % (program, os.path.join(out, "replay", log)),
                                 lines[-1], text)
                self.assertNotIn("ended before the end", text)

    def test_output_folder_in_use_is_left_alone(self):
        """An output folder whose lock an engine holds: the script starts nothing and writes
        nothing there, through the queues or in one process (status 1)."""
        out = os.path.join(self.case_folder("folder in use"), "out")
        os.makedirs(out)
        lock = os.path.join(out, ENGINE_LOCK)
        with open(lock, "w") as held:
            held.write("4242\n")
            held.flush()
            fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
            for options in ((), ("--batch",)):
                with self.subTest(options=options):
                    process, said = self.start(out, self.archives[False], os.getuid(),
                                               options=options)
                    status, text = self.finish(process, said, GUARD_SECONDS)
                    self.assertEqual(1, status, text)
                    self.assertEqual("replay: %s is in use by another engine (it holds %s); "
                                     "nothing was started\n" % (out, lock), text)
                    self.assertEqual([ENGINE_LOCK], os.listdir(out))
                    self.assertEqual("4242\n", read(lock))

    def test_engine_that_refuses_the_folder_is_named(self):
        """An engine that refuses to start because its output folder is in use (status 3, an
        engine that took the folder after the script looked): the script names the reason and
        ends the others (status 1)."""
        folder = self.case_folder("refusing engine")
        stand_in = os.path.join(folder, "engine")
        with open(stand_in, "w") as program:
            program.write("#!/bin/sh\nexit 3\n")
        os.chmod(stand_in, 0o755)
        out = os.path.join(folder, "out")
        process, said = self.start(out, self.archives[False], os.getuid(),
                                   options=("--engine", stand_in))
        status, text = self.finish(process, said, GUARD_SECONDS)
        self.assertEqual(1, status, text)
        self.assertEqual("replay: the engine refused to start (status 3): %s is in use by another "
                         "engine or cannot be locked, see %s/replay/engine.log" % (out, out),
                         text.splitlines()[-1])
        self.assertEqual({}, day_files(out), text)

    def run_case(self, case):
        remove_queues()
        if case.user != os.getuid() and os.getuid() != 0:
            self.skipTest("another user's replay needs root to start it")
        out = os.path.join(self.case_folder(case.name), "out")
        if case.root_replays_first:
            status, text, _ = self.replay(Case("root"), out + "_root", os.getuid())
            self.assertEqual(0, status, text)
            left = [name for name in os.listdir(self.tmp)
                    if os.lstat(os.path.join(self.tmp, name)).st_uid == os.getuid()]
            self.assertNotEqual([], left, "root's replay left its lock in the shared TMPDIR")
        for name, size, messages in case.stale:
            plant_queue(name, size, messages)
        links = self.plant_links(case.links, out) if case.links else {}

        status, text, pids = self.replay(case, out, case.user)

        # What the replay did first, then what the script said about it.
        if case.day_files is not None:
            self.assertEqual(case.day_files, day_files(out), text)
            self.assertEqual(zone_lines(case.day_files), zone_files(out), text)
        self.assertEqual(case.starts, os.path.exists(os.path.join(out, "replay")), text)
        self.check_links(case, links)
        if case.kill:
            self.check_kill(case, out, text, pids)
        for name in (INPUT_QUEUE, OUTPUT_QUEUE):
            self.assertEqual(name in case.queues_left, queue_exists(name), name + "\n" + text)
        self.assertEqual(case.status, status, text)
        places = {"out": out}
        places.update({what: link for what, (link, _) in links.items()})
        lines = text.splitlines()
        for line in case.said:
            pattern = re.escape(line.format(**places)).replace(re.escape("(*)"), r"\([^)]+\)")
            self.assertTrue(any(re.fullmatch(pattern, said) for said in lines),
                            "no line %r in\n%s" % (line, text))

    def check_links(self, case, links):
        """Each link was replaced by a new file, and its target is as it was."""
        for what, (link, target) in links.items():
            self.assertFalse(os.path.islink(link), what)
            self.assertTrue(os.path.isfile(link), what)
            if case.links == "to files":
                self.assertEqual("precious " + what + "\n", read(target), what)
            else:
                self.assertFalse(os.path.lexists(target), what)
        if "settings" in links:
            self.assertEqual(read(PATHS["settings"]), read(links["settings"][0]))
        if "engine log" in links:
            self.assertIn("\ninterrupt received\n", read(links["engine log"][0]))

    def check_kill(self, case, out, text, pids):
        """No program is left running, the others were ended rather than killed, and only the
        killed program (none after an interrupt) is named."""
        program = case.kill[0]
        self.assertEqual([], [name for name, pid in pids.items() if running(pid)], text)
        if program != "engine":
            # The engine, told to end, wrote the running day.
            self.assertIn("\ninterrupt received\n", read(os.path.join(out, "replay", "engine.log")))
            self.assertTrue(os.path.exists(os.path.join(out, DAY + "7_TolmoT.tol")), text)
        named = re.findall(r"^replay: (.*) ended before the end of the replay", text, re.MULTILINE)
        self.assertEqual({PROGRAMS[program][0]} if program else set(), set(named), text)


# "replay: 30 records replayed in 3 s (10 records/s); 2 days written, 2012-03-07 to 2012-03-08"
SUMMARY = (r"replay: %d records replayed in \d+ s \(\d+ records/s\); "
           r"2 days written, 2012-03-07 to 2012-03-08")
# "archive at 2012-03-07 23:59:52 (50.0 %), about 4 s left, 3 records/s, 8 records; engine, ..."
PROGRESS = (r"archive at 2012-03-0[78] \d\d:\d\d:\d\d \(\d+\.\d %\)(, about \d+ s left)?, "
            r"\d+ records/s, \d+ records; engine, input provider, output receiver, emulation "
            r"controller running")
STOPPED = re.compile(r"replay: stopped at (2012-03-0[78] \d\d:\d\d:\d\d) of the archive: (\d+) "
                     r"records, (\d+\.\d) % of the archive, after \d+ s")
LONG_SECONDS = 60  # 15 records on the 7th, 45 on the 8th; 30 slow cycles, about 15 s


class ProgressTest(ReplayFixture):
    """A slow archive of a minute, so that the provider runs long enough to be shown (it ends
    ten records before the engine)."""

    def setUp(self):
        super().setUp()
        self.long = os.path.join(self.folder, "long")
        subprocess.run([PATHS["maker"], self.long, "2012-03-07T23:59:45", str(LONG_SECONDS)],
                       check=True, stdout=subprocess.DEVNULL, timeout=GUARD_SECONDS)
        slow_down(self.long)

    def test_pipe_shows_plain_lines_and_ends_with_the_summary(self):
        out = os.path.join(self.case_folder("pipe"), "out")
        # The batch replay is over within the first five seconds: its summary only.
        for options, archive, records in (((), self.long, LONG_SECONDS),
                                          (("--batch",), self.archives[False], 30)):
            with self.subTest(options=options):
                target = out + "".join(options)
                process, _ = self.start(target, archive, os.getuid(), stdout=subprocess.PIPE,
                                        options=options)
                text, _ = process.communicate(timeout=GUARD_SECONDS)
                text = text.decode()
                self.assertEqual(0, process.returncode, text)
                self.assertNotIn("\r", text)
                lines = text.splitlines()
                self.assertRegex(lines[-1], "^" + SUMMARY % records + "$", text)
                if not options:
                    shown = [line for line in lines if line.startswith("replay: archive at ")]
                    self.assertTrue(shown, text)
                    for line in shown:
                        self.assertRegex(line, "^replay: " + PROGRESS + "$")
                    # The controller's status line (pids and ticks) only in its log.
                    self.assertNotIn("[ time : ", text)
                    self.assertIn("[ time : ",
                                  read(os.path.join(target, "replay", "emulation_control.log")))

    def test_terminal_shows_one_line_redrawn(self):
        out = os.path.join(self.case_folder("terminal"), "out")
        main, secondary = pty.openpty()
        # Wide enough for the whole line, which is cut to the terminal's width.
        fcntl.ioctl(secondary, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 200, 0, 0))
        process, _ = self.start(out, self.long, os.getuid(), stdout=secondary)
        os.close(secondary)
        text = b""
        deadline = time.monotonic() + GUARD_SECONDS
        while time.monotonic() < deadline:
            try:
                chunk = os.read(main, 4096)
            except OSError:  # EIO: every writer has closed the terminal
                break
            if not chunk:
                break
            text += chunk
        os.close(main)
        self.assertEqual(0, process.wait(timeout=GUARD_SECONDS), text)
        text = text.decode()
        redraws = re.findall("\r\x1b\\[K(" + PROGRESS[:-len("running")] + ")", text)
        self.assertGreaterEqual(len(redraws), 3, repr(text))
        self.assertNotIn("[ time : ", text)
        self.assertRegex(text.splitlines()[-1], "^" + SUMMARY % LONG_SECONDS + "$")

    def test_interrupt_says_how_far_the_replay_got(self):
        out = os.path.join(self.case_folder("interrupt"), "out")
        process, said = self.start(out, self.long, os.getuid())
        engine_log = os.path.join(out, "replay", "engine.log")
        self.assertTrue(wait_for(lambda: os.path.exists(engine_log)
                                 and "slow cycle started" in read(engine_log), GUARD_SECONDS))
        time.sleep(2)  # past the provider's first writes of its progress
        os.killpg(process.pid, signal.SIGINT)
        status, text = self.finish(process, said, END_AFTER_KILL_SECONDS)
        self.assertEqual(1, status, text)
        lines = text.splitlines()
        self.assertEqual("replay: interrupted before the end of the archive", lines[-1], text)
        stopped = STOPPED.fullmatch(lines[-2])
        self.assertTrue(stopped, text)
        reached, records, share = stopped.group(1), int(stopped.group(2)), stopped.group(3)
        self.assertTrue(1 <= records < LONG_SECONDS, text)
        first = time.strptime("2012-03-07 23:59:45", "%Y-%m-%d %H:%M:%S")
        self.assertEqual(time.strftime("%Y-%m-%d %H:%M:%S",
                                       time.gmtime(calendar.timegm(first) + records - 1)),
                         reached)
        sizes = [os.path.getsize(os.path.join(self.long, name))
                 for name in ("brk1_2012_03_07", "brk1_2012_03_08")]
        tenths = sizes[0] * 1000 // sum(sizes) if records <= 15 else 1000
        self.assertEqual("%d.%d" % (tenths // 10, tenths % 10), share, text)

    def test_interrupt_of_a_batch_replay(self):
        """replay_batch ignores Ctrl-C, started in the background: the script ends it, says how
        far it got and ends as Ctrl-C ends a program. 40,000 records from 20:00:00 keep it busy
        for a second or two."""
        archive = os.path.join(self.folder, "batch")
        subprocess.run([PATHS["maker"], archive, "2012-03-07T20:00:00", "40000"], check=True,
                       stdout=subprocess.DEVNULL, timeout=GUARD_SECONDS)
        out = os.path.join(self.case_folder("batch interrupt"), "out")
        process, said = self.start(out, archive, os.getuid(), options=("--batch",))
        batch_log = os.path.join(out, "replay", "replay_batch.log")
        self.assertTrue(wait_for(lambda: os.path.exists(batch_log)
                                 and "Time from day start 20" in read(batch_log), GUARD_SECONDS))
        os.killpg(process.pid, signal.SIGINT)
        status, text = self.finish(process, said, END_AFTER_KILL_SECONDS)
        self.assertEqual(-signal.SIGINT, status, text)
        lines = text.splitlines()
        self.assertEqual("replay: interrupted before the end of the archive", lines[-1], text)
        stopped = STOPPED.fullmatch(lines[-2])
        self.assertTrue(stopped, text)
        records = int(stopped.group(2))
        self.assertTrue(1 <= records < 40000, text)
        first = time.strptime("2012-03-07 20:00:00", "%Y-%m-%d %H:%M:%S")
        self.assertEqual(time.strftime("%Y-%m-%d %H:%M:%S",
                                       time.gmtime(calendar.timegm(first) + records - 1)),
                         stopped.group(1))
        self.assertTrue(0 < float(stopped.group(3)) < 100, text)
        self.assertFalse(any(name.startswith(".replay.")
                             for name in os.listdir(os.path.join(out, "replay"))), text)


def zone_lines(files):
    """{month folder's zone file: content} that the days of `files` (names as day_files gives
    them) write at TZ=UTC, as the replay runs: one line a day, in date order."""
    zones = {}
    for path in sorted(files):
        folder, name = os.path.split(path)
        day = re.match(r"brk1_(\d{4})_(\d{2})_(\d{2})_TolmoT\.tol$", name)
        if day:
            zone = os.path.join(folder, ZONE_FILE)
            zones[zone] = zones.get(zone, "") + "%s-%s-%s UTC +00:00\n" % day.groups()
    return zones


def zone_files(out):
    """{path under `out`: content} of the zone files."""
    found = {}
    for folder, _, files in os.walk(out):
        if ZONE_FILE in files:
            path = os.path.join(folder, ZONE_FILE)
            found[os.path.relpath(path, out)] = read(path)
    return found


def day_files(out):
    """{path under `out`: content} of every file outside the replay folder, but for the engine's
    saved state for a restart (recovery_*), the lock it holds on the folder, its status files
    and the month folders' zone files (see zone_lines)."""
    written = {}
    for folder, _, files in os.walk(out):
        if os.path.basename(folder) != "replay":
            for name in files:
                if name.startswith("recovery_") or name in (ENGINE_LOCK, ZONE_FILE) + STATUS_FILES:
                    continue
                path = os.path.join(folder, name)
                written[os.path.relpath(path, out)] = read(path)
    return written


def slow_down(folder):
    """Sets the first channel of every block of an even second to 3."""
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        slow = False
        lines = []
        for line in read(path).splitlines():
            if ";" not in line:
                slow = int(line) % 2 == 0
            elif slow and line.startswith(FIRST_CHANNEL + ";"):
                line = FIRST_CHANNEL + ";3"
            lines.append(line)
        with open(path, "w") as archive:
            archive.write("\n".join(lines) + "\n")
        os.chmod(path, 0o644)


def isolate():
    """Runs this test again in new IPC and mount namespaces, with an mqueue file system of the
    new IPC namespace at /dev/mqueue where the machine has one. Returns the exit status, or
    None when the namespaces cannot be made here."""
    if os.environ.get(ISOLATED) or os.getuid() != 0 or not shutil.which("unshare"):
        return None
    mount = ("if [ -d /dev/mqueue ]; then mount -t mqueue mqueue /dev/mqueue || exit 1; fi; "
             'exec "$@"')
    command = ["unshare", "--ipc", "--mount", "--propagation", "private", "/bin/sh", "-c",
               mount, "sh", sys.executable] + sys.argv
    probe = subprocess.run(["unshare", "--ipc", "--mount", "true"], stderr=subprocess.DEVNULL)
    if probe.returncode != 0:
        return None
    return subprocess.run(command, env=dict(os.environ, **{ISOLATED: "1"})).returncode


def main():
    parser = argparse.ArgumentParser()
    for name in ("script", "bin", "engine", "maker", "settings"):
        parser.add_argument("--" + name, required=True)
    args, rest = parser.parse_known_args()
    PATHS.update({name: os.path.abspath(path) for name, path in vars(args).items()})
    status = isolate()
    if status is not None:
        return status
    if not os.environ.get(ISOLATED):
        print("replay_script_test: no namespaces of its own here; it uses the machine's queues",
              file=sys.stderr)
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
