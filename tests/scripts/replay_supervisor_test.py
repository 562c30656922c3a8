#!/usr/bin/python3
"""scripts/replay_supervisor.py in-process, with stand-ins for the five programs of a replay:
tiny scripts that do what a scenario asks, write their progress files and end with the given
statuses, so that every way a replay ends is shown without the real programs' timing.

    replay_supervisor_test.py --scripts DIR --reader PROGRAM [unittest arguments]

The stand-ins learn their scenario from a JSON file named by REPLAY_STAND_IN. The engine says
READY=1 on NOTIFY_SOCKET (unless it refuses to start), and when it is ended writes the day files
of the 7th and the 8th of March 2012 and ends with status 1, as the engine does. The controller
names queues of this test's own (`--queues`), watches the pids it is given and, when one ends or
on Ctrl-C, writes its progress file first and then ends the others. The provider (and the batch
replay) writes the progress its scenario gives and ends with its status; one that is to be
interrupted sends SIGINT to its parent, the supervisor, as Ctrl-C would. A batch replay that
went through the archive writes the same two day files. The day-file reader that lists them
at the end is the real one.

The texts expected are those of the README's "Replaying an archive", with the figures of the
scenarios worked by hand.
"""

import argparse
import contextlib
import ctypes
import ctypes.util
import errno
import fcntl
import io
import json
import os
import pwd
import re
import shutil
import signal
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

supervisor = None  # scripts/replay_supervisor.py, imported in main()

INPUT_QUEUE = "/replay_supervisor_test.%d.in" % os.getpid()
OUTPUT_QUEUE = "/replay_supervisor_test.%d.out" % os.getpid()

STAND_IN = r'''#!/usr/bin/python3
import json, os, signal, socket, sys, time
sys.dont_write_bytecode = True
name = os.path.basename(sys.argv[0])
with open(os.environ["REPLAY_STAND_IN"]) as scenario_file:
    scenario = json.load(scenario_file).get(name, {})
stop = []
def stopped(*_):
    stop.append(True)

def write(path, text):
    with open(path + ".new", "w") as progress:
        progress.write(text)
    os.rename(path + ".new", path)

def figures(progress):
    return "".join("%s %s\n" % item for item in progress.items())

def ended(pid):
    try:
        with open("/proc/%s/stat" % pid) as stat:
            line = stat.read()
    except OSError:
        return True
    return line[line.rindex(")") + 2] in "ZX"

def write_days(out):
    for day in ("07", "08"):
        folder = os.path.join(out, "brk1_2012_03")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "brk1_2012_03_%s_TolmoT.tol" % day), "w") as report:
            report.write("day %s\n" % day)

def end(status):
    if status >= 128:
        os.kill(os.getpid(), status - 128)
    sys.exit(status)

if name == "engine":
    signal.signal(signal.SIGTERM, stopped)
    signal.signal(signal.SIGINT, stopped)
    if scenario.get("signals_parent"):
        os.kill(os.getppid(), scenario["signals_parent"])
    if scenario.get("ready", True):
        address = os.environ["NOTIFY_SOCKET"]
        address = "\0" + address[1:] if address.startswith("@") else address
        # From a child of the engine, whose readiness is no engine's.
        if scenario.get("ready_from_child") and os.fork() == 0:
            with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM) as notify:
                notify.sendto(b"READY=1", address)
            os._exit(0)
        if not scenario.get("ready_from_child"):
            with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM) as notify:
                notify.sendto(b"READY=1\nSTATUS=waiting for the first record", address)
    deadline = time.monotonic() + scenario.get("after", 3600)
    while not stop and time.monotonic() < deadline:
        time.sleep(0.02)
    if stop:
        write_days(sys.argv[1])
        sys.exit(scenario.get("stopped", 1))
    end(scenario.get("status", 0))
elif name == "emulation_control":
    if sys.argv[1:] == ["--queues"]:
        print(scenario["queues"][0])
        print(scenario["queues"][1])
        sys.exit(0)
    signal.signal(signal.SIGINT, stopped)
    if "status" in scenario:  # refuses its arguments before it watches
        print("incorrect input parameters", flush=True)
        sys.exit(scenario["status"])
    path, pids = sys.argv[2], sys.argv[3::2]
    state = {"watching": 1, "ended": "-", "interrupted": 0, "records_left": 0, "finished": 0}
    print("watching %s\n" % " ".join(pids), flush=True)
    write(path, figures(state))
    while not stop:
        found = [pid for pid in pids if ended(pid)]
        if found:
            state["ended"] = found[0]
            state["records_left"] = scenario.get("records_left", 0)
            break
        print("\r[ time ]", end="", flush=True)
        time.sleep(0.05)
    state["interrupted"] = 1 if stop else 0
    write(path, figures(state))
    print("\nending the others", flush=True)
    for pid in pids:
        if not ended(pid):
            os.kill(int(pid), signal.SIGTERM)
    deadline = time.monotonic() + 5
    while not all(ended(pid) for pid in pids) and time.monotonic() < deadline:
        time.sleep(0.02)
    state["finished"] = 1
    write(path, figures(state))
    sys.exit(0)
elif name in ("input_provider", "replay_batch"):
    path = sys.argv[2]
    write(path, figures(scenario.get("progress", {"records": 0, "archive_time": "-"})))
    print("the last line of", name, flush=True)
    time.sleep(scenario.get("after", 0.2))
    if scenario.get("interrupts"):
        os.kill(os.getppid(), signal.SIGINT)
    if scenario.get("hangs") or scenario.get("interrupts"):
        time.sleep(3600)
    if name == "replay_batch" and scenario.get("progress"):
        write_days(sys.argv[4])
    end(scenario.get("status", 0))
elif name == "output_receiver":
    time.sleep(scenario.get("after", 3600))
    end(scenario.get("status", 0))
'''

