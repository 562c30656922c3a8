#!/usr/bin/python3
"""How the day charts draw the samples, on a small day-data file written here field by field and
decoded by the real reader: each kept sample held level until the next one (a step stays a
step), no line across a NaN sample or a gap in the records, a sample alone between them as a
dot; the pulsation value named as what it is (a stress-equivalent temperature difference, K) and
its point kinds explained, on the chart, on the page, in the CSV, the JSON and the task table.

    drawing_test.py --reader PROGRAM --charts SCRIPT [unittest arguments]

The day (07.03.2012) holds two blocks. Records come every second, so a kept sample holds its
value for at most 600 + 1 s (the engine keeps one at least every 600 s of record time).

Pulsation task 13 (the make-up nozzle of loop 1), (second, nozzle temperature, value):
  82800 23:00:00  150.0   -20.0   the full hour, always kept
  82801 23:00:01  150.0   -20.0   the first sample after it, always kept
  82908 23:01:48  150.4   -21.5   moved by more than 1.0
  83100 23:05:00  210.0  -250.0   the step: moved
  83700 23:15:00  NaN     NaN     600 s later, forced (a NaN never counts as a move)
  84300 23:25:00  212.0  -240.0   600 s after the NaN, forced
  85600 23:46:40  211.0  -230.0   1300 s later: a gap, no records between
  85601 23:46:41  211.0  -230.0   the first sample after it
  85900 23:51:40  150.0   -60.0   moved
  86399 23:59:59  150.0   -60.0   the day's last second
and two points: kind 0 at 82908 (-21.5, a turning point) and kind 1 at 83100 (-250.0, the
sample that confirmed the next turning point).

Stratification task 3 (the feedwater line of steam generator 1, limit 40), (second, value):
0, 1, 601, 1201, 1801, 2401, 3001 and 3599 at 5.0 (the forced samples and the one before the
full hour), 3600 at 45.0 (the full hour, a step of 40) and 3601 at 45.5; an exceedance at 3600.
"""

import argparse
import importlib
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

PATHS = {}
GUARD_SECONDS = 120  # only keeps a hung program from hanging the test
NAN = math.nan

PULSE_RECORDS = [(82800, 150.0, -20.0), (82801, 150.0, -20.0), (82908, 150.4, -21.5),
                 (83100, 210.0, -250.0), (83700, NAN, NAN), (84300, 212.0, -240.0),
                 (85600, 211.0, -230.0), (85601, 211.0, -230.0), (85900, 150.0, -60.0),
                 (86399, 150.0, -60.0)]
PULSE_POINTS = [(0, 82908, -21.5), (1, 83100, -250.0)]
STRAT_RECORDS = [(s, 5.0) for s in (0, 1, 601, 1201, 1801, 2401, 3001, 3599)] + [
    (3600, 45.0), (3601, 45.5)]

# The value line of the pulsation task as it must be drawn, in seconds: each value level until
# the next sample's second, the step there; NaN where the line breaks (at the NaN sample, and
# after 84300, which a gap follows). 84300 stands alone between the NaN and the gap.
PULSE_LINE = [(82800, -20.0), (82801, -20.0), (82801, -20.0), (82908, -20.0), (82908, -21.5),
              (83100, -21.5), (83100, -250.0), (83700, -250.0), (83700, NAN), (84300, -240.0),
              (84300, NAN), (85600, -230.0), (85601, -230.0), (85601, -230.0), (85900, -230.0),
              (85900, -60.0), (86399, -60.0), (86399, -60.0)]
NAN_AND_GAP = ((83700, 84300), (84300, 85600))


def day_bytes():
    """The day-data file: the ten-character date head; per block int32 kind, task number, value
    count and result count, the results (pulsation point: int32 kind, int32 second, two doubles;
    stratification residual: int32 second, three doubles), uint32 record count and the records
    (int32 second, one double per value)."""
    data = b"07.03.2012"
    data += struct.pack("<iiii", 1, 13, 2, len(PULSE_POINTS))
    for kind, second, value in PULSE_POINTS:
        data += struct.pack("<iidd", kind, second, value, 0.0)
    data += struct.pack("<I", len(PULSE_RECORDS))
    for second, temperature, value in PULSE_RECORDS:
        data += struct.pack("<idd", second, temperature, value)
    data += struct.pack("<iiii", 2, 3, 2, 1) + struct.pack("<iddd", 3600, 45.0, 0.0, 45.0)
    data += struct.pack("<I", len(STRAT_RECORDS))
    for second, value in STRAT_RECORDS:
        data += struct.pack("<idd", second, value, 0.0)
    return data


