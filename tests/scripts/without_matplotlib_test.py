#!/usr/bin/python3
"""The page commands on a machine without matplotlib (the Debian package only recommends it):
one line on standard error naming the command, what is missing and the Debian package that
brings it, exit status 1, no traceback and nothing written.

    without_matplotlib_test.py --scripts DIR [unittest arguments]

Python runs without its site packages (python3 -S), where Debian's matplotlib lives; the
commands need nothing else from there.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

SCRIPTS = None  # the folder of the scripts, from the command line

MONTH = "brk1_2012_03"
DAY_FILE = "brk1_2012_03_07_TolmoT.dat"

# script, the name its messages start with, its arguments in an output folder holding one day
# file
CASES = [
    ("day_charts.py", "day_charts", lambda out: [os.path.join(out, MONTH, DAY_FILE)]),
    ("day_charts.py", "day_charts", lambda out: [out, "2012-03-07"]),
    ("fatigue_overview.py", "fatigue_overview", lambda out: [out]),
]


class WithoutMatplotlibTest(unittest.TestCase):
    def test_page_commands_say_in_one_line_that_matplotlib_is_missing(self):
        for script, name, arguments in CASES:
            with self.subTest(script, arguments=arguments("OUT")):
                with tempfile.TemporaryDirectory() as work:
                    out = os.path.join(work, "out")
                    os.makedirs(os.path.join(out, MONTH))
                    with open(os.path.join(out, MONTH, DAY_FILE), "wb") as day:
                        day.write(b"07.03.2012")
                    before = sorted(os.walk(work))
                    done = subprocess.run(
                        ["/usr/bin/python3", "-S", os.path.join(SCRIPTS, script)] + arguments(out),
                        cwd=work, capture_output=True, text=True, timeout=60,
                        env={"PATH": "/usr/bin:/bin", "HOME": work, "LANG": "C.UTF-8"})
                    self.assertEqual(before, sorted(os.walk(work)), "something was written")
                self.assertEqual(1, done.returncode, done.stderr)
                self.assertEqual("", done.stdout)
                lines = done.stderr.splitlines()
                self.assertEqual(1, len(lines), done.stderr)
                self.assertTrue(lines[0].startswith(name + ": matplotlib is missing: "), lines[0])
                self.assertIn("python3-matplotlib", lines[0])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--scripts", required=True)
    known, rest = parser.parse_known_args()
    SCRIPTS = os.path.abspath(known.scripts)
    unittest.main(argv=[sys.argv[0]] + rest)