WHOLE = {"records": 30, "archive_time": "2012-03-08 00:00:14", "bytes_read": 2000,
         "bytes_total": 2000, "finished": 1}
PART = {"records": 12, "archive_time": "2012-03-07 23:59:56", "bytes_read": 500,
        "bytes_total": 2000, "finished": 0}
# Lines with figures of the wall clock, as patterns; every other line expected is a text.
SUMMARY = re.compile(r"replay: 30 records replayed in \d+ s \([\d,]+ records/s\); 2 days "
                     r"written, 2012-03-07 to 2012-03-08")
STOPPED = re.compile(r"replay: stopped at 2012-03-07 23:59:56 of the archive: 12 records, "
                     r"25\.0 % of the archive, after \d+ s")
STOPPED_FIRST = re.compile(r"replay: stopped before the first record of the archive, "
                           r"after \d+ s")


def _libc():
    library = ctypes.CDLL(None, use_errno=True)
    if not hasattr(library, "mq_open"):
        library = ctypes.CDLL(ctypes.util.find_library("rt"), use_errno=True)
    library.mq_open.restype = ctypes.c_int
    library.mq_unlink.argtypes = [ctypes.c_char_p]
    return library


LIBC = _libc()


def queue_exists(name):
    queue = LIBC.mq_open(name.encode(), os.O_RDONLY)
    if queue >= 0:
        LIBC.mq_close(queue)
        return True
    return ctypes.get_errno() != errno.ENOENT


def make_queue(name):
    queue = LIBC.mq_open(name.encode(), os.O_RDWR | os.O_CREAT, ctypes.c_uint(0o600), None)
    if queue < 0:
        raise OSError(ctypes.get_errno(), "mq_open " + name)
    LIBC.mq_close(queue)


READER = []  # the day-file reader's program


