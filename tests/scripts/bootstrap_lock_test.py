#!/usr/bin/python3
"""scripts/bootstrap.sh while another package installation holds the package manager's lock:
it waits with one line saying so and goes on once the lock is free, gives up with a clear line
when the wait is over, and does not wait for any other failure of apt-get.

    bootstrap_lock_test.py --scripts DIR [unittest arguments]

Nothing is installed: stand-ins for apt-get, dpkg-query and id come first on PATH. The stand-in
apt-get answers each call as a plan says, failing as apt-get 2.6 does when a lock is held
(status 100, "E: Could not get lock ...") or for another reason, and otherwise succeeds.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

SCRIPTS = None  # the folder of the scripts, from the command line

# What apt-get 2.6 writes on standard error, in the C locale, when the lock is held.
LISTS_HELD = ("E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 "
              "(apt-get)\nE: Unable to lock directory /var/lib/apt/lists/\n")
DPKG_HELD = ("E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 "
             "(unattended-upgr)\nE: Unable to acquire the dpkg frontend lock "
             "(/var/lib/dpkg/lock-frontend), is another process using it?\n")
NO_PACKAGE = "E: Unable to locate package cmake\n"

APT_GET = """#!/bin/sh
# The plan's line N answers call N: lists, dpkg (a held lock), missing (another failure), or
# anything else (success).
echo "$*" >> "{calls}"
call=$(wc -l < "{calls}")
case "$(sed -n "${{call}}p" "{plan}")" in
  lists) printf '%s' "{lists}" >&2; exit 100 ;;
  dpkg) printf '%s' "{dpkg}" >&2; exit 100 ;;
  missing) printf '%s' "{missing}" >&2; exit 100 ;;
esac
echo "apt-get $1 done"
"""


def waiting_line(limit):
    return ("bootstrap: another package installation is running; waiting up to %s for it to "
            "finish" % limit)


def giving_up_line(limit):
    return ("bootstrap: another package installation still holds the package manager's lock "
            "after %s; run this script again once it has finished" % limit)


class BootstrapLockTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="bootstrap_lock_")
        self.bin = os.path.join(self.work, "bin")
        os.makedirs(self.bin)
        self.calls = os.path.join(self.work, "calls")
        self.plan = os.path.join(self.work, "plan")
        self.stand_in("apt-get", APT_GET.format(calls=self.calls, plan=self.plan,
                                                lists=LISTS_HELD, dpkg=DPKG_HELD,
                                                missing=NO_PACKAGE))
        self.stand_in("dpkg-query", "#!/bin/sh\nexit 1\n")  # every package is missing
        self.stand_in("id", "#!/bin/sh\necho 0\n")  # as root
        self.path = self.bin + os.pathsep + "/usr/bin:/bin"
        # Never the machine's apt-get.
        self.assertEqual(os.path.join(self.bin, "apt-get"), shutil.which("apt-get", path=self.path))

    def tearDown(self):
        shutil.rmtree(self.work)

    def stand_in(self, name, text):
        path = os.path.join(self.bin, name)
        with open(path, "w", encoding="utf-8") as program:
            program.write(text)
        os.chmod(path, 0o755)

    def bootstrap(self, plan, wait_seconds):
        with open(self.plan, "w", encoding="utf-8") as lines:
            lines.write("".join(step + "\n" for step in plan))
        environment = dict(os.environ, PATH=self.path, TOLMO_APT_LOCK_WAIT_SECONDS=wait_seconds)
        done = subprocess.run(["bash", os.path.join(SCRIPTS, "bootstrap.sh")], cwd=self.work,
                              env=environment, capture_output=True, text=True, timeout=120)
        with open(self.calls, encoding="utf-8") as calls:
            commands = [line.split()[0] for line in calls]
        return done, commands

    def test_waits_for_a_held_lock_and_goes_on(self):
        cases = [
            # name, plan of apt-get's answers, the apt-get commands run
            ("the lists lock held twice during update", ["lists", "lists"],
             ["update", "update", "update", "install"]),
            ("dpkg's lock held once during install", ["ok", "dpkg"],
             ["update", "install", "install"]),
        ]
        for name, plan, commands in cases:
            with self.subTest(name):
                open(self.calls, "w", encoding="utf-8").close()
                done, run = self.bootstrap(plan, "60")
                self.assertEqual(0, done.returncode, done.stderr)
                self.assertEqual(commands, run)
                lines = done.stdout.splitlines()
                self.assertEqual([waiting_line("1 minute")],
                                 [line for line in lines if "waiting" in line])
                self.assertEqual("apt-get install done", lines[-1])
                self.assertEqual("", done.stderr)  # the held lock's messages are not repeated

    def test_gives_up_when_the_lock_is_never_freed(self):
        open(self.calls, "w", encoding="utf-8").close()
        done, run = self.bootstrap(["lists"] * 100, "3")
        self.assertEqual(1, done.returncode)
        self.assertEqual({"update"}, set(run))  # tried again, never installing
        self.assertGreater(len(run), 1)
        self.assertIn(waiting_line("3 seconds"), done.stdout.splitlines())
        # apt-get's last message names the lock and who holds it; then the reason to stop.
        self.assertEqual(LISTS_HELD + giving_up_line("3 seconds") + "\n", done.stderr)

    def test_another_failure_is_not_waited_for(self):
        open(self.calls, "w", encoding="utf-8").close()
        done, run = self.bootstrap(["ok", "missing"], "60")
        self.assertEqual(100, done.returncode)
        self.assertEqual(["update", "install"], run)
        self.assertNotIn("waiting", done.stdout)
        self.assertEqual(NO_PACKAGE, done.stderr)

    def test_the_wait_is_a_whole_number_of_seconds(self):
        for value in ("soon", "-5", "1.5", "3s"):
            with self.subTest(value):
                open(self.calls, "w", encoding="utf-8").close()
                done, run = self.bootstrap([], value)
                self.assertEqual(2, done.returncode)
                self.assertEqual([], run)
                self.assertEqual("bootstrap: TOLMO_APT_LOCK_WAIT_SECONDS must be a whole number "
                                 "of seconds, not '%s'\n" % value, done.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--scripts", required=True)
    known, rest = parser.parse_known_args()
    SCRIPTS = os.path.abspath(known.scripts)
    unittest.main(argv=[sys.argv[0]] + rest)
