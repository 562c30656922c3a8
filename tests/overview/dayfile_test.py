#!/usr/bin/python3
"""The Python day reader scripts/dayfile.py on day files written here byte by byte, decoded by
the real dayfile_reader; the report's rows, the output folder's files, the running day's names
and the severity rule, all as the reader gives them.

    dayfile_test.py --scripts DIR --reader PROGRAM [unittest arguments]

Expected rows are worked by hand from the bytes written and the engine's task tables: pulsation
task 3 is the connecting line under the pressurizer ("10JEF10EU926_XQ01", its title spelt with
a Latin K), stratification task 3 the feedwater line in front of steam generator 1
("10LAB10FM902_XQ01", limit 40), pulsation task 4 has 200 permitted full cycles, stratification
task 2 (the surge line) the limit 60.
"""

import argparse
import datetime
import math
import os
import shutil
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import day_bytes  # noqa: E402

PATHS = {}
dayfile = None  # scripts/dayfile.py, imported in main()
page_support = None  # scripts/page_support.py, which names the pages' folders

NOZZLE_TITLE = "Соединительный трубопровод под KД"
FEEDWATER_TITLE = "Трубопровод питательной воды перед ПГ-1"
NAN = float("nan")

PULSATION_BLOCK = day_bytes.pulsation_block(
    3, [(0, -538, 150.0), (1, 120, 30.0)], [(0, 280.0, 10.5), (3600, 100.0, NAN)])
STRATIFICATION_BLOCK = day_bytes.stratification_block(
    3, [(28800, -45.5)], [(0, 1.5), (28800, -45.5)])
OTHER_BLOCK = day_bytes.block(5, 1, [(10, [1.0, 2.0, 3.0])], 3)
DAY = day_bytes.head(7, 3, 2012) + PULSATION_BLOCK + STRATIFICATION_BLOCK + OTHER_BLOCK


def row(timestamp, task, tag, kind, point, **values):
    """A row as the reader gives it: every column present, None where nothing applies."""
    full = {"timestamp": timestamp, "task": task, "tag": tag, "kind": kind, "point": point,
            "delta_t_C": None, "nozzle_temperature_C": None, "stress_equivalent_K": None,
            "value1": None, "value2": None, "value3": None}
    full.update(values)
    return full


ALL_ROWS = [
    row("2012-03-07T00:00:00", 3, "10JEF10EU926_XQ01", "pulsation", 0,
        nozzle_temperature_C=280.0, stress_equivalent_K=10.5),
    row("2012-03-07T01:00:00", 3, "10JEF10EU926_XQ01", "pulsation", 0,
        nozzle_temperature_C=100.0, stress_equivalent_K=NAN),
    row("2012-03-07T00:00:00", 3, "10LAB10FM902_XQ01", "stratification", 0, delta_t_C=1.5),
    row("2012-03-07T08:00:00", 3, "10LAB10FM902_XQ01", "stratification", 0, delta_t_C=-45.5),
    row("2012-03-07T00:00:10", 1, None, 5, 0, value1=1.0, value2=2.0, value3=3.0),
]


def same(a, b):
    """Equal, a NaN equal to a NaN."""
    if isinstance(a, float) and isinstance(b, float) and math.isnan(a) and math.isnan(b):
        return True
    return a == b