class SupervisorFixture(unittest.TestCase):
    """A folder with the stand-ins, an archive folder, the settings and a TMPDIR of its own."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="replay_supervisor_test.")
        self.bin = os.path.join(self.folder, "bin")
        os.mkdir(self.bin)
        for name in ("engine", "input_provider", "emulation_control", "output_receiver",
                     "replay_batch"):
            path = os.path.join(self.bin, name)
            with open(path, "w") as program:
                program.write(STAND_IN)
            os.chmod(path, 0o755)
        os.symlink(READER[0], os.path.join(self.bin, "dayfile_reader"))
        self.archive = os.path.join(self.folder, "archive")
        os.mkdir(self.archive)
        self.settings = os.path.join(self.folder, "settings.xml")
        with open(self.settings, "w") as settings:
            settings.write("<Settings/>\n")
        self.scenario = os.path.join(self.folder, "scenario.json")
        self.tmp = os.path.join(self.folder, "tmp")
        os.mkdir(self.tmp)
        saved = dict(os.environ)
        self.addCleanup(lambda: (os.environ.clear(), os.environ.update(saved)))
        os.environ.pop("XDG_RUNTIME_DIR", None)
        os.environ.update(TMPDIR=self.tmp, REPLAY_STAND_IN=self.scenario)
        self.count = 0

    def tearDown(self):
        for name in (INPUT_QUEUE, OUTPUT_QUEUE):
            LIBC.mq_unlink(name.encode())
        shutil.rmtree(self.folder, ignore_errors=True)

    def replay(self, scenario, options=()):
        """Runs a replay of the scenario into a new output folder; returns its status, what it
        printed (standard output and error as one text) and the output folder."""
        scenario = dict(scenario)
        controller = dict(scenario.get("emulation_control", {}))
        controller["queues"] = [INPUT_QUEUE, OUTPUT_QUEUE]
        scenario["emulation_control"] = controller
        with open(self.scenario, "w") as file:
            json.dump(scenario, file)
        self.count += 1
        out = os.path.join(self.folder, "out%d" % self.count)
        said = io.StringIO()
        with contextlib.redirect_stdout(said), contextlib.redirect_stderr(said):
            status = supervisor.run(["--bin", self.bin, "--settings", self.settings]
                                    + list(options) + [self.archive, out])
        return status, said.getvalue(), out

    def assert_ends_with(self, expected, text, out):
        """The last lines of `text` are `expected`: patterns, or texts where {out} stands for
        the output folder."""
        lines = text.splitlines()[-len(expected):]
        self.assertEqual(len(expected), len(lines), text)
        for wanted, line in zip(expected, lines):
            if isinstance(wanted, str):
                self.assertEqual(wanted.replace("{out}", out), line, text)
            else:
                self.assertRegex(line, wanted, text)


class EndsTest(SupervisorFixture):
    def test_ends_of_a_replay_through_the_queues(self):
        """How each end is told: the last lines (worked from the README's texts), the status,
        and that no stand-in and no queue is left behind."""
        log = "{out}/replay/%s.log"
        cases = [
            ("normal end", {"input_provider": {"progress": WHOLE}}, 0, [SUMMARY]),
            ("part of the archive lost",
             {"input_provider": {"progress": WHOLE, "status": 2}}, 1,
             [SUMMARY, "replay: the input provider could not replay all of the archive (status "
              "2), see " + log % "input_provider"]),
            ("the provider replays nothing",
             {"input_provider": {"status": 1}}, 1,
             [STOPPED_FIRST, "replay: the input provider ended before the end of the replay, "
              "status 1, see " + log % "input_provider"]),
            ("the receiver ends early",
             {"input_provider": {"progress": PART, "hangs": True},
              "output_receiver": {"after": 0.5, "status": 3}}, 1,
             [STOPPED, "replay: the output receiver ended before the end of the replay, status "
              "3, see " + log % "output_receiver"]),
            ("the engine is killed",
             {"input_provider": {"progress": PART, "hangs": True},
              "engine": {"after": 0.5, "status": 128 + signal.SIGKILL}}, 1,
             [STOPPED, "replay: the engine ended before the end of the replay, status 137 "
              "(killed by SIGKILL), see " + log % "engine"]),
            ("the engine refuses its folder", {"engine": {"ready": False, "after": 0,
                                                          "status": 3}}, 1,
             ["replay: the engine refused to start (status 3): {out} is in use by another "
              "engine or cannot be locked, see " + log % "engine"]),
            ("the engine does not start", {"engine": {"ready": False, "after": 0,
                                                      "status": 1}}, 1,
             ["replay: the engine did not start (status 1), see " + log % "engine"]),
            ("the engine leaves records queued",
             {"input_provider": {"progress": WHOLE},
              "emulation_control": {"records_left": 6}}, 1,
             ["replay: the engine did not take the whole archive, see "
              + log % "emulation_control"]),
            ("the engine ends otherwise when it is ended",
             {"input_provider": {"progress": WHOLE}, "engine": {"stopped": 4}}, 1,
             ["replay: the engine ended on its own (status 4), see " + log % "engine"]),
            ("Ctrl-C", {"input_provider": {"progress": PART, "interrupts": True}}, 1,
             [STOPPED, "replay: interrupted before the end of the archive"]),
            ("SIGTERM while starting",
             {"engine": {"ready": False, "signals_parent": signal.SIGTERM}}, 1,
             ["replay: stopped while starting"]),
            ("the controller does not start", {"emulation_control": {"status": 1}}, 1,
             ["replay: the emulation controller did not start, see "
              + log % "emulation_control"]),
        ]
        for name, scenario, status, last_lines in cases:
            with self.subTest(name):
                got, text, out = self.replay(scenario)
                self.assertEqual(status, got, text)
                self.assert_ends_with(last_lines, text, out)
                self.assertEqual([], [name for name in os.listdir(os.path.join(out, "replay"))
                                      if name.startswith(".replay.")], text)
                self.assertFalse(queue_exists(INPUT_QUEUE) or queue_exists(OUTPUT_QUEUE), text)
                self.assertEqual([], self.children(), text)

    def test_readiness_is_the_engines_own(self):
        """READY=1 from another process (here a child of the engine) is not the engine's: the
        replay waits for the engine's own until its patience ends (made short here)."""
        patience = supervisor.START_STEPS
        supervisor.START_STEPS = 10
        self.addCleanup(setattr, supervisor, "START_STEPS", patience)
        status, text, out = self.replay({"engine": {"ready_from_child": True}})
        self.assertEqual(1, status, text)
        self.assertEqual("replay: the engine did not open its queues, see %s/replay/engine.log"
                         % out, text.splitlines()[-1])
        self.assertEqual([], self.children(), text)

    def children(self):
        """The stand-ins still running as children of this process."""
        left = []
        for entry in os.listdir("/proc"):
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    line = stat.read()
            except OSError:
                continue
            fields = line[line.rindex(")") + 2:].split()
            if int(fields[1]) == os.getpid() and fields[0] not in "ZX":
                left.append(line)
        return left

    def test_what_the_replay_shows_and_keeps(self):
        """The controller's lines are shown but for its status line, which only its log keeps;
        the day files are listed; the programs' logs are kept."""
        status, text, out = self.replay({"input_provider": {"progress": WHOLE}})
        self.assertEqual(0, status, text)
        self.assertNotIn("\r", text)
        self.assertIn("\nending the others\n", text)
        with open(os.path.join(out, "replay", "emulation_control.log"), newline="") as log:
            self.assertIn("\r[ time ]", log.read())
        with open(os.path.join(out, "replay", "input_provider.log")) as log:
            self.assertEqual("the last line of input_provider\n", log.read())
        self.assertIn("replay: day files are in %s:\n  %s/brk1_2012_03/brk1_2012_03_07_TolmoT.tol"
                      "\n  %s/brk1_2012_03/brk1_2012_03_08_TolmoT.tol\n" % (out, out, out), text)
        with open(os.path.join(out, "replay", "settings.xml")) as copy:
            self.assertEqual("<Settings/>\n", copy.read())

    def test_stale_queues_go_before_the_replay_starts(self):
        """The queues the controller names, left by an earlier replay, are removed and said."""
        make_queue(INPUT_QUEUE)
        status, text, _ = self.replay({"input_provider": {"progress": WHOLE}})
        self.assertEqual(0, status, text)
        self.assertIn("replay: removed the queue %s left by an earlier replay" % INPUT_QUEUE,
                      text.splitlines())
        self.assertNotIn(OUTPUT_QUEUE, text)


class RefusalsTest(SupervisorFixture):
    def test_lock_held_by_another_replay(self):
        """A second replay of the same user is refused before it starts anything."""
        lock = supervisor.lock_path()
        self.assertEqual(self.tmp, os.path.dirname(lock))
        with open(lock, "w") as held:
            fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
            status, text, out = self.replay({"input_provider": {"progress": WHOLE}})
        self.assertEqual(1, status, text)
        self.assertEqual("replay: another replay by %s is running here (it holds %s)\n"
                         % (pwd.getpwuid(os.geteuid()).pw_name, lock), text)
        self.assertFalse(os.path.exists(out), text)

    def test_output_folder_locked_by_another_engine(self):
        """An output folder an engine holds is left alone, through the queues and in one
        process."""
        for options in ((), ("--batch",)):
            with self.subTest(options=options):
                out = os.path.join(self.folder, "out%d" % (self.count + 1))
                os.makedirs(out)
                lock = os.path.join(out, "tolmo_engine.lock")
                with open(lock, "w") as held:
                    fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
                    status, text, _ = self.replay({}, options)
                self.assertEqual(1, status, text)
                self.assertEqual("replay: %s is in use by another engine (it holds %s); nothing "
                                 "was started\n" % (out, lock), text)
                self.assertEqual(["tolmo_engine.lock"], os.listdir(out))

    def test_usage_errors(self):
        """The usage line and status 2 for a command line the script refuses; "--" ends the
        options, so that an archive named "-a" is looked for."""
        usage = ("usage: replay.sh [--settings FILE] [--bin DIR] [--engine PROGRAM] [--batch] "
                 "ARCHIVE OUTPUT_FOLDER\n")
        for arguments, status, said in (([], 2, usage), (["a"], 2, usage),
                                        (["-x", "a", "b"], 2, usage),
                                        (["--settings"], 2, usage),
                                        (["a", "--batch", "b"], 2, usage),
                                        (["--", "-a", "b"], 1, "replay: no archive at -a\n")):
            with self.subTest(arguments=arguments):
                text = io.StringIO()
                with contextlib.redirect_stdout(text), contextlib.redirect_stderr(text):
                    self.assertEqual(status, supervisor.run(arguments))
                self.assertEqual(said, text.getvalue())


class BatchTest(SupervisorFixture):
    def test_ends_of_a_batch_replay(self):
        log = "{out}/replay/replay_batch.log"
        cases = [
            ("whole", {"progress": WHOLE}, 0, [SUMMARY]),
            ("part lost", {"progress": WHOLE, "status": 2}, 1,
             [SUMMARY, "replay: the batch replay could not replay all of the archive (status 2), "
              "see " + log]),
            ("nothing replayed", {"status": 1}, 1,
             [STOPPED_FIRST, "replay: the batch replay ended with status 1, see " + log]),
            ("Ctrl-C", {"progress": PART, "interrupts": True}, supervisor.BATCH_INTERRUPTED,
             [STOPPED, "replay: interrupted before the end of the archive"]),
        ]
        for name, scenario, status, last_lines in cases:
            with self.subTest(name):
                got, text, out = self.replay({"replay_batch": scenario}, ("--batch",))
                self.assertEqual(status, got, text)
                self.assert_ends_with(last_lines, text, out)
                if status != supervisor.BATCH_INTERRUPTED:
                    self.assertIn("\nthe last line of replay_batch\n", text)
                self.assertEqual([], [name for name in os.listdir(os.path.join(out, "replay"))
                                      if name.startswith(".replay.")], text)


class TextsTest(unittest.TestCase):
    """The figures of the progress and the summary, worked by hand."""

    def test_numbers_and_spans(self):
        for number, text in ((0, "0"), (999, "999"), (1000, "1,000"), (86400, "86,400"),
                             (1234567, "1,234,567")):
            self.assertEqual(text, supervisor.grouped(number))
        for seconds, text in ((0, "0 s"), (59, "59 s"), (60, "1 min 0 s"), (3599, "59 min 59 s"),
                              (3600, "1 h 00 min"), (7384, "2 h 03 min")):
            self.assertEqual(text, supervisor.span(seconds))
        for done, total, text in ((0, 0, ""), (524, 1000, "52.4 %"), (1, 3, "33.3 %"),
                                  (999999, 1000000, "99.9 %"), (10, 10, "100.0 %")):
            self.assertEqual(text, supervisor.archive_share(done, total))
        for code, text in ((2, "status 2"), (128, "status 128"),
                           (137, "status 137 (killed by SIGKILL)"),
                           (143, "status 143 (killed by SIGTERM)")):
            self.assertEqual(text, supervisor.describe_status(code))

    def test_progress_line_and_how_far(self):
        """45,310 records in 2 s, 524 of 1000 bytes read: 22,655 records/s; the time left is
        2 s * 476 / 524, rounded down to whole seconds: 1 s."""
        progress = supervisor.Progress()
        self.assertEqual("waiting for the first record", progress.text(2000000))
        self.assertEqual("stopped before the first record of the archive, after 5 s",
                         progress.how_far(5))
        progress.records, progress.archive_time = 45310, "2012-03-07 23:41:10"
        progress.bytes_read, progress.bytes_total = 524, 1000
        self.assertEqual("archive at 2012-03-07 23:41:10 (52.4 %), about 1 s left, "
                         "22,655 records/s, 45,310 records", progress.text(2000000))
        self.assertEqual("stopped at 2012-03-07 23:41:10 of the archive: 45,310 records, 52.4 % "
                         "of the archive, after 1 min 5 s", progress.how_far(65))

    def test_progress_file_figures_that_are_no_numbers_keep_their_last_value(self):
        with tempfile.NamedTemporaryFile("w", suffix=".progress") as file:
            file.write("records 12\narchive_time 2012-03-07 23:59:56\nbytes_read 500\n"
                       "bytes_total 2000\nfinished 0\n")
            file.flush()
            progress = supervisor.Progress(file.name).read()
            with open(file.name, "w") as again:
                again.write("records x\nbytes_read -1\nbytes_total 3000\n")
            progress.read()
        self.assertEqual((12, "2012-03-07 23:59:56", 500, 3000),
                         (progress.records, progress.archive_time, progress.bytes_read,
                          progress.bytes_total))


def main():
    global supervisor
    parser = argparse.ArgumentParser()
    parser.add_argument("--scripts", required=True)
    parser.add_argument("--reader", required=True)
    known, rest = parser.parse_known_args()
    READER.append(os.path.abspath(known.reader))
    sys.path.insert(0, os.path.abspath(known.scripts))
    import replay_supervisor
    supervisor = replay_supervisor
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
