#!/usr/bin/python3
"""The installed tree: `cmake --install` into a staging folder (DESTDIR, prefix /usr), the files
where the README's "Installing" puts them, the service unit and its environment file naming the
installed paths (the live page's unit too), the copyright file, the changelog and the manual pages, and the demo run from
the staged tree alone: the sample archive from tolmo-make-sample-archive, the installed
replay.sh with the programs it finds by itself, tolmo-dayfile-reader and the chart commands
found on PATH. Then `cpack -G DEB`: the package's contents, its control fields, and what lintian
says about it.

    installed_tree_test.py --build DIR --source DIR [unittest arguments]

The replay runs in its own IPC namespace (and mount namespace, for /dev/mqueue) where the test
can make one; otherwise it uses the machine's queues, so the test never runs alongside the other
tests of the queues.
"""

import argparse
import ctypes
import ctypes.util
import gzip
import json
import os
import re
import shlex
import shutil
import signal
import socket
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unittest
from email.utils import parsedate_to_datetime

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

PATHS = {}
ISOLATED = "INSTALLED_TREE_TEST_ISOLATED"
VERSION = None  # the project's version, from --version

PROGRAMS = ["engine", "input_provider", "emulation_control", "output_receiver", "replay_batch",
            "make_sample_archive", "dayfile_reader", "live_server"]
LIBEXEC = "usr/libexec/tolmo"
SCRIPTS = "usr/share/tolmo/scripts"
UNIT = "usr/lib/systemd/system/tolmo-engine.service"
LIVE_UNIT = "usr/lib/systemd/system/tolmo-live.service"
ENVIRONMENT_FILE = "etc/default/tolmo-engine"
SETTINGS = "etc/tolmo/settings.xml"
SYSUSERS = "usr/lib/sysusers.d/tolmo.conf"

DOCS = "usr/share/doc/tolmo-engine"
MAN = "usr/share/man"

# The commands on PATH and what each leads to: all named tolmo-..., none by a generic name.
LINKS = {
    "tolmo-dayfile-reader": LIBEXEC + "/dayfile_reader",
    "tolmo-make-sample-archive": LIBEXEC + "/make_sample_archive",
    "tolmo-replay": SCRIPTS + "/replay.sh",
    "tolmo-day-charts": SCRIPTS + "/day_charts.py",
    "tolmo-fatigue-overview": SCRIPTS + "/fatigue_overview.py",
    "tolmo-live": LIBEXEC + "/live_server",
}

# The manual pages: one in section 1 for each command on PATH, and the service's, which the unit
# names.
MAN_PAGES = {name: "%s/man1/%s.1.gz" % (MAN, name) for name in LINKS}
MAN_PAGES["tolmo-engine"] = MAN + "/man8/tolmo-engine.8.gz"

COPYRIGHT_FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
# What lintian may still say about the package, all of level I (information), each for a reason:
#   hardening-no-bindnow, hardening-no-fortify-functions: the programs are built with the
#     project's own flags, not with dpkg-buildflags';
#   package-supports-alternative-init-but-no-init.d-script: the service is systemd's only;
#   spare-manual-page: tolmo-engine(8) is the service's page, its program is not on PATH;
#   spelling-error-in-binary: a message of a replay tool.
# Any tag of level E or W fails, and so does any other tag of level I.
LINTIAN_ACCEPTED = {"hardening-no-bindnow", "hardening-no-fortify-functions",
                    "package-supports-alternative-init-but-no-init.d-script",
                    "spare-manual-page", "spelling-error-in-binary"}

# 600 seconds across the midnight of 7 to 8 March 2012: 300 records on each day.
ARCHIVE_START = "2012-03-07T23:55:00"
ARCHIVE_SECONDS = "600"
DAYS = [("brk1_2012_03/brk1_2012_03_07", b"07.03.2012"),
        ("brk1_2012_03/brk1_2012_03_08", b"08.03.2012")]


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=300, **options)


def send_to_input_queue(message):
    """Sends `message` to the engine's input queue, which must exist."""
    libc = ctypes.CDLL(None, use_errno=True)
    if not hasattr(libc, "mq_open"):
        libc = ctypes.CDLL(ctypes.util.find_library("rt"), use_errno=True)
    libc.mq_open.restype = ctypes.c_int
    libc.mq_send.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint]
    queue = libc.mq_open(b"/vornakel_input_mq_t", os.O_WRONLY)
    if queue < 0:
        raise OSError(ctypes.get_errno(), "mq_open /vornakel_input_mq_t")
    try:
        if libc.mq_send(queue, message, len(message), 0) != 0:
            raise OSError(ctypes.get_errno(), "mq_send /vornakel_input_mq_t")
    finally:
        libc.mq_close(queue)


class InstalledTreeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="installed_tree_test.")
        cls.stage = os.path.join(cls.folder, "stage")
        done = run(["cmake", "--install", PATHS["build"], "--prefix", "/usr"],
                   env=dict(os.environ, DESTDIR=cls.stage))
        if done.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + done.stdout + done.stderr)
        # Only what the staged tree holds: no build folder, no source tree on the way.
        cls.environment = {"PATH": os.path.join(cls.stage, "usr/bin") + ":/usr/bin:/bin",
                           "HOME": cls.folder, "TMPDIR": cls.folder, "LANG": "C.UTF-8"}
        cls.deb = None

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def staged(self, path):
        return os.path.join(self.stage, path)

    def read(self, path):
        with open(self.staged(path), encoding="utf-8") as text:
            return text.read()

    def assert_executable_file(self, path):
        mode = os.stat(path).st_mode
        self.assertTrue(stat.S_ISREG(mode), path)
        self.assertTrue(mode & stat.S_IXOTH, "%s is not executable for all" % path)

    def test_programs_scripts_and_links_are_in_their_places(self):
        self.assertEqual(sorted(PROGRAMS), sorted(os.listdir(self.staged(LIBEXEC))),
                         "the programs, and no tests, benchmarks or fuzz targets")
        for program in PROGRAMS:
            with self.subTest(program):
                self.assert_executable_file(self.staged(LIBEXEC + "/" + program))
        for script in ("replay.sh", "replay_supervisor.py", "day_charts.py", "fatigue_overview.py"):
            with self.subTest(script):
                self.assert_executable_file(self.staged(SCRIPTS + "/" + script))
        for module in ("command_line.sh", "dayfile.py", "page_support.py"):
            self.assertTrue(os.path.isfile(self.staged(SCRIPTS + "/" + module)), module)
        self.assertEqual(sorted(LINKS), sorted(os.listdir(self.staged("usr/bin"))))
        for name, target in LINKS.items():
            with self.subTest(name):
                link = self.staged("usr/bin/" + name)
                self.assertTrue(os.path.islink(link), name + " is no link")
                self.assertFalse(os.path.isabs(os.readlink(link)),
                                 name + " must stay inside a staged tree")
                self.assertEqual(os.path.realpath(self.staged(target)), os.path.realpath(link))

    def test_settings_environment_file_and_user_for_the_service(self):
        with open(os.path.join(PATHS["source"], "config/settings.xml"), encoding="utf-8") as f:
            self.assertEqual(f.read(), self.read(SETTINGS))
        self.assertEqual(self.read(SETTINGS), self.read("usr/share/tolmo/config/settings.xml"))
        variables = dict(re.findall(r"^([A-Z_]+)=(.*)$", self.read(ENVIRONMENT_FILE), re.M))
        self.assertEqual({"TOLMO_SETTINGS_DIR": "/etc/tolmo",
                          "TOLMO_OUTPUT_FOLDERS": "/var/lib/tolmo", "TZ": "UTC",
                          "TOLMO_LIVE_LISTEN": "127.0.0.1:8470",
                          "TOLMO_LIVE_NO_DATA_SECONDS": "300"}, variables)
        self.assertRegex(self.read(SYSUSERS), r'(?m)^u tolmo - ".*" /var/lib/tolmo$')

    def test_unit_runs_the_installed_engine_in_the_settings_folder(self):
        unit = self.read(UNIT)
        lines = set(unit.splitlines())
        for line in ("Documentation=man:tolmo-engine(8)",
                     "User=tolmo", "Group=tolmo", "EnvironmentFile=-/etc/default/tolmo-engine",
                     "Environment=TZ=UTC TOLMO_SETTINGS_DIR=/etc/tolmo "
                     "TOLMO_OUTPUT_FOLDERS=/var/lib/tolmo",
                     "StateDirectory=tolmo", "KillSignal=SIGTERM", "SuccessExitStatus=1",
                     "UMask=0007", "WantedBy=multi-user.target",
                     # The engine says when it is ready and that its cycle goes round, from the
                     # main process, which the shell of ExecStart becomes.
                     "Type=notify", "NotifyAccess=main", "WatchdogSec=60s"):
            with self.subTest(line):
                self.assertIn(line, lines)
        # What the command does is tried below; here, that it names the installed engine.
        start = re.search(r"^ExecStart=(.*)$", unit, re.M).group(1)
        self.assertIn(" /usr/libexec/tolmo/engine ", start)
        self.assertNotIn(self.stage, unit)
        self.assertNotRegex(unit, r"@[A-Z_]+@", "a placeholder was left")

    def unit_command(self, settings_dir, output_folders, engine=None, notify_socket=None):
        """Starts the unit's ExecStart as systemd would (with "$$" passed on as "$"), the
        installed engine taken from the staged tree (or `engine` in its place), with
        NOTIFY_SOCKET naming `notify_socket` if given; returns the process and its output
        file."""
        start = re.search(r"^ExecStart=(.*)$", self.read(UNIT), re.M).group(1)
        command = shlex.split(start.replace("$$", "$").replace(
            "/usr/libexec/tolmo/engine", engine or self.staged(LIBEXEC + "/engine")))
        said = tempfile.TemporaryFile(mode="w+", dir=self.folder)
        environment = {"PATH": "/usr/bin:/bin", "TZ": "UTC",
                       "TOLMO_SETTINGS_DIR": settings_dir, "TOLMO_OUTPUT_FOLDERS": output_folders}
        if notify_socket:
            environment["NOTIFY_SOCKET"] = notify_socket
        return subprocess.Popen(command, stdout=said, stderr=subprocess.STDOUT, env=environment,
                                cwd="/"), said

    def test_unit_starts_the_engine_in_the_settings_folder_and_stops_it_cleanly(self):
        outputs = [os.path.join(self.folder, "service_" + name) for name in ("a", "b")]
        for folder in outputs:
            os.makedirs(folder)
        engine, said = self.unit_command(self.staged("etc/tolmo"), " ".join(outputs))
        try:
            for _ in range(100):
                said.seek(0)
                if "Output_provider: mq_open success" in said.read() or engine.poll() is not None:
                    break
                time.sleep(0.1)
            engine.send_signal(signal.SIGTERM)
            status = engine.wait(timeout=30)
        finally:
            if engine.poll() is None:
                engine.kill()
                engine.wait()
        said.seek(0)
        output = said.read()
        said.close()
        self.assertIn("Output_provider: mq_open success", output)
        self.assertIn("interrupt received", output)
        self.assertNotIn("settings.xml", output, "the settings were not read from their folder")
        self.assertEqual(1, status, "the status the unit counts as a clean stop")

    def test_unit_command_tells_systemd_from_the_main_process(self):
        """Started by the unit's command with a stand-in for systemd's notification socket,
        the engine says READY=1 and, at SIGTERM, STOPPING=1, each from the pid systemd started
        (the shell, which execs the engine): what NotifyAccess=main lets through."""
        path = os.path.join(self.folder, "notify")
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        listener.bind(path)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_PASSCRED, 1)
        listener.settimeout(30)
        out = tempfile.mkdtemp(prefix="notify_out.", dir=self.folder)
        engine, said = self.unit_command(self.staged("etc/tolmo"), out, notify_socket=path)

        def next_message():
            text, ancillary, _, _ = listener.recvmsg(4096, socket.CMSG_SPACE(12))
            senders = [struct.unpack("iII", data[:12])[0]
                       for level, kind, data in ancillary
                       if level == socket.SOL_SOCKET and kind == socket.SCM_CREDENTIALS]
            return text.decode(), senders
        try:
            text, senders = next_message()
            self.assertEqual("READY=1\nSTATUS=waiting for the first record", text)
            self.assertEqual([engine.pid], senders)
            engine.send_signal(signal.SIGTERM)
            while not text.startswith("STOPPING=1\n"):
                text, senders = next_message()
            self.assertEqual([engine.pid], senders)
            self.assertEqual(1, engine.wait(timeout=30))
        finally:
            if engine.poll() is None:
                engine.kill()
                engine.wait()
            listener.close()
            said.close()

    def test_unit_refuses_a_missing_settings_folder_or_no_output_folder(self):
        cases = [("no settings folder", os.path.join(self.folder, "nowhere"), self.folder,
                  "nowhere"),
                 ("no output folder", self.staged("etc/tolmo"), " ",
                  "TOLMO_OUTPUT_FOLDERS names no output folder")]
        for name, settings_dir, output_folders, message in cases:
            with self.subTest(name):
                engine, said = self.unit_command(settings_dir, output_folders)
                self.assertEqual(2, engine.wait(timeout=30), "a failure, not a clean stop")
                said.seek(0)
                self.assertIn(message, said.read())
                said.close()

    def unit_restart_rule(self):
        """systemd's rule for the unit's ends, from its Restart, RestartSec,
        RestartPreventExitStatus and SuccessExitStatus: a function of the end (the exit status,
        or minus the signal) and whether systemd asked for it (`systemctl stop`), giving whether
        the end counts as clean and whether a restart follows. With Restart=always every end is
        followed by a restart (after RestartSec) unless systemd asked for it or the status or
        signal is listed in RestartPreventExitStatus; an end is clean with status 0, a status or
        signal listed in SuccessExitStatus, or SIGHUP, SIGINT, SIGTERM or SIGPIPE."""
        unit = self.read(UNIT)
        keys = dict(re.findall(r"^(Restart|RestartSec|RestartPreventExitStatus|SuccessExitStatus)"
                               r"=(.*)$", unit, re.M))
        self.assertEqual("always", keys.get("Restart"))
        self.assertGreater(int(keys.get("RestartSec", "0")), 0)
        prevented = set(keys.get("RestartPreventExitStatus", "").split())
        success = set(keys.get("SuccessExitStatus", "").split())

        def name(status):
            return signal.Signals(-status).name if status < 0 else str(status)

        def rule(status, asked_by_systemd=False):
            clean = (status == 0 or name(status) in success
                     or name(status) in ("SIGHUP", "SIGINT", "SIGTERM", "SIGPIPE"))
            return clean, not asked_by_systemd and name(status) not in prevented
        return rule

    def test_unit_restarts_after_every_end_systemd_did_not_ask_for(self):
        """The unit's restart rule applied to the ends of the engine as the unit's command
        passes them on, with a stand-in in the engine's place that ends each way."""
        rule = self.unit_restart_rule()
        os.makedirs(os.path.join(self.folder, "restart_out"), exist_ok=True)
        cases = [  # name, how the stand-in ends, whether systemd restarts the engine
            ("SIGTERM from elsewhere: the running day written, status 1", "exit 1", True),
            ("a start refused: an output folder in use, status 3", "exit 3", False),
            ("a message that is not a whole record: status 4", "exit 4", True),
            ("a failed send to the output queue: status 5", "exit 5", True),
            ("a crash", "kill -SEGV $$", True),
            ("killed", "kill -KILL $$", True),
            ("out of memory, aborted", "kill -ABRT $$", True),
        ]
        for name, ending, expected in cases:
            with self.subTest(name):
                stand_in = os.path.join(self.folder, "ending")
                with open(stand_in, "w", encoding="utf-8") as program:
                    program.write("#!/bin/sh\n%s\n" % ending)
                os.chmod(stand_in, 0o755)
                engine, said = self.unit_command(self.staged("etc/tolmo"),
                                                 os.path.join(self.folder, "restart_out"),
                                                 engine=stand_in)
                self.assertEqual(expected, rule(engine.wait(timeout=30))[1])
                said.close()
        # The unit's own refusal of a missing output folder list is not followed by a restart.
        engine, said = self.unit_command(self.staged("etc/tolmo"), " ")
        self.assertFalse(rule(engine.wait(timeout=30))[1])
        said.close()

    def wait_for_queues(self, engine, said):
        for _ in range(100):
            said.seek(0)
            if "Output_provider: mq_open success" in said.read() or engine.poll() is not None:
                return
            time.sleep(0.1)

    def test_unit_restart_rule_for_the_engines_own_ends(self):
        """The installed engine started by the unit's command and ended each way: `systemctl
        stop` (SIGTERM) is a clean stop without restart, a SIGTERM from elsewhere a clean end
        that is restarted, a message that is not a whole record (639 bytes) and a crash are
        failures followed by a restart, and a second engine on the same output folder is
        refused without one. Each end but the crash says why in the engine's last line."""
        rule = self.unit_restart_rule()
        cases = [  # name, what ends the engine, asked by systemd, status, clean, restarted, why
            ("systemctl stop", "SIGTERM", True, 1, True, False, "interrupt received"),
            ("a SIGTERM from elsewhere", "SIGTERM", False, 1, True, True, "interrupt received"),
            ("a malformed message", "639 bytes", False, 4, False, True, "input queue failure"),
            # An abort (a failed assertion) stands for a crash: unlike SIGSEGV, the sanitizers
            # leave it to the kernel, so the status is the signal's in every build.
            ("a crash", "SIGABRT", False, -signal.SIGABRT, False, True, None),
            ("a second engine on the folder", "second", False, 3, False, False,
             "its start is refused"),
        ]
        for name, ending, asked, status, clean, restarted, why in cases:
            with self.subTest(name):
                out = tempfile.mkdtemp(prefix="engine_end.", dir=self.folder)
                first, said = self.unit_command(self.staged("etc/tolmo"), out)
                ended, ended_said = first, said
                try:
                    self.wait_for_queues(first, said)
                    if ending == "second":
                        ended, ended_said = self.unit_command(self.staged("etc/tolmo"), out)
                    elif ending == "639 bytes":
                        send_to_input_queue(b"x" * 639)
                    else:
                        first.send_signal(getattr(signal, ending))
                    got = ended.wait(timeout=30)
                finally:
                    for engine in (first, ended):
                        if engine.poll() is None:
                            engine.terminate()
                            engine.wait(timeout=30)
                ended_said.seek(0)
                output = ended_said.read()
                said.close()
                ended_said.close()
                self.assertEqual(status, got, output)
                self.assertEqual((clean, restarted), rule(got, asked), output)
                if why:
                    last = output.splitlines()[-1]
                    self.assertRegex(last, r"^Engine ends: %s.* \(exit status %d\)$"
                                     % (re.escape(why), status), output)

    def test_unit_passes_the_output_folders_as_written(self):
        # Split on blanks, never expanded as file name patterns.
        for name in ("out_a", "out_b"):
            os.makedirs(os.path.join(self.folder, name))
        stand_in = os.path.join(self.folder, "arguments")
        with open(stand_in, "w", encoding="utf-8") as program:
            program.write("#!/bin/sh\nprintf '<%s>\\n' \"$@\"\n")
        os.chmod(stand_in, 0o755)
        pattern = os.path.join(self.folder, "out_*")
        engine, said = self.unit_command(self.staged("etc/tolmo"), "  %s   /var/x " % pattern,
                                         engine=stand_in)
        self.assertEqual(0, engine.wait(timeout=30))
        said.seek(0)
        self.assertEqual("<%s>\n</var/x>\n" % pattern, said.read())
        said.close()

    def test_units_pass_systemd_analyze_verify(self):
        if not shutil.which("systemd-analyze"):
            self.skipTest("systemd-analyze is not installed")
        # The units name /bin/sh and the programs by their installed paths: verified in copies
        # whose ExecStart names programs that exist here; the manual pages their Documentation
        # names are looked up in the staged tree.
        for unit_path, program in ((UNIT, "engine"), (LIVE_UNIT, "live_server")):
            name = os.path.basename(unit_path)
            with self.subTest(name):
                copy = os.path.join(self.folder, name)
                with open(copy, "w", encoding="utf-8") as unit:
                    unit.write(self.read(unit_path).replace(
                        "/usr/libexec/tolmo/" + program, self.staged(LIBEXEC + "/" + program)))
                done = run(["systemd-analyze", "verify", copy],
                           env=dict(os.environ, MANPATH=self.staged(MAN)))
                complaints = [line for line in (done.stdout + done.stderr).splitlines()
                              if name in line]
                self.assertEqual(0, done.returncode, done.stdout + done.stderr)
                self.assertEqual([], complaints)

    def test_live_unit_serves_the_first_output_folder_read_only(self):
        unit = self.read(LIVE_UNIT)
        lines = set(unit.splitlines())
        for line in ("Documentation=man:tolmo-live(1)", "User=tolmo", "Group=tolmo",
                     "EnvironmentFile=-/etc/default/tolmo-engine", "ProtectSystem=strict",
                     "ReadOnlyPaths=-/var/lib/tolmo", "NoNewPrivileges=yes",
                     "CapabilityBoundingSet=", "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX",
                     "WantedBy=multi-user.target"):
            with self.subTest(line):
                self.assertIn(line, lines)
        self.assertNotIn("PrivateNetwork=yes", lines)
        self.assertNotRegex(unit, r"@[A-Z_]+@", "a placeholder was left")
        # The unit's command as systemd runs it ("$$" passed on as "$"), on a free port.
        start = re.search(r"^ExecStart=(.*)$", unit, re.M).group(1)
        self.assertIn(" /usr/libexec/tolmo/live_server ", start)
        command = shlex.split(start.replace("$$", "$").replace(
            "/usr/libexec/tolmo/live_server", self.staged(LIBEXEC + "/live_server")))
        first, second = (os.path.join(self.folder, "live_" + name) for name in ("a", "b"))
        environment = {"PATH": "/usr/bin:/bin", "TOLMO_OUTPUT_FOLDERS": first + " " + second,
                       "TOLMO_LIVE_LISTEN": "127.0.0.1:0", "TOLMO_LIVE_NO_DATA_SECONDS": "300"}
        server = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  env=environment, text=True)
        try:
            line = server.stdout.readline()
        finally:
            server.terminate()
            server.communicate(timeout=30)
        self.assertRegex(line, r"^live_server: serving %s on http://127\.0\.0\.1:\d+/$"
                         % re.escape(first))
        environment["TOLMO_OUTPUT_FOLDERS"] = " "
        done = run(command, env=environment)
        self.assertEqual((2, "tolmo-live: TOLMO_OUTPUT_FOLDERS names no output folder\n"),
                         (done.returncode, done.stderr))


    def test_installed_scripts_print_the_version(self):
        commands = [("replay.sh", ["bash", self.staged(SCRIPTS + "/replay.sh")]),
                    ("replay.sh", [self.staged("usr/bin/tolmo-replay")]),
                    ("day_charts.py", ["/usr/bin/python3", self.staged(SCRIPTS + "/day_charts.py")]),
                    ("day_charts.py", [self.staged("usr/bin/tolmo-day-charts")]),
                    ("fatigue_overview.py", [self.staged("usr/bin/tolmo-fatigue-overview")])]
        for name, command in commands:
            with self.subTest(" ".join(command)):
                done = run(command + ["--version"], env=self.environment, cwd=self.folder)
                self.assertEqual(0, done.returncode, done.stderr)
                self.assertEqual("%s %s\n" % (name, VERSION), done.stdout)

    def test_demo_runs_from_the_installed_tree(self):
        archive = os.path.join(self.folder, "archive")
        out = os.path.join(self.folder, "out")
        done = run(["tolmo-make-sample-archive", archive, ARCHIVE_START, ARCHIVE_SECONDS],
                   env=self.environment, cwd=self.folder)
        self.assertEqual(0, done.returncode, done.stdout + done.stderr)
        self.assertEqual(["brk1_2012_03_07", "brk1_2012_03_08"], sorted(os.listdir(archive)))

        # No --bin, no --settings: the installed programs and the shipped settings.
        done = run(["tolmo-replay", archive, out], env=self.environment, cwd=self.folder)
        self.assertEqual(0, done.returncode, done.stdout + done.stderr)
        with open(os.path.join(out, "replay/settings.xml"), encoding="utf-8") as used:
            self.assertEqual(self.read(SETTINGS), used.read())

        for stem, date in DAYS:
            with self.subTest(stem):
                data = os.path.join(out, stem + "_TolmoT.dat")
                self.assertTrue(os.path.isfile(os.path.join(out, stem + "_TolmoT.tol")))
                with open(data, "rb") as day:
                    self.assertEqual(date, day.read(10))
                done = run(["tolmo-dayfile-reader", "--json", data], env=self.environment)
                self.assertEqual(0, done.returncode, done.stderr)
                self.assertIn(date.decode(), json.dumps(json.loads(done.stdout)))

                done = run(["tolmo-day-charts", data], env=self.environment, cwd=self.folder)
                self.assertEqual(0, done.returncode, done.stdout + done.stderr)
                index = re.search(r"^day_charts: index page: (.*)$", done.stdout, re.M).group(1)
                with open(index, encoding="utf-8") as page:
                    images = re.findall(r'<img src="([^"]+)"', page.read())
                self.assertNotEqual([], images)
                for image in images:
                    self.assertTrue(os.path.isfile(os.path.join(os.path.dirname(index), image)),
                                    image)

        # The overview of both days, with links to the day pages just drawn.
        done = run(["tolmo-fatigue-overview", out], env=self.environment, cwd=self.folder)
        self.assertEqual(0, done.returncode, done.stdout + done.stderr)
        with open(os.path.join(out, "overview", "index.html"), encoding="utf-8") as page:
            text = page.read()
        for stem, _ in DAYS:
            self.assertIn(os.path.basename(stem) + "_charts/index.html", text)

    def test_installed_chart_scripts_find_the_installed_reader(self):
        # Through programs_folder beside them, with no reader on PATH.
        probe = "import dayfile; print(dayfile.default_reader())"
        done = run(["/usr/bin/python3", "-B", "-c", probe], cwd=self.staged(SCRIPTS),
                   env={"PATH": "/bin", "HOME": self.folder, "LANG": "C.UTF-8"})
        self.assertEqual(0, done.returncode, done.stderr)
        self.assertEqual(os.path.realpath(self.staged(LIBEXEC + "/dayfile_reader")),
                         os.path.realpath(done.stdout.strip()))

    def test_copyright_file_is_the_licence_in_debians_format(self):
        with open(os.path.join(PATHS["source"], "LICENSE"), encoding="utf-8") as licence:
            licence_lines = licence.read().splitlines()
        self.assertEqual("MIT License", licence_lines[0])
        self.assertEqual("Copyright (c) 2026 the tolmo engine developers", licence_lines[2])
        licence_text = licence_lines[4:]
        self.assertEqual("Permission is hereby granted, free of charge, to any person obtaining "
                         "a copy", licence_text[0])

        paragraphs = [p.splitlines() for p in self.read(DOCS + "/copyright").split("\n\n")]
        self.assertEqual(["Format: " + COPYRIGHT_FORMAT, "Upstream-Name: tolmo-engine"],
                         paragraphs[0])
        self.assertEqual(["Files: *", "Copyright: 2026 the tolmo engine developers",
                          "License: Expat"], paragraphs[1])
        self.assertEqual("License: Expat", paragraphs[2][0])
        # The text indented by one blank, an empty line written " .".
        self.assertEqual([" " + line if line else " ." for line in licence_text],
                         paragraphs[2][1:])
        self.assertEqual(3, len(paragraphs))

    def assert_reproducible_gzip(self, path):
        """gzip -9n: no file name and no time stamp in the header."""
        with open(path, "rb") as packed:
            header = packed.read(10)
        self.assertEqual(b"\x1f\x8b\x08", header[:3], path)
        self.assertEqual(0, header[3] & 0x08, "%s names its original file" % path)
        self.assertEqual(b"\0\0\0\0", header[4:8], "%s has a time stamp" % path)
        self.assertEqual(2, header[8], "%s is not compressed with -9" % path)

    def changelog_date(self):
        with open(os.path.join(PATHS["source"], "packaging/debian/changelog"),
                  encoding="utf-8") as changelog:
            trailer = re.search(r"^ -- .+ <.+>  (.+)$", changelog.read(), re.M)
        return parsedate_to_datetime(trailer.group(1))

    def test_changelog_is_debians_for_this_version_with_a_fixed_date(self):
        path = self.staged(DOCS + "/changelog.gz")
        self.assert_reproducible_gzip(path)
        with gzip.open(path, "rt", encoding="utf-8") as packed:
            text = packed.read()
        with open(os.path.join(PATHS["source"], "packaging/debian/changelog"),
                  encoding="utf-8") as changelog:
            self.assertEqual(changelog.read(), text)
        self.assertRegex(text.splitlines()[0],
                         r"^tolmo-engine \(%s\) [a-z]+; urgency=[a-z]+$" % re.escape(VERSION))
        date = re.search(r"^ -- .+ <.+>  (.+)$", text, re.M).group(1)
        self.assertEqual(date, self.changelog_date().strftime("%a, %d %b %Y %H:%M:%S %z"),
                         "a date in the form dpkg reads, with its day of the week")

    def test_every_command_on_path_and_the_service_have_a_manual_page(self):
        self.assertEqual(sorted(list(LINKS) + ["tolmo-engine"]), sorted(MAN_PAGES))
        month = self.changelog_date().strftime("%B %Y")
        for name, page in MAN_PAGES.items():
            with self.subTest(name):
                path = self.staged(page)
                self.assert_reproducible_gzip(path)
                with gzip.open(path, "rt", encoding="utf-8") as packed:
                    text = packed.read()
                section = page[-4]
                self.assertIn('\n.TH %s "%s" "%s" "tolmo-engine %s"'
                              % (name.upper(), section, month, VERSION), text)
                self.assertIn("\n.SH NAME\n%s \\- " % name, text)
                self.assertIn("\n.SH SYNOPSIS\n", text)
                if name in LINKS:
                    # The command as it is called on PATH, not the program's own name.
                    self.assertIn("\n.SH SYNOPSIS\n.B %s\n" % name, text)
                for place in (PATHS["build"], PATHS["source"]):
                    self.assertNotIn(place, text, "the page names the build")
        if not shutil.which("man"):
            self.skipTest("man is not installed: the pages are not rendered")
        for name, page in MAN_PAGES.items():
            with self.subTest(name, rendered=True):
                done = run(["man", "--warnings", "-l", self.staged(page)],
                           env={"PATH": "/usr/bin:/bin", "MANWIDTH": "80", "LANG": "C.UTF-8"})
                self.assertEqual(0, done.returncode, done.stderr)
                self.assertEqual("", done.stderr, "groff's warnings")
                self.assertRegex(done.stdout, r"\nNAME\n +%s +- +\S" % re.escape(name))

    def package(self):
        """The Debian package cpack builds from the build folder (built once)."""
        if not shutil.which("dpkg-deb"):
            self.skipTest("dpkg-deb is not installed: no Debian package")
        cls = type(self)
        if cls.deb is None:
            packages = os.path.join(self.folder, "packages")
            done = run(["cpack", "-G", "DEB", "-B", packages,
                        "--config", os.path.join(PATHS["build"], "CPackConfig.cmake")],
                       cwd=PATHS["build"])
            self.assertEqual(0, done.returncode, done.stdout + done.stderr)
            debs = [name for name in os.listdir(packages) if name.endswith(".deb")]
            self.assertEqual(1, len(debs), debs)
            self.assertRegex(debs[0], r"^tolmo-engine_1\.0\.0_[a-z0-9]+\.deb$")
            cls.deb = os.path.join(packages, debs[0])
            control = os.path.join(self.folder, "control")
            self.assertEqual(0, run(["dpkg-deb", "-e", cls.deb, control]).returncode)
        return cls.deb

    def control_file(self, name):
        self.package()
        with open(os.path.join(self.folder, "control", name), encoding="utf-8") as text:
            return text.read()

    def test_debian_package_holds_the_installed_tree(self):
        deb = self.package()
        listing = run(["dpkg-deb", "-c", deb]).stdout.splitlines()
        paths = {line.split()[5].rstrip("/") for line in listing}
        expected = [LIBEXEC + "/" + program for program in PROGRAMS]
        expected += [UNIT, LIVE_UNIT, SETTINGS, ENVIRONMENT_FILE, SYSUSERS, SCRIPTS + "/replay.sh",
                     SCRIPTS + "/replay_supervisor.py", SCRIPTS + "/day_charts.py",
                     SCRIPTS + "/fatigue_overview.py",
                     SCRIPTS + "/dayfile.py", SCRIPTS + "/page_support.py", SCRIPTS + "/version",
                     DOCS + "/copyright", DOCS + "/changelog.gz"]
        expected += list(MAN_PAGES.values())
        for path in expected:
            with self.subTest(path):
                self.assertIn("./" + path, paths)
        self.assertEqual(set(), {path for path in paths if "test" in os.path.basename(path)})
        on_path = {path[len("./usr/bin/"):] for path in paths if path.startswith("./usr/bin/")}
        self.assertEqual(sorted(LINKS), sorted(on_path), "the commands on PATH, and only them")
        for name in on_path:
            with self.subTest(name):
                self.assertIn("./" + MAN_PAGES[name], paths)
        for line in listing:
            with self.subTest(line.split()[5]):
                self.assertEqual("root/root", line.split()[1])

        self.assertEqual(["/etc/default/tolmo-engine", "/etc/tolmo/settings.xml"],
                         sorted(self.control_file("conffiles").split()))
        for script in ("postinst", "prerm", "postrm"):
            with self.subTest(script):
                path = os.path.join(self.folder, "control", script)
                self.assert_executable_file(path)
                lines = self.control_file(script).splitlines()
                self.assertEqual("#!/bin/sh", lines[0])
                self.assertIn("set -e", lines)
                self.assertEqual(0, run(["sh", "-n", path]).returncode)

    def test_debian_package_fields(self):
        fields = {name: run(["dpkg-deb", "-f", self.package(), name]).stdout.strip()
                  for name in ("Package", "Version", "Maintainer", "Depends", "Recommends")}
        self.assertEqual("tolmo-engine", fields["Package"])
        self.assertEqual(VERSION, fields["Version"])

        def names(field):
            return {re.split(r"[ (]", relation.strip())[0]
                    for relation in fields[field].split(",")}
        # The headless engine (libsystemd0 for sd_notify) and the tools; drawing is recommended,
        # not required.
        for package in ("libc6", "libstdc++6", "libsystemd0", "python3", "adduser"):
            with self.subTest(depends=package):
                self.assertIn(package, names("Depends"))
        for package in ("python3-matplotlib", "fonts-dejavu-core", "systemd"):
            with self.subTest(recommends=package):
                self.assertIn(package, names("Recommends"))
                self.assertNotIn(package, names("Depends"))

        # The maintainer the build was configured with: by default a placeholder that says so.
        with open(os.path.join(PATHS["build"], "CMakeCache.txt"), encoding="utf-8") as cache:
            configured = re.search(r"^TOLMO_PACKAGE_MAINTAINER:STRING=(.*)$", cache.read(),
                                   re.M).group(1)
        self.assertEqual(configured, fields["Maintainer"])
        self.assertRegex(fields["Maintainer"], r"^[^<>@]+ <[^<>@\s]+@[^<>@\s]+\.[a-z]+>$")
        self.assertNotIn("localhost", fields["Maintainer"])

    def test_debian_package_description_fits_80_columns(self):
        control = self.control_file("control")
        description = re.search(r"^Description: (.*)\n((?: .*\n)*)", control, re.M)
        synopsis, lines = description.group(1), description.group(2).splitlines()
        self.assertLess(len(synopsis), 80)
        self.assertFalse(synopsis.endswith("."))
        self.assertGreater(len(lines), 3, "a long description")
        for line in lines:
            with self.subTest(line):
                self.assertLess(len(line), 80)
                self.assertRegex(line, r"^ (\.|\S.*)$", "text after one blank, or \" .\"")
        self.assertNotEqual(" .", lines[0])
        self.assertNotEqual(" .", lines[-1])

    def test_lintian_finds_nothing_to_fix(self):
        if not shutil.which("lintian"):
            self.skipTest("lintian is not installed")
        # Status 0 unless lintian itself fails: the tags are judged here.
        done = run(["lintian", "--display-info", "--fail-on", "none", self.package()])
        self.assertEqual(0, done.returncode, done.stdout + done.stderr)
        lines = [line for line in done.stdout.splitlines() if line.strip()]
        self.assertEqual([], [line for line in lines if not re.match(r"[A-Z]: tolmo-engine", line)],
                         "lines that are no tags")
        tags = re.findall(r"^([A-Z]): tolmo-engine[^:]*: (\S+)", done.stdout, re.M)
        complaints = sorted({"%s: %s" % tag for tag in tags
                             if tag[0] != "I" or tag[1] not in LINTIAN_ACCEPTED})
        self.assertEqual([], complaints, done.stdout)


