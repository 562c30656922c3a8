#!/usr/bin/python3
"""The engine's status files after a replay of a sample archive through the queues: status.json
read back by Python's json module against its schema and the records sent, tolmo.prom checked by
promtool and read back against status.json.

    status_files_test.py --scripts DIR --bin DIR --settings FILE --reader PROGRAM
                         [unittest arguments]

The archive is 240 records, one a second from 2012-03-07 23:58:00 UTC, so the last record taken
is 2012-03-08 00:01:59 UTC, 1331164919 s. The tasks' facts are taken from the day-file reader,
which has them from the engine's task tables.
"""

import argparse
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

PATHS = {}
dayfile = None  # scripts/dayfile.py, imported in main()

RECORDS = 240
LAST_RECORD = 1331164919  # 2012-03-08 00:01:59 UTC
TOP_MEMBERS = {
    "schema_version": int, "engine_version": str, "live_interval_seconds": int,
    "start_time": (int, float), "written_time": (int, float), "last_record_time": (int, float),
    "last_record_arrival_time": (int, float), "records_taken": int,
    "records_per_second": (int, float), "recovery": str, "warnings": int, "zone": str, "utc_offset": str,
    "tasks": list}
TASK_MEMBERS = ["kind", "task", "tag", "title", "value", "unit", "limit", "permitted", "day_max",
                "full_cycles", "state"]
SAMPLE = re.compile(r'([a-z_]+)(?:\{([a-z]+)="([^"]*)"[^}]*\})? (\S+)')


def refuse_constant(name):
    raise ValueError("not JSON: %s" % name)


def is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


class StatusFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="status_files_")
        archive = os.path.join(cls.work, "archive")
        subprocess.run([os.path.join(PATHS["bin"], "make_sample_archive"), archive,
                        "2012-03-07T23:58:00", str(RECORDS)], check=True,
                       stdout=subprocess.DEVNULL)
        settings = os.path.join(cls.work, "settings.xml")
        with open(PATHS["settings"], encoding="utf-8") as shipped:
            text = shipped.read()
        with open(settings, "w", encoding="utf-8") as changed:
            changed.write(text.replace("</Program>", "  <LiveInterval>1</LiveInterval>\n"
                                                     "    </Program>"))
        cls.out = os.path.join(cls.work, "out")
        cls.before = time.time()
        done = subprocess.run(["bash", PATHS["replay"], "--bin", PATHS["bin"], "--settings",
                               settings, archive, cls.out], env=dict(os.environ, TZ="UTC"),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              timeout=300)
        cls.after = time.time()
        if done.returncode != 0:
            raise AssertionError("the replay failed (%d):\n%s" % (done.returncode, done.stdout))
        with open(os.path.join(cls.out, "status.json"), encoding="utf-8") as status:
            cls.text = status.read()
        cls.status = json.loads(cls.text, parse_constant=refuse_constant)
        with open(os.path.join(cls.out, "tolmo.prom"), encoding="utf-8") as metrics:
            cls.metrics = metrics.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_members_and_their_types(self):
        self.assertEqual(list(TOP_MEMBERS), list(self.status))
        for name, kind in TOP_MEMBERS.items():
            self.assertIsInstance(self.status[name], kind, name)
        self.assertEqual(1, self.status["schema_version"])
        version = subprocess.run([os.path.join(PATHS["bin"], "engine"), "--version"], check=True,
                                 stdout=subprocess.PIPE, text=True).stdout
        self.assertEqual("engine %s\n" % self.status["engine_version"], version)
        self.assertEqual(1, self.status["live_interval_seconds"])
        self.assertIn(self.status["recovery"], ("off", "on", "resumed", "disabled"))

    def test_records_sent_and_the_last_ones_time(self):
        status = self.status
        self.assertEqual(RECORDS, status["records_taken"])
        self.assertEqual(LAST_RECORD, status["last_record_time"])
        self.assertEqual("on", status["recovery"])
        self.assertEqual(0, status["warnings"], "the sample archive holds plausible values only")
        self.assertEqual(("UTC", "+00:00"), (status["zone"], status["utc_offset"]))
        # The wall-clock times lie within the replay, in their order.
        self.assertLessEqual(math.floor(self.before), status["start_time"])
        self.assertLessEqual(status["start_time"], status["last_record_arrival_time"])
        self.assertLessEqual(status["last_record_arrival_time"], status["written_time"])
        self.assertLessEqual(status["written_time"], math.ceil(self.after))
        self.assertGreater(status["records_per_second"], 0)

    def test_every_task_with_the_facts_of_the_engines_tables(self):
        catalogue = dayfile.task_catalogue(PATHS["reader"])
        self.assertEqual(37, len(catalogue))
        tasks = {(t["kind"], t["task"]): t for t in self.status["tasks"]}
        self.assertEqual(len(self.status["tasks"]), len(tasks), "a task given twice")
        self.assertEqual(sorted((dayfile.KIND_NAMES[t["kind"]], t["task"]) for t in catalogue),
                         sorted(tasks))
        for facts in catalogue:
            task = tasks[(dayfile.KIND_NAMES[facts["kind"]], facts["task"])]
            with self.subTest(tag=facts["tag"]):
                self.assertEqual(TASK_MEMBERS, list(task))
                self.assertEqual((facts["tag"], facts["title"]), (task["tag"], task["title"]))
                self.assertEqual((facts["limit"], facts["permitted"]),
                                 (task["limit"], task["permitted"]))
                self.assertIn(task["state"], ("ok", "warning", "alarm"))
                if task["kind"] == "pulsation":
                    self.check_nozzle(task)
                else:
                    self.check_section(task)

    def check_nozzle(self, task):
        self.assertEqual("half-cycles", task["unit"])
        self.assertIsInstance(task["value"], int)
        self.assertEqual(task["value"] // 2, task["full_cycles"])
        self.assertIsNone(task["day_max"])

    def check_section(self, task):
        self.assertEqual("°C", task["unit"])
        self.assertTrue(task["value"] is None or is_number(task["value"]))
        self.assertTrue(is_number(task["day_max"]))
        self.assertIsNone(task["full_cycles"])

    def test_promtool_accepts_the_metrics(self):
        if shutil.which("promtool") is None:
            self.skipTest("promtool is missing: install the Debian package prometheus "
                          "(scripts/bootstrap.sh --tests) to check the metrics with it")
        with open(os.path.join(self.out, "tolmo.prom"), "rb") as metrics:
            done = subprocess.run(["promtool", "check", "metrics"], stdin=metrics,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual((0, ""), (done.returncode, done.stdout))

    def test_metrics_tell_what_status_json_tells(self):
        samples = {}
        for line in self.metrics.splitlines():
            if line.startswith("#"):
                continue
            match = SAMPLE.fullmatch(line)
            self.assertTrue(match, line)
            name, _, label, value = match.groups()
            samples[(name, label)] = float(value)
        status = self.status
        self.assertEqual(status["records_taken"], samples[("tolmo_records_total", None)])
        self.assertEqual(status["last_record_time"],
                         samples[("tolmo_last_record_timestamp_seconds", None)])
        self.assertEqual(status["warnings"], samples[("tolmo_warnings_total", None)])
        self.assertEqual(1, samples[("tolmo_recovery_state", status["recovery"])])
        for task in status["tasks"]:
            with self.subTest(tag=task["tag"]):
                if task["kind"] == "pulsation":
                    self.assertEqual(task["value"],
                                     samples[("tolmo_pulsation_half_cycles_total", task["tag"])])
                    self.assertEqual(task["permitted"], samples[
                        ("tolmo_pulsation_permitted_full_cycles", task["tag"])])
                else:
                    self.assertEqual(task["day_max"], samples[
                        ("tolmo_stratification_day_max_delta_t_celsius", task["tag"])])
                    value = samples.get(("tolmo_stratification_delta_t_celsius", task["tag"]))
                    if task["value"] is None:  # none in the record, or no measurement (NaN)
                        self.assertTrue(value is None or math.isnan(value), value)
                    else:
                        self.assertEqual(task["value"], value)


def main():
    global dayfile
    parser = argparse.ArgumentParser()
    parser.add_argument("--scripts", required=True)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--settings", required=True)
    parser.add_argument("--reader", required=True)
    args, rest = parser.parse_known_args()
    PATHS.update(bin=os.path.abspath(args.bin), settings=os.path.abspath(args.settings),
                 reader=os.path.abspath(args.reader),
                 replay=os.path.join(os.path.abspath(args.scripts), "replay.sh"))
    sys.path.insert(0, os.path.abspath(args.scripts))
    import dayfile as module
    dayfile = module
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