class DayFileCase(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="dayfile_test_")

    def tearDown(self):
        shutil.rmtree(self.work)

    def write(self, name, data):
        path = os.path.join(self.work, name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def assertRows(self, expected, got):
        self.assertEqual(len(expected), len(got), got)
        for n, (want, have) in enumerate(zip(expected, got)):
            self.assertEqual(sorted(want), sorted(have), "columns of row %d" % n)
            for key in want:
                self.assertTrue(same(want[key], have[key]),
                                "row %d, %s: %r, expected %r" % (n, key, have[key], want[key]))


class RecordsTest(DayFileCase):
    def test_rows_carry_time_tag_and_named_values(self):
        day, damage = dayfile.read_day(self.write("d.dat", DAY), PATHS["reader"])
        self.assertIsNone(damage)
        self.assertRows(ALL_ROWS, dayfile.records(day))

    def test_columns_hold_the_same_cells_as_plain_lists(self):
        day, _ = dayfile.read_day(self.write("d.dat", DAY), PATHS["reader"])
        table = dayfile.columns(day)
        self.assertEqual(["timestamp", "task", "tag", "kind", "point", "delta_t_C",
                          "nozzle_temperature_C", "stress_equivalent_K", "value1", "value2",
                          "value3"], list(table))
        for name, cells in table.items():
            self.assertIsInstance(cells, list)
            self.assertRows([{name: r[name]} for r in ALL_ROWS], [{name: c} for c in cells])

    def test_kind_and_task_choose_blocks(self):
        day, _ = dayfile.read_day(self.write("d.dat", DAY), PATHS["reader"])
        strat = [{k: v for k, v in r.items() if not k.startswith("value")} for r in ALL_ROWS[2:4]]
        cases = [
            ("kind by name, no extra value columns", {"kind": "stratification"}, strat),
            ("kind by number", {"kind": 2}, strat),
            ("kind and task", {"kind": "pulsation", "task": 3},
             [{k: v for k, v in r.items() if not k.startswith("value")} for r in ALL_ROWS[:2]]),
            ("the other kind, the same task number", {"kind": "stratification", "task": 3},
             strat),
            ("another kind", {"kind": 5}, ALL_ROWS[4:]),
            ("nothing chosen", {"kind": "pulsation", "task": 9}, []),
        ]
        for name, choice, expected in cases:
            with self.subTest(name):
                self.assertRows(expected, dayfile.records(day, **choice))
                self.assertEqual(len(expected), len(dayfile.columns(day, **choice)["timestamp"]))
        with self.assertRaisesRegex(ValueError, "no kind 'pulse'"):
            dayfile.records(day, kind="pulse")
        # Pulsation task 3 and stratification task 3 are two tasks: a number alone is refused.
        for choose in (dayfile.records, dayfile.columns):
            with self.subTest(choose.__name__):
                with self.assertRaisesRegex(ValueError, "task 3 alone is ambiguous: a pulsation "
                                            "and a stratification task can share the number"):
                    choose(day, task=3)

    def test_point_tells_apart_the_samples_of_a_task_at_one_second(self):
        # The engine stores a sample twice when the sample before a full hour had been stored
        # already: second 3599 twice. The point counts per task (kind and number) and second.
        block = day_bytes.pulsation_block(
            3, [], [(3599, 300.0, 5.0), (3599, 300.0, 5.0), (3600, 301.5, 5.0)])
        strat = day_bytes.stratification_block(3, [], [(3599, 2.0)])
        day, _ = dayfile.read_day(
            self.write("d.dat", day_bytes.head(7, 3, 2012) + block + strat), PATHS["reader"])
        self.assertEqual(
            [("2012-03-07T00:59:59", "pulsation", 0), ("2012-03-07T00:59:59", "pulsation", 1),
             ("2012-03-07T01:00:00", "pulsation", 0),
             ("2012-03-07T00:59:59", "stratification", 0)],
            [(r["timestamp"], r["kind"], r["point"]) for r in dayfile.records(day)])

    def test_a_file_without_date_head_is_not_a_day_file(self):
        # Every day file opens with its date: blocks alone are refused as a whole, none read.
        path = self.write("d.dat", STRATIFICATION_BLOCK)
        day, damage = dayfile.read_day(path, PATHS["reader"])
        self.assertEqual("dayfile_reader: %s: not a day-data file: byte 0: expected the date head "
                         'DD.MM.YYYY, found "\\x02\\x00\\x00\\x00\\x03\\x00\\x00\\x00\\x02\\x00"'
                         % path, damage)
        self.assertIsNone(day["date"])
        self.assertEqual([], dayfile.records(day))

    def test_a_damaged_file_gives_the_blocks_before_the_fault(self):
        # Cut inside the stratification block's second record.
        cut = len(day_bytes.head(7, 3, 2012)) + len(PULSATION_BLOCK) + len(STRATIFICATION_BLOCK) - 5
        day, damage = dayfile.read_day(self.write("d.dat", DAY[:cut]), PATHS["reader"])
        self.assertIsNotNone(damage)
        self.assertIn("byte", damage)
        self.assertRows(
            [{k: v for k, v in r.items() if not k.startswith("value")} for r in ALL_ROWS[:2]],
            dayfile.records(day))

    def test_a_summary_has_extremes_and_no_rows(self):
        day, damage = dayfile.read_day(self.write("d.dat", DAY), PATHS["reader"], summary=True)
        self.assertIsNone(damage)
        strat = [b for b in day["blocks"] if b["kind"] == 2][0]
        self.assertEqual(2, strat["record_count"])
        self.assertEqual({"min": -45.5, "min_second": 28800, "max": 1.5, "max_second": 0},
                         strat["extremes"][0])
        with self.assertRaisesRegex(ValueError, "a summary holds no records"):
            dayfile.records(day)

    def test_missing_reader_and_unreadable_file_are_reader_errors(self):
        with self.assertRaisesRegex(dayfile.ReaderError, "no day-file reader at /nonexistent"):
            dayfile.read_day(self.write("d.dat", DAY), "/nonexistent/dayfile_reader")
        with self.assertRaisesRegex(dayfile.ReaderError, "could not decode"):
            dayfile.read_day(os.path.join(self.work, "absent.dat"), PATHS["reader"])


class CatalogueTest(DayFileCase):
    def test_the_engines_tasks_with_their_facts(self):
        tasks = dayfile.task_catalogue(PATHS["reader"])
        pulsation = {t["task"]: t for t in tasks if t["kind"] == 1}
        stratification = {t["task"]: t for t in tasks if t["kind"] == 2}
        self.assertEqual(set(range(1, 16)) | set(range(17, 22)) | set(range(23, 26)),
                         set(pulsation))
        self.assertEqual(set(range(1, 15)), set(stratification))
        cases = [
            (pulsation[3], "10JEF10EU926_XQ01", NOZZLE_TITLE, None, 100),
            (pulsation[4], "10JEF10EU927_XQ01", "Соединительный трубопровод у ГЦТ", None, 200),
            (pulsation[13], "10KBA10EU905_XQ01", "Трубопровод СВО-1 (от подпитки) перед ГЦТ 1",
             None, 100),
            (stratification[2], "10JEF10FM904_XQ01",
             "Соединительный трубопровод на горизонтальном участке у KД", 60, None),
            (stratification[3], "10LAB10FM902_XQ01", FEEDWATER_TITLE, 40, None),
        ]
        for task, tag, title, limit, permitted in cases:
            with self.subTest(tag):
                self.assertEqual((tag, title, limit, permitted),
                                 (task["tag"], task["title"], task["limit"], task["permitted"]))


def report_field(text, width):
    return text + " " * (width - len(text.encode("utf-8")))


def value_line(tag, when, number, bound, text):
    return (report_field(tag, 30) + report_field(when, 25) + report_field(number, 30)
            + report_field(bound, 30) + text)


REPORT_LINES = [
    "Отчет по задачам термопульсации теплоносителя:",
    "",
    "Зарегистрированные отклонения:",
    "идентификатор сообщенияописание",
    report_field("10JEF10EK926_XQ01", 30) + "Соединительный трубопровод под KД - сигнализация "
    "превышения числа циклов",
    "Зарегистрированные отклонения:",
    "идентификатор сообщения  время регистрации  число циклов  допустимое значение  описание",
    value_line("10JEF10EU926_XQ01", "2012.03.07_15:36:00", "215", "100",
               "Число циклов термопульсаций для патрубка соединительного трубопровода под КД"),
    value_line("10JEF10EU927_XQ01", "нет данных", "0", "200",
               "Число циклов термопульсаций для патрубка соединительного трубопровода у ГЦТ"),
    "Отчет по задачам стратификация теплоносителя:",
    value_line("10LAB10FM902_XQ01", "2012.03.07_08:00:00", "-45.2371", "40",
               "Максимальное значение стратификации патрубка питательной воды ПГ 1, °C"),
    value_line("10JEF10FM903_XQ01", "нет данных", "0", "40",
               "Максимальное значение стратификации патрубка впрыска в КД, °C"),
    # A later report of the same day (after a restart) follows the first one.
    value_line("10JEF10FM904_XQ01", "2012.03.07_22:00:00", "38.1972", "60", "участок"),
    value_line("10JEF10FM904_XQ01", "2012.03.07_23:00:00", "41.5", "60", "участок"),
]


class ReportTest(unittest.TestCase):
    """A task's line of the day report is found by its tag; the time and the number after the
    tag are split on blanks. The report is given as its lines or its path."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="dayfile_test_")
        self.path = os.path.join(self.work, "brk1_2012_03_07_TolmoT.tol")
        with open(self.path, "w", encoding="utf-8") as report:
            report.write("\n".join(REPORT_LINES) + "\n")

    def tearDown(self):
        shutil.rmtree(self.work)

    def test_time_and_number_after_the_tag(self):
        cases = [
            ("pulsation task with registrations", "10JEF10EU926_XQ01",
             {"time": "2012.03.07_15:36:00", "timestamp": "2012-03-07T15:36:00",
              "number": 215.0}),
            ("pulsation task without data: the report's two words, no time", "10JEF10EU927_XQ01",
             {"time": None, "timestamp": None, "number": 0.0}),
            ("negative stratification maximum", "10LAB10FM902_XQ01",
             {"time": "2012.03.07_08:00:00", "timestamp": "2012-03-07T08:00:00",
              "number": -45.2371}),
            ("stratification task without data", "10JEF10FM903_XQ01",
             {"time": None, "timestamp": None, "number": 0.0}),
            ("the last line of the tag counts", "10JEF10FM904_XQ01",
             {"time": "2012.03.07_23:00:00", "timestamp": "2012-03-07T23:00:00",
              "number": 41.5}),
            ("an alarm tag's line has no time and number", "10JEF10EK926_XQ01", None),
            ("a tag inside a line's text is no line of that tag", "Число", None),
            ("a tag the report does not hold", "10JEF10EU910_XQ01", None),
            ("a block without a tag", None, None),
        ]
        for name, tag, expected in cases:
            for given, report in (("lines", REPORT_LINES), ("path", self.path)):
                with self.subTest(name, report=given):
                    self.assertEqual(expected, dayfile.report_row(report, tag, default=None,
                                                                  reader=PATHS["reader"]))
                    if expected is not None:
                        self.assertEqual(expected, dayfile.report_row(report, tag,
                                                                      reader=PATHS["reader"]))

    def test_what_is_not_found_is_named(self):
        absent = os.path.join(self.work, "brk1_2012_03_08_TolmoT.tol")
        cases = [
            ("a tag the report does not hold", self.path, "10JEF10EU910_XQ01",
             "no line of tag 10JEF10EU910_XQ01 with a time and a number in the day report %s"
             % self.path),
            ("an alarm tag's line", REPORT_LINES, "10JEF10EK926_XQ01",
             "no line of tag 10JEF10EK926_XQ01 with a time and a number in the report lines "
             "given"),
            ("no tag", self.path, None, "no tag to look for in the day report %s" % self.path),
            ("a report that is not there", absent, "10JEF10EU926_XQ01",
             "the day report %s cannot be read: No such file or directory" % absent),
        ]
        for name, report, tag, message in cases:
            with self.subTest(name):
                with self.assertRaises(dayfile.ReportError) as raised:
                    dayfile.report_row(report, tag, reader=PATHS["reader"])
                self.assertEqual(message, str(raised.exception))
        # A default stands for a missing line, never for a report that cannot be read.
        with self.assertRaisesRegex(dayfile.ReportError, "cannot be read"):
            dayfile.report_row(absent, "10JEF10EU926_XQ01", default=None, reader=PATHS["reader"])


class RunningDayTest(DayFileCase):
    """The running day's files beside a day's files: "..._TolmoT.running.dat" and ".running.tol"
    hold the day so far; a name without ".running" is always a complete day. What a decoded day
    says of its own file comes from the reader."""

    def test_a_day_knows_its_report_and_page(self):
        stem = "brk1_2012_03_07"
        # name: running, report, page folder
        cases = [
            (stem + "_TolmoT.dat", False, stem + "_TolmoT.tol", stem + "_charts"),
            (stem + "_TolmoT.running.dat", True, stem + "_TolmoT.running.tol",
             stem + "_running_charts"),
            # A kept copy and a file renamed by hand are no running day's; the page goes beside
            # them under their own name.
            (stem + "_TolmoT.dat.1", False, None, stem + "_TolmoT.dat_charts"),
            ("d.running.dat", False, "d.running.tol", "d.running_charts"),
        ]
        for name, running, report, page in cases:
            with self.subTest(name):
                path = self.write(name, DAY)
                for summary in (False, True):
                    day, _ = dayfile.read_day(path, PATHS["reader"], summary=summary)
                    self.assertEqual(
                        {"running": running, "page": os.path.join(self.work, page),
                         "report": report and os.path.join(self.work, report)}, day["files"])
                    self.assertEqual(80, day["warning_percent"])
                    self.assertIsNone(day["report_rows"])  # no report written beside it

    def test_last_second_is_the_largest_second_of_the_samples(self):
        # From the decoded day, and from the reader's CSV as it streams by.
        head = day_bytes.head(7, 3, 2012)
        # Task 18's title holds a comma, which the CSV quotes.
        comma = day_bytes.pulsation_block(18, [], [(0, 300.0, 0.0), (86399, 300.0, NAN)])
        cases = [
            ("the largest of all blocks' samples, not the last block's", DAY, 28800),
            ("a title with a comma, the day's last second", head + comma + OTHER_BLOCK, 86399),
            ("a registered result after the last sample does not count",
             head + day_bytes.stratification_block(3, [(50000, -45.5)], [(0, 1.5), (46800, 2.0)])
             + day_bytes.pulsation_block(3, [(1, 49000, 30.0)], [(0, 280.0, 1.0)]), 46800),
            ("no record yet: only the date head", head, None),
            ("blocks without records", head + day_bytes.pulsation_block(3, [(0, 120, 30.0)]),
             None),
        ]
        for name, data, expected in cases:
            with self.subTest(name):
                path = self.write("d.running.dat", data)
                day, damage = dayfile.read_day(path, PATHS["reader"])
                self.assertIsNone(damage)
                self.assertEqual(expected, dayfile.last_second(day))
                self.assertEqual(expected, dayfile.read_last_second(path, PATHS["reader"]))
        # A damaged file: the blocks before the fault (the stratification block is cut).
        cut = len(head) + len(PULSATION_BLOCK) + len(STRATIFICATION_BLOCK) - 5
        self.assertEqual(3600, dayfile.read_last_second(self.write("d.dat", DAY[:cut]),
                                                        PATHS["reader"]))
        with self.assertRaisesRegex(dayfile.ReaderError, "could not decode"):
            dayfile.read_last_second(os.path.join(self.work, "absent.dat"), PATHS["reader"])
        summary, _ = dayfile.read_day(self.write("d.dat", DAY), PATHS["reader"], summary=True)
        with self.assertRaisesRegex(ValueError, "a summary holds no records"):
            dayfile.last_second(summary)

    def test_how_far_a_running_day_reaches_in_the_pages_words(self):
        cases = [(46800, "по состоянию на 13:00:00"), (0, "по состоянию на 00:00:00"),
                 (86399, "по состоянию на 23:59:59"), (45296, "по состоянию на 12:34:56"),
                 (None, "записей пока нет")]
        for second, text in cases:
            with self.subTest(second):
                self.assertEqual(text, page_support.so_far_text(second))


class FolderTest(DayFileCase):
    """The output folder's days as the reader lists them, the paths joined to the folder."""

    def test_days_with_their_files_copies_running_day_and_pages(self):
        month = os.path.join(self.work, "brk1_2012_03")
        os.makedirs(os.path.join(month, "brk1_2012_03_07_charts"))
        os.makedirs(os.path.join(self.work, "overview"))
        names = ["brk1_2012_03/brk1_2012_03_07_TolmoT.dat",
                 "brk1_2012_03/brk1_2012_03_07_TolmoT.tol",
                 "brk1_2012_03/brk1_2012_03_07_TolmoT.dat.1",
                 "brk1_2012_03/brk1_2012_03_07_charts/index.html",
                 "brk1_2012_03/brk1_2012_03_08_TolmoT.running.dat",
                 "brk1_2012_03_07_TolmoT.dat",  # the same name outside the month folder
                 "brk1_2012_03/notes.txt", "overview/index.html"]
        for name in names:
            self.write(name, b"")

        def at(name):
            return os.path.join(self.work, name)

        listing = dayfile.list_folder(self.work, PATHS["reader"])
        self.assertEqual(at("overview/index.html"), listing["overview"])
        self.assertEqual([
            {"date": datetime.date(2012, 3, 7), "report": at(names[1]), "data": at(names[0]),
             "copies": [at(names[5]), at(names[2])], "running_report": None,
             "running_data": None, "page": at(names[3]), "running_page": None},
            {"date": datetime.date(2012, 3, 8), "report": None, "data": None, "copies": [],
             "running_report": None, "running_data": at(names[4]), "page": None,
             "running_page": None}], listing["days"])

    def test_a_folder_that_is_not_there_is_named(self):
        absent = os.path.join(self.work, "absent")
        with self.assertRaisesRegex(dayfile.ReaderError, "list the output folder %s" % absent):
            dayfile.list_folder(absent, PATHS["reader"])


class LevelsTest(unittest.TestCase):
    """The severity rule the reader applies to figures a page adds up itself: past the whole (or
    an exceedance registered) alarm, from 80 % of it a warning, by magnitude."""

    def test_levels_and_percentages(self):
        cases = [
            ("a nozzle at 96 of 100 cycles", (96, 100, False), 96.0, "warning"),
            ("exactly 80 %", (160, 200, False), 80.0, "warning"),
            ("just under 80 %", (159, 200, False), 79.5, "ok"),
            ("past the permitted number", (201, 200, False), 100.5, "alarm"),
            ("a negative maximum past its limit", (-45.5, 40, False), 113.75, "alarm"),
            ("an exceedance registered, maximum low", (10, 40, True), 25.0, "alarm"),
            ("an exceedance without a maximum", (None, 40, True), None, "alarm"),
            ("no permitted number", (5, None, False), None, "ok"),
        ]
        rules = dayfile.levels([figure for _, figure, _, _ in cases], PATHS["reader"])
        self.assertEqual(80, rules["warning_percent"])
        self.assertEqual("нет данных", rules["no_data_text"])
        for (name, _, percent, level), got in zip(cases, rules["levels"]):
            with self.subTest(name):
                self.assertEqual(level, got["level"])
                if percent is None:
                    self.assertIsNone(got["percent"])
                else:
                    self.assertAlmostEqual(percent, got["percent"], places=9)
        self.assertEqual([], dayfile.levels([], PATHS["reader"])["levels"])


def main():
    global dayfile, page_support
    parser = argparse.ArgumentParser()
    parser.add_argument("--scripts", required=True)
    parser.add_argument("--reader", required=True)
    args, rest = parser.parse_known_args()
    PATHS["reader"] = os.path.abspath(args.reader)
    sys.path.insert(0, os.path.abspath(args.scripts))
    import dayfile as module
    import page_support as support
    dayfile, page_support = module, support
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