def charts_module():
    folder, name = os.path.split(os.path.splitext(PATHS["charts"])[0])
    if folder not in sys.path:
        sys.path.insert(0, folder)
    return importlib.import_module(name)


def same(a, b):
    """Equal numbers, NaN equal to NaN."""
    return (math.isnan(a) and math.isnan(b)) or a == b


def segments(line):
    """The drawn segments of a matplotlib line, in seconds: pairs of neighbouring vertices that
    are both numbers (a NaN vertex breaks the line)."""
    points = [(x * 3600.0, y) for x, y in zip(line.get_xdata(), line.get_ydata())]
    return [(a, b) for a, b in zip(points, points[1:])
            if not any(math.isnan(v) for v in a + b)]


def legend_texts(ax):
    return [text.get_text() for text in ax.get_legend().get_texts()]


class DrawingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix="tolmo_drawing_")
        cls.dat = os.path.join(cls.temp, "brk1_2012_03", "brk1_2012_03_07_TolmoT.dat")
        os.makedirs(os.path.dirname(cls.dat))
        with open(cls.dat, "wb") as out:
            out.write(day_bytes())
        os.environ["MPLCONFIGDIR"] = os.path.join(cls.temp, "matplotlib")
        cls.charts = charts_module()
        cls.pyplot = cls.charts.load_matplotlib()
        day, damage = cls.charts.dayfile.read_day(cls.dat, PATHS["reader"])
        assert damage is None, damage
        cls.blocks = {(b["kind"], b["task"]): b for b in day["blocks"]}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.temp, ignore_errors=True)

    def pulsation_figure(self):
        block = self.blocks[(1, 13)]
        figure = self.charts.plot_pulsation(self.pyplot, block, "title",
                                            self.charts.pulsation_facts(block, None))
        self.addCleanup(self.pyplot.close, figure)
        return figure

    def test_held_steps_table(self):
        held_steps = self.charts.held_steps
        cases = [
            ("a value holds until the next sample, which steps",
             [0, 1, 300], [1.0, 1.0, 5.0], [(0, 1.0), (1, 1.0), (1, 1.0), (300, 1.0), (300, 5.0)]),
            ("a NaN draws nothing until the next sample",
             [0, 10, 20], [1.0, NAN, 3.0], [(0, 1.0), (10, 1.0), (10, NAN), (20, 3.0)]),
            ("600 s and one record interval still hold",
             [0, 1, 602], [1.0, 1.0, 2.0], [(0, 1.0), (1, 1.0), (1, 1.0), (602, 1.0), (602, 2.0)]),
            ("one second more is a gap",
             [0, 1, 603], [1.0, 1.0, 2.0], [(0, 1.0), (1, 1.0), (1, 1.0), (1, NAN), (603, 2.0)]),
            ("a repeated sample adds no segment",
             [0, 5, 5], [1.0, 2.0, 2.0], [(0, 1.0), (5, 1.0), (5, 2.0), (5, 2.0)]),
            ("records every 72 s hold for 672 s",
             [0, 72, 744], [1.0, 1.0, 1.0], [(0, 1.0), (72, 1.0), (72, 1.0), (744, 1.0),
                                              (744, 1.0)]),
        ]
        for name, seconds, values, expected in cases:
            with self.subTest(name):
                xs, ys = held_steps(seconds, values)
                self.assertEqual(len(expected), len(xs), list(zip(xs, ys)))
                for (x, y), (ex, ey) in zip(zip(xs, ys), expected):
                    self.assertTrue(x == ex and same(y, ey), list(zip(xs, ys)))

    def test_the_pulsation_value_is_drawn_held_with_its_step(self):
        ax = self.pulsation_figure().axes[0]
        line = ax.get_lines()[0]
        drawn = [(round(x * 3600.0, 6), y) for x, y in zip(line.get_xdata(), line.get_ydata())]
        self.assertEqual(len(PULSE_LINE), len(drawn), drawn)
        for (x, y), (ex, ey) in zip(drawn, PULSE_LINE):
            self.assertTrue(x == ex and same(y, ey), drawn)
        for (x1, y1), (x2, y2) in segments(line):
            self.assertTrue(x1 == x2 or y1 == y2, "a sloping segment %r" % ((x1, y1, x2, y2),))
            for low, high in NAN_AND_GAP:
                self.assertFalse(min(x1, x2) < high and max(x1, x2) > low,
                                 "a segment across %d-%d: %r" % (low, high, (x1, x2)))
        # The 60 °C step of 23:05:00 is upright at 23:05:00, not a ramp from 23:01:48.
        self.assertIn(((83100.0, -21.5), (83100.0, -250.0)),
                      [((round(a[0], 6), a[1]), (round(b[0], 6), b[1]))
                       for a, b in segments(line)])
        # 84300 has a NaN before it and a gap after it: it is a dot.
        dots = [l for l in ax.get_lines() if l.get_marker() == "."]
        self.assertEqual(1, len(dots))
        self.assertEqual([(84300.0, -240.0)],
                         [(round(x * 3600.0, 6), y) for x, y in dots[0].get_xydata()])

    def test_the_nozzle_temperature_below_is_drawn_the_same_way(self):
        below = self.pulsation_figure().axes[1]
        line = below.get_lines()[0]
        for (x1, y1), (x2, y2) in segments(line):
            self.assertTrue(x1 == x2 or y1 == y2)
        self.assertIn(((83100.0, 150.4), (83100.0, 210.0)),
                      [((round(a[0], 6), a[1]), (round(b[0], 6), b[1]))
                       for a, b in segments(line)])

    def test_the_pulsation_chart_names_its_value_and_explains_the_point_kinds(self):
        ax = self.pulsation_figure().axes[0]
        self.assertEqual("термонапряжение (эквивалентная ΔT), K", ax.get_ylabel())
        texts = legend_texts(ax)
        expected = [
            "термонапряжение в эквиваленте разности\nтемператур, K: уровень — не температура,"
            "\nсчитаются размахи",
            "вид 1 (1): запись, на которой подтверждена\nследующая точка поворота (не сама\n"
            "точка поворота), закрывает цикл",
            "вид 0 (1): точка поворота (пик или впадина),\nоткрывает цикл",
            "порог размаха 160 K (высота отрезка у правого края)",
            "линия: значение записи держится до следующей\nзаписи (ступенька); разрыв — NaN "
            "или пропуск\nзаписей дольше 600 с и интервала записей",
        ]
        self.assertEqual(expected, texts)
        for text in texts:
            self.assertNotIn("расчетная величина", text)
            self.assertNotIn("°C", text)
        # The marks stand where the file puts them: the turning point, and the confirming sample.
        marks = {l.get_label()[:5]: [(round(x * 3600.0, 6), y) for x, y in l.get_xydata()]
                 for l in ax.get_lines() if l.get_label().startswith("вид")}
        self.assertEqual({"вид 1": [(83100.0, -250.0)], "вид 0": [(82908.0, -21.5)]}, marks)

    def test_the_stratification_step_at_the_full_hour_is_upright(self):
        block = self.blocks[(2, 3)]
        figure = self.charts.plot_stratification(self.pyplot, block, "title",
                                                 self.charts.stratification_facts(block, None))
        self.addCleanup(self.pyplot.close, figure)
        ax = figure.axes[0]
        line = ax.get_lines()[0]
        drawn = [((round(a[0], 6), a[1]), (round(b[0], 6), b[1])) for a, b in segments(line)]
        self.assertIn(((3599.0, 5.0), (3600.0, 5.0)), drawn)
        self.assertIn(((3600.0, 5.0), (3600.0, 45.0)), drawn)
        for (x1, y1), (x2, y2) in drawn:
            self.assertTrue(x1 == x2 or y1 == y2)
        self.assertEqual("стратификация ΔT, °C", legend_texts(ax)[0])

    def test_the_exports_name_the_value_and_its_unit(self):
        def reader(*arguments):
            return subprocess.run([PATHS["reader"]] + list(arguments), capture_output=True,
                                  text=True, timeout=GUARD_SECONDS, check=True).stdout
        header = reader("--csv", self.dat).splitlines()[0]
        self.assertEqual("timestamp,task,tag,kind,point,delta_t_C,nozzle_temperature_C,"
                         "stress_equivalent_K", header)
        block = [b for b in json.loads(reader("--json", self.dat))["blocks"] if b["kind"] == 1][0]
        self.assertEqual((["°C", "K"], ["nozzle_temperature_C", "stress_equivalent_K"], 160),
                         (block["units"], block["value_names"], block["swing_threshold"]))
        table = reader("--tasks", "--kind", "pulsation", "--task", "13").splitlines()
        self.assertEqual(["task,tag,kind,title,alarm_tag,limit_C,permitted,swing_threshold_K,"
                          "delta_t_C,nozzle_temperature_C,stress_equivalent_K",
                          "13,10KBA10EU905_XQ01,pulsation,Трубопровод СВО-1 (от подпитки) перед "
                          "ГЦТ 1,10KBA10EK905_XQ01,,100,160,,°C,K"], table)

    def test_the_page_names_the_pulsation_value(self):
        env = dict(os.environ, MPLCONFIGDIR=os.path.join(self.temp, "matplotlib"))
        run = subprocess.run(["/usr/bin/python3", PATHS["charts"], "--reader", PATHS["reader"],
                              self.dat], capture_output=True, text=True, env=env,
                             timeout=GUARD_SECONDS, check=False)
        self.assertEqual(0, run.returncode, run.stderr)
        page = os.path.join(os.path.dirname(self.dat), "brk1_2012_03_07_charts", "index.html")
        with open(page, encoding="utf-8") as text:
            html = text.read()
        self.assertIn("график — термонапряжение в эквиваленте разности температур, K: уровень — "
                      "не температура, считаются размахи от 160 K", html)

    def test_the_page_names_the_days_span_its_gaps_and_the_incomplete_task(self):
        """The nozzle's samples span 23:00:00 to 23:59:59 (3599 s): the NaN at 23:15:00 holds
        until 23:25:00 (600 s) and no record came from 23:25:00 to 23:46:40 (1300 s, more than
        600 + 1 s), 1900 s in all, 52.8 % of its span: incomplete. The section's samples, 0 to
        3601, are never more than 600 s apart and hold no NaN: complete."""
        env = dict(os.environ, MPLCONFIGDIR=os.path.join(self.temp, "matplotlib"))
        out = os.path.join(self.temp, "coverage_page")
        run = subprocess.run(["/usr/bin/python3", PATHS["charts"], "--reader", PATHS["reader"],
                              "--out", out, self.dat], capture_output=True, text=True, env=env,
                             timeout=GUARD_SECONDS, check=False)
        self.assertEqual(0, run.returncode, run.stderr)
        with open(os.path.join(out, "index.html"), encoding="utf-8") as text:
            html = text.read()
        self.assertIn('<p class="coverage" id="coverage">Данные суток: с 00:00:00 по 23:59:59. '
                      "Пропуски данных от 5 мин: 23:15:00–23:25:00 (10KBA10EU905_XQ01); "
                      "23:25:00–23:46:40 (10KBA10EU905_XQ01).</p>", html)
        self.assertRegex(html, r'<tr id="row-pulse_13" class="ok incomplete"[^>]* '
                         r'data-complete="false"><td class="title"><a [^>]*>[^<]*</a> <span '
                         r'class="incomplete">неполные данные: пропуски 52.8 %</span></td>')
        self.assertRegex(html, r'<tr id="row-strat_03" class="[a-z]+" [^>]*data-complete="true">')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--reader", required=True)
    parser.add_argument("--charts", required=True)
    args, rest = parser.parse_known_args()
    PATHS.update({name: os.path.abspath(value) for name, value in vars(args).items()})
    if importlib.util.find_spec("matplotlib") is None:
        print("drawing_test: missing Debian package python3-matplotlib: run scripts/bootstrap.sh",
              file=sys.stderr)
        return 1
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
