#!/usr/bin/python3
"""The scripts' --help, --version and unknown options: answered before anything is installed,
built or replayed.

    script_options_test.py --scripts DIR [unittest arguments]

--help prints the usage on standard output and exits with 0; --version prints the script's name
and the version the project declares; an unknown option is a usage error (standard error, exit
status 2), except where a script has options of its own and keeps its usage error (day_charts.py:
status 1).
"""

import argparse
import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

SCRIPTS = None  # the folder of the scripts, from the command line
VERSION = None  # the version they print, from the command line

# name, command before the arguments, first line of --help, status of an unknown option
CASES = [
    ("run.sh", ["bash"], "usage: scripts/run.sh [OUTPUT_FOLDER]", 2),
    ("test.sh", ["bash"], "usage: scripts/test.sh", 2),
    ("bootstrap.sh", ["bash"], "usage: scripts/bootstrap.sh [--tests]", 2),
    ("replay.sh", ["bash"], "usage: scripts/replay.sh [--settings FILE] [--bin DIR] "
     "[--engine PROGRAM] [--batch] ARCHIVE OUTPUT_FOLDER", 2),
    ("day_charts.py", ["/usr/bin/python3"], "usage: day_charts.py [--reader PROGRAM] [--out DIR] "
     "[--tz ZONE] (OUTPUT_FOLDER DATE | DAY_FILE.dat)", 1),
]


def run(command, name, *arguments):
    with tempfile.TemporaryDirectory() as work:
        done = subprocess.run(command + [os.path.join(SCRIPTS, name)] + list(arguments),
                              cwd=work, capture_output=True, text=True, timeout=60)
        left = os.listdir(work)
    return done, left


class ScriptOptionsTest(unittest.TestCase):
    def test_help_prints_the_usage_and_does_nothing_else(self):
        for name, command, first_line, _ in CASES:
            with self.subTest(name):
                done, left = run(command, name, "--help")
                self.assertEqual(0, done.returncode)
                self.assertEqual(first_line, done.stdout.splitlines()[0])
                self.assertIn("--version", done.stdout)
                self.assertEqual("", done.stderr)
                self.assertEqual([], left)

    def test_version_prints_the_name_and_the_version(self):
        for name, command, _, _ in CASES:
            with self.subTest(name):
                done, _ = run(command, name, "--version")
                self.assertEqual(0, done.returncode)
                self.assertEqual("%s %s\n" % (name, VERSION), done.stdout)

    def test_an_unknown_option_is_a_usage_error(self):
        for name, command, _, status in CASES:
            with self.subTest(name):
                done, left = run(command, name, "--bogus")
                self.assertEqual(status, done.returncode)
                self.assertEqual("", done.stdout)
                self.assertIn("usage: ", done.stderr)
                self.assertEqual([], left)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--scripts", required=True)
    parser.add_argument("--version", required=True, help="the version the scripts must print")
    known, rest = parser.parse_known_args()
    VERSION = known.version
    SCRIPTS = os.path.abspath(known.scripts)
    unittest.main(argv=[sys.argv[0]] + rest)
