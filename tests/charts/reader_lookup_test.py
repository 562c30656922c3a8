#!/usr/bin/python3
"""Where the day-chart command finds the day-file reader without --reader: the project's built
reader, else one on PATH (tolmo-dayfile-reader, the installed command, before dayfile_reader),
else it names the built reader's place.

    reader_lookup_test.py --charts FILE [unittest arguments]

The command (with the modules it imports beside it) is copied into a project folder of its
own without a build; a stand-in reader on PATH answers every call with a failure naming its
arguments, which the command passes on.
"""

import argparse
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

CHARTS = None  # scripts/day_charts.py, from the command line


def write_program(path, text):
    with open(path, "w", encoding="utf-8") as program:
        program.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


class ReaderLookupTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.project = os.path.join(self.work, "project")
        os.makedirs(os.path.join(self.project, "scripts"))
        self.charts = os.path.join(self.project, "scripts", "day_charts.py")
        shutil.copy(CHARTS, self.charts)
        # The modules the command imports stand beside it.
        for module in ("dayfile.py", "page_support.py"):
            shutil.copy(os.path.join(os.path.dirname(CHARTS), module),
                        os.path.join(self.project, "scripts"))
        self.path_bin = os.path.join(self.work, "bin")
        os.makedirs(self.path_bin)
        self.dat = os.path.join(self.work, "brk1_2012_03", "brk1_2012_03_07_TolmoT.dat")
        os.makedirs(os.path.dirname(self.dat))
        with open(self.dat, "wb") as day:
            day.write(b"\0" * 16)

    def tearDown(self):
        shutil.rmtree(self.work)

    def run_charts(self, path):
        environment = dict(os.environ, PATH=path)
        return subprocess.run(["/usr/bin/python3", self.charts, self.dat], env=environment,
                              capture_output=True, text=True, timeout=60)

    def stand_in(self, folder, words, name="dayfile_reader"):
        write_program(os.path.join(folder, name),
                      "#!/bin/sh\necho \"%s $*\" >&2\nexit 1\n" % words)

    def test_a_reader_on_path_is_used_when_the_project_has_none_built(self):
        # (the readers on PATH, each in a folder of its own in this order; the one used)
        cases = [(["dayfile_reader"], "dayfile_reader"),
                 (["tolmo-dayfile-reader"], "tolmo-dayfile-reader"),
                 (["tolmo-dayfile-reader", "dayfile_reader"], "tolmo-dayfile-reader"),
                 (["dayfile_reader", "tolmo-dayfile-reader"], "tolmo-dayfile-reader")]
        for names, used in cases:
            with self.subTest(" ".join(names)):
                folders = []
                for name in names:
                    folder = os.path.join(self.work, "path_" + name)
                    os.makedirs(folder, exist_ok=True)
                    self.stand_in(folder, name + " on PATH:", name)
                    folders.append(folder)
                done = self.run_charts(os.pathsep.join(folders + ["/usr/bin", "/bin"]))
                self.assertEqual(1, done.returncode)
                self.assertIn("the reader could not decode %s: %s on PATH: --json %s"
                              % (self.dat, used, self.dat), done.stderr)

    def test_the_built_reader_comes_before_one_on_path(self):
        self.stand_in(self.path_bin, "reader on PATH:")
        built = os.path.join(self.project, "build", "bin")
        os.makedirs(built)
        self.stand_in(built, "built reader:")
        done = self.run_charts(self.path_bin + os.pathsep + "/usr/bin:/bin")
        self.assertIn("built reader: --json", done.stderr)

    def test_without_a_reader_the_message_names_the_built_readers_place(self):
        done = self.run_charts("/usr/bin:/bin")
        self.assertEqual(1, done.returncode)
        self.assertIn("no day-file reader at %s"
                      % os.path.join(self.project, "build", "bin", "dayfile_reader"), done.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--charts", required=True)
    known, rest = parser.parse_known_args()
    CHARTS = os.path.abspath(known.charts)
    unittest.main(argv=[sys.argv[0]] + rest)