def run_isolated():
    """Runs this test again in new IPC and mount namespaces, with an mqueue file system of the
    new IPC namespace at /dev/mqueue where the machine has one. Returns the exit status, or
    None when the namespaces cannot be made here."""
    if os.environ.get(ISOLATED) or os.getuid() != 0 or not shutil.which("unshare"):
        return None
    probe = subprocess.run(["unshare", "--ipc", "--mount", "true"], stderr=subprocess.DEVNULL)
    if probe.returncode != 0:
        return None
    mount = ("if [ -d /dev/mqueue ]; then mount -t mqueue mqueue /dev/mqueue || exit 1; fi; "
             'exec "$@"')
    command = ["unshare", "--ipc", "--mount", "--propagation", "private", "/bin/sh", "-c",
               mount, "sh", sys.executable] + sys.argv
    return subprocess.run(command, env=dict(os.environ, **{ISOLATED: "1"})).returncode


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True, help="the version the programs must print")
    known, rest = parser.parse_known_args()
    global VERSION
    VERSION = known.version
    PATHS.update(build=os.path.abspath(known.build), source=os.path.abspath(known.source))
    status = run_isolated()
    if status is not None:
        return status
    if not os.environ.get(ISOLATED):
        print("installed_tree_test: no namespaces of its own here; it uses the machine's queues",
              file=sys.stderr)
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
