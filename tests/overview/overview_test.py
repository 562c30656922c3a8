#!/usr/bin/python3
"""The fatigue overview command on day files written here byte by byte, on days replayed by the
batch replay with and without a restart between them, and its page in headless Chromium.

    overview_test.py --scripts DIR --reader PROGRAM --replay-batch PROGRAM --maker PROGRAM
                     --settings FILE [--keep] [unittest arguments]

The three written days (30 and 31 March, 1 April 2012) and the figures worked from them:

- nozzle task 1 ("10JEF10EU916_XQ01", 100 permitted): 60, 61 and 43 cycle marks. Every
  registered half-cycle sends one mark, so the running total of full cycles is half the marks
  so far, rounded down: 30, 121 // 2 = 60, 164 // 2 = 82; the days add 30, 30 and 22. 82 of 100
  is 82 %: amber. The second day's first mark lies before midnight (second -538) and counts on
  the day whose file holds it;
- nozzle task 2 ("10JEF10EU915_XQ01", 100 permitted): 100, 100 and 3 marks: 50, 100, 203 // 2 =
  101 full cycles, 101 %: red, above the permitted number;
- nozzle task 4 ("10JEF10EU927_XQ01", 200 permitted): 10 marks on the second day: 5, 2.5 %;
- section task 3 (feedwater line 1, "10LAB10FM902_XQ01", limit 40): report maxima 12.5 and
  -46 (31.25 %, 115 %), an exceedance registered on the second day at 08:20:00 (-45.5); on the
  third day no report, so the maximum comes from the samples: 20 at 01:00:00 (50 %). Highest
  day maximum -46, 115 %: red, one exceedance day;
- section task 2 (surge line, limit 60): third day only, samples 20, -54 (02:00:00) and 30:
  -54 from the samples, 90 %: amber;
- section task 1 (spray nozzle, limit 40): report maximum 34 on the second day, 85 %: amber;
- the third day file breaks inside its last block (hot leg 1, section task 7): the blocks
  before it count, the page says where the file breaks, the exit status is 2;
- a second file of 30 March in the output folder itself and a kept copy ".dat.1" in the month
  folder, both full of marks, are left out.
"""

import argparse
import csv
import html.parser
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import day_bytes  # noqa: E402
from day_bytes import alternating_marks, pulsation_block, report_line  # noqa: E402
from day_bytes import stratification_block  # noqa: E402

PATHS = {}
VERSION = None  # the version the scripts print, from the command line
GUARD_SECONDS = 300  # only keeps a hung program from hanging the test
CHROMIUM = "/usr/bin/chromium"
CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                  "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--hide-scrollbars"]

SPRAY_LOW, SPRAY_HIGH, SURGE_UNDER_PRESSURIZER, AT_MAIN_LINE = 1, 2, 3, 4
SPRAY, SURGE, FEEDWATER_1, HOT_LEG_1 = 1, 2, 3, 7
TAGS = {"nozzle1": "10JEF10EU916_XQ01", "nozzle2": "10JEF10EU915_XQ01",
        "nozzle3": "10JEF10EU926_XQ01", "nozzle4": "10JEF10EU927_XQ01",
        "nozzle5": "10LAB10EU903_XQ01", "spray": "10JEF10FM903_XQ01",
        "surge": "10JEF10FM904_XQ01", "feedwater1": "10LAB10FM902_XQ01"}


def marks(count, first_kind=0, first_second=60):
    return alternating_marks(count, first_kind, first_second, step=20)


def day_one():
    return (day_bytes.head(30, 3, 2012)
            + pulsation_block(SPRAY_LOW, marks(60), [(0, 280.0, 1.0)])
            + pulsation_block(SPRAY_HIGH, marks(100), [(0, 280.0, 1.0)])
            + stratification_block(FEEDWATER_1, [], [(0, 1.0), (36000, 12.5)]))


def day_two():
    nozzle1 = [(0, -538, 150.0)] + marks(60, first_kind=1)
    return (day_bytes.head(31, 3, 2012)
            + pulsation_block(SPRAY_LOW, nozzle1, [(0, 280.0, 1.0)])
            + pulsation_block(SPRAY_HIGH, marks(100), [(0, 280.0, 1.0)])
            + pulsation_block(AT_MAIN_LINE, marks(10), [(0, 280.0, 1.0)])
            + stratification_block(SPRAY, [], [(0, 1.0), (7200, 34.0)])
            + stratification_block(FEEDWATER_1, [(30000, -45.5)],
                                   [(0, 1.0), (30000, -45.5), (30010, -46.0)]))


def day_three():
    whole = (day_bytes.head(1, 4, 2012)
             + pulsation_block(SPRAY_LOW, marks(43, first_kind=1), [(0, 280.0, 1.0)])
             + pulsation_block(SPRAY_HIGH, marks(3, first_kind=0), [(0, 280.0, 1.0)])
             + stratification_block(SURGE, [], [(100, 20.0), (7200, -54.0), (8000, 30.0)])
             + stratification_block(FEEDWATER_1, [], [(0, -3.0), (3600, 20.0), (4000, 19.5)]))
    hot_leg = stratification_block(HOT_LEG_1, [], [(0, 41.0), (60, 42.0)])
    return whole + hot_leg[:-7]  # cut inside the hot leg's last record


def report(*lines):
    return "\n".join(["Отчет по задачам термопульсации теплоносителя:", ""] + list(lines)) + "\n"


REPORT_ONE = report(
    report_line(TAGS["nozzle1"], "2012.03.30_00:20:00", "30", "100"),
    report_line(TAGS["nozzle2"], "2012.03.30_00:33:20", "50", "100"),
    report_line(TAGS["feedwater1"], "2012.03.30_10:00:00", "12.5", "40"),
    report_line(TAGS["spray"], "нет данных", "0", "40"))
REPORT_TWO = report(
    report_line(TAGS["nozzle1"], "2012.03.31_00:20:00", "60", "100"),
    report_line(TAGS["nozzle2"], "2012.03.31_00:33:20", "100", "100"),
    report_line(TAGS["nozzle4"], "2012.03.31_00:03:00", "5", "200"),
    report_line(TAGS["spray"], "2012.03.31_02:00:00", "34", "40"),
    report_line(TAGS["feedwater1"], "2012.03.31_08:20:10", "-46", "40"))

NOZZLE_TITLES = {1: "Патрубок впрыска в КД в нижней точке сечения",
                 2: "Патрубок впрыска в КД в верхней точке сечения",
                 4: "Соединительный трубопровод у ГЦТ"}
FEEDWATER_TITLE = "Трубопровод питательной воды перед ПГ-1"
SURGE_TITLE = "Соединительный трубопровод на горизонтальном участке у KД"
SPRAY_TITLE = "Патрубок впрыска в КД"

# nozzles.csv: date, task, tag, title, calculated (a block in the day file), half_cycles,
# full_cycles, total_full_cycles, permitted, used_percent, report_full_cycles.
NOZZLE_ROWS = {
    1: [["2012-03-30", "1", TAGS["nozzle1"], NOZZLE_TITLES[1], "1", "60", "30", "30", "100", "30",
         "30"],
        ["2012-03-31", "1", TAGS["nozzle1"], NOZZLE_TITLES[1], "1", "61", "30", "60", "100", "60",
         "60"],
        ["2012-04-01", "1", TAGS["nozzle1"], NOZZLE_TITLES[1], "1", "43", "22", "82", "100", "82",
         ""]],
    2: [["2012-03-30", "2", TAGS["nozzle2"], NOZZLE_TITLES[2], "1", "100", "50", "50", "100",
         "50", "50"],
        ["2012-03-31", "2", TAGS["nozzle2"], NOZZLE_TITLES[2], "1", "100", "50", "100", "100",
         "100", "100"],
        ["2012-04-01", "2", TAGS["nozzle2"], NOZZLE_TITLES[2], "1", "3", "1", "101", "100", "101",
         ""]],
    4: [["2012-03-30", "4", TAGS["nozzle4"], NOZZLE_TITLES[4], "0", "0", "0", "0", "200", "0",
         ""],
        ["2012-03-31", "4", TAGS["nozzle4"], NOZZLE_TITLES[4], "1", "10", "5", "5", "200", "2.5",
         "5"],
        ["2012-04-01", "4", TAGS["nozzle4"], NOZZLE_TITLES[4], "0", "0", "0", "5", "200", "2.5",
         ""]],
}
# sections.csv: date, task, tag, title, max_delta_t_C, max_timestamp, max_from, limit_C,
# limit_percent, exceedance, exceedance_timestamp, exceedance_delta_t_C.
SECTION_ROWS = {
    FEEDWATER_1: [
        ["2012-03-30", "3", TAGS["feedwater1"], FEEDWATER_TITLE, "12.5", "2012-03-30T10:00:00",
         "report", "40", "31.25", "0", "", ""],
        ["2012-03-31", "3", TAGS["feedwater1"], FEEDWATER_TITLE, "-46", "2012-03-31T08:20:10",
         "report", "40", "115", "1", "2012-03-31T08:20:00", "-45.5"],
        ["2012-04-01", "3", TAGS["feedwater1"], FEEDWATER_TITLE, "20", "2012-04-01T01:00:00",
         "samples", "40", "50", "0", "", ""]],
    SURGE: [["2012-04-01", "2", TAGS["surge"], SURGE_TITLE, "-54", "2012-04-01T02:00:00",
             "samples", "60", "90", "0", "", ""]],
    SPRAY: [["2012-03-30", "1", TAGS["spray"], SPRAY_TITLE, "0", "", "report", "40", "0", "0",
             "", ""],
            ["2012-03-31", "1", TAGS["spray"], SPRAY_TITLE, "34", "2012-03-31T02:00:00",
             "report", "40", "85", "0", "", ""]],
    HOT_LEG_1: [],
}

# Appended to a copy of the page: once it has loaded, it writes where the summary tables stand
# and what became of every image into the page, where --dump-dom shows it.
PAGE_PROBE = """<script>
window.addEventListener("load", function () {
  var probe = document.createElement("div");
  probe.id = "probe";
  var images = document.images, loaded = 0;
  for (var i = 0; i < images.length; i++) {
    if (images[i].complete && images[i].naturalWidth > 0) loaded++;
  }
  probe.setAttribute("data-images", String(images.length));
  probe.setAttribute("data-loaded", String(loaded));
  ["nozzles", "sections"].forEach(function (id) {
    var box = document.getElementById(id).getBoundingClientRect();
    probe.setAttribute("data-" + id + "-top", String(Math.round(box.top)));
    probe.setAttribute("data-" + id + "-bottom", String(Math.round(box.bottom)));
  });
  probe.setAttribute("data-screen", String(window.innerHeight));
  document.body.appendChild(probe);
});
</script>
"""


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb" if isinstance(data, bytes) else "w",
              **({} if isinstance(data, bytes) else {"encoding": "utf-8"})) as out:
        out.write(data)


def run_overview(folder, *extra):
    env = dict(os.environ, MPLCONFIGDIR=os.path.join(PATHS["temp"], "matplotlib"))
    return subprocess.run(["/usr/bin/python3", os.path.join(PATHS["scripts"],
                                                            "fatigue_overview.py"),
                           "--reader", PATHS["reader"]] + list(extra) + [folder],
                          capture_output=True, text=True, env=env, timeout=GUARD_SECONDS)


def read_csv(path):
    with open(path, encoding="utf-8", newline="") as table:
        return list(csv.reader(table))


class Page(html.parser.HTMLParser):
    """Rows of the summary and day tables with their attributes, images, links, notes, the
    running day's line."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tables = {}
        self.images = []
        self.links = []
        self.probe = None
        self.notes = ""
        self.today = None  # the running day's line: its attributes and text
        self._table = None
        self._in_notes = False
        self._in_today = False

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if tag == "table":
            self._table = attributes.get("id")
            self.tables[self._table] = []
        elif tag == "tr" and self._table:
            self.tables[self._table].append(attributes)
        elif tag == "img":
            self.images.append(attributes["src"])
        elif tag == "a" and "href" in attributes:
            self.links.append(attributes["href"])
        elif tag == "div" and attributes.get("id") == "probe":
            self.probe = attributes
        elif tag == "section" and attributes.get("id") == "notes":
            self._in_notes = True
        elif tag == "div" and attributes.get("id") == "today":
            self.today = dict(attributes, text="")
            self._in_today = True
        elif tag == "br" and self._in_today:
            self.today["text"] += "\n"

    def handle_endtag(self, tag):
        if tag == "table":
            self._table = None
        elif tag == "section":
            self._in_notes = False
        elif tag == "div":
            self._in_today = False

    def handle_data(self, data):
        if self._in_notes:
            self.notes += data
        if self._in_today:
            self.today["text"] += data


def parse_page(text):
    page = Page()
    page.feed(text)
    page.close()
    return page


def run_chromium(arguments, profile):
    return subprocess.run([CHROMIUM] + CHROMIUM_FLAGS + ["--user-data-dir=" + profile]
                          + arguments, capture_output=True, timeout=GUARD_SECONDS, check=False)


def probe_in_chromium(pages, page_text, probe_script, temp):
    """The overview page with `probe_script` before its end, opened in headless Chromium from
    `pages` (the probe file is removed again): the run, the DOM it dumped and the probe found."""
    probe = os.path.join(pages, "probe.html")
    write(probe, page_text.replace("</body>", probe_script + "</body>"))
    try:
        with tempfile.TemporaryDirectory(dir=temp) as profile:
            result = run_chromium(["--window-size=1400,900", "--virtual-time-budget=10000",
                                   "--dump-dom", pathlib.Path(probe).as_uri()], profile)
    finally:
        os.remove(probe)
    dom = result.stdout.decode("utf-8", "replace")
    return result, dom, parse_page(dom).probe


class WrittenDaysTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix="overview_days_", dir=PATHS["temp"])
        out = cls.out = os.path.join(cls.temp, "out")
        march = os.path.join(out, "brk1_2012_03")
        april = os.path.join(out, "brk1_2012_04")
        cls.files = {
            "one": os.path.join(march, "brk1_2012_03_30_TolmoT.dat"),
            "two": os.path.join(march, "brk1_2012_03_31_TolmoT.dat"),
            "three": os.path.join(april, "brk1_2012_04_01_TolmoT.dat"),
            "duplicate": os.path.join(out, "brk1_2012_03_30_TolmoT.dat"),
        }
        write(cls.files["one"], day_one())
        write(cls.files["one"][:-4] + ".tol", REPORT_ONE)
        write(os.path.join(march, "brk1_2012_03_30_charts", "index.html"), "<p>charts</p>\n")
        write(cls.files["two"], day_two())
        write(cls.files["two"][:-4] + ".tol", REPORT_TWO)
        write(cls.files["three"], day_three())
        full_of_marks = (day_bytes.head(30, 3, 2012)
                         + pulsation_block(SPRAY_LOW, marks(400))
                         + pulsation_block(SPRAY_HIGH, marks(400)))
        write(cls.files["duplicate"], full_of_marks)
        write(cls.files["two"] + ".1", full_of_marks)
        write(os.path.join(april, "notes.txt"), "not a day file\n")
        cls.done = run_overview(out)
        cls.pages = os.path.join(out, "overview")
        with open(os.path.join(cls.pages, "index.html"), encoding="utf-8") as page:
            cls.page_text = page.read()
        cls.page = parse_page(cls.page_text)

    def test_exit_status_names_the_damaged_day_and_the_date_given_twice(self):
        self.assertEqual(2, self.done.returncode, self.done.stderr)
        self.assertIn("two day files of 2012-03-30: %s is used, %s is left out"
                      % (self.files["one"], self.files["duplicate"]), self.done.stderr)
        self.assertIn("%s is damaged" % self.files["three"], self.done.stderr)
        self.assertEqual("fatigue_overview: index page: %s"
                         % os.path.join(self.pages, "index.html"),
                         self.done.stdout.splitlines()[-1])

    def test_nozzle_rows_count_half_the_marks_so_far(self):
        rows = read_csv(os.path.join(self.pages, "nozzles.csv"))
        self.assertEqual(["date", "task", "tag", "title", "calculated", "half_cycles",
                          "full_cycles",
                          "total_full_cycles", "permitted", "used_percent",
                          "report_full_cycles"], rows[0])
        self.assertEqual(23 * 3, len(rows) - 1)
        for task, expected in NOZZLE_ROWS.items():
            with self.subTest(task=task):
                self.assertEqual(expected, [r for r in rows[1:] if r[1] == str(task)])

    def test_section_rows_take_the_report_else_the_samples(self):
        rows = read_csv(os.path.join(self.pages, "sections.csv"))
        self.assertEqual(["date", "task", "tag", "title", "max_delta_t_C", "max_timestamp",
                          "max_from", "limit_C", "limit_percent", "exceedance",
                          "exceedance_timestamp", "exceedance_delta_t_C"], rows[0])
        for task, expected in SECTION_ROWS.items():
            with self.subTest(task=task):
                self.assertEqual(expected, [r for r in rows[1:] if r[1] == str(task)])

    def test_summary_lists_every_task_by_severity_with_colours(self):
        nozzles = self.page.tables["nozzles"][1:]
        self.assertEqual(23, len(nozzles))
        self.assertEqual([("2", "101", "100", "101", "red"), ("1", "82", "100", "82", "amber"),
                          ("4", "5", "200", "2.5", "ok"), ("3", "0", "100", "0", "ok")],
                         [(r["data-task"], r["data-total"], r["data-permitted"],
                           r["data-percent"], r["class"]) for r in nozzles[:4]])
        sections = self.page.tables["sections"][1:]
        self.assertEqual(14, len(sections))
        self.assertEqual([("3", "-46", "40", "115", "1", "red"),
                          ("2", "-54", "60", "90", "0", "amber"),
                          ("1", "34", "40", "85", "0", "amber")],
                         [(r["data-task"], r["data-max"], r["data-limit"], r["data-percent"],
                           r["data-exceedance-days"], r["class"]) for r in sections[:3]])
        self.assertTrue(all(r["class"] == "ok" for r in sections[3:]))

    def test_days_link_their_chart_page_else_the_report_else_the_day_file(self):
        days = self.page.tables["days"][1:]
        self.assertEqual(["2012-03-30", "2012-03-31", "2012-04-01"],
                         [r["data-date"] for r in days])
        for target in ("../brk1_2012_03/brk1_2012_03_30_charts/index.html",
                       "../brk1_2012_03/brk1_2012_03_31_TolmoT.tol",
                       "../brk1_2012_04/brk1_2012_04_01_TolmoT.dat"):
            self.assertIn(target, self.page.links)
            self.assertTrue(os.path.isfile(os.path.join(self.pages, target)), target)

    def test_page_says_where_the_damaged_file_breaks(self):
        self.assertIn("2012-04-01: файл данных поврежден", self.page.notes)
        self.assertIn("byte", self.page.notes)
        self.assertIn(self.files["duplicate"], self.page.notes)

    def test_one_trend_chart_per_nozzle_and_section(self):
        expected = (["nozzle_%02d.png" % t for t in
                     sorted(set(range(1, 16)) | set(range(17, 22)) | set(range(23, 26)))]
                    + ["section_%02d.png" % t for t in range(1, 15)])
        self.assertEqual(sorted(expected), sorted(self.page.images))
        for name in expected:
            with open(os.path.join(self.pages, name), "rb") as png:
                self.assertEqual(b"\x89PNG\r\n\x1a\n", png.read(8), name)

    def test_headless_browser_shows_the_summary_first_and_loads_every_chart(self):
        result, dom, found = probe_in_chromium(self.pages, self.page_text, PAGE_PROBE, self.temp)
        self.assertEqual(0, result.returncode, result.stderr.decode("utf-8", "replace")[-2000:])
        self.assertIsNotNone(found, "the page's load handler did not run:\n" + dom[-2000:])
        self.assertEqual("37", found["data-images"])
        self.assertEqual("37", found["data-loaded"])
        # Both tables whole in the first screen.
        for table in ("nozzles", "sections"):
            self.assertGreaterEqual(int(found["data-%s-top" % table]), 0, table)
            self.assertLessEqual(int(found["data-%s-bottom" % table]), int(found["data-screen"]),
                                 "%s ends below the first screen" % table)

    def test_first_screen_shows_the_red_and_amber_rows(self):
        shot = os.path.join(self.temp, "first_screen.png")
        with tempfile.TemporaryDirectory(dir=self.temp) as profile:
            result = run_chromium(["--window-size=1400,900", "--screenshot=" + shot,
                                   pathlib.Path(os.path.join(self.pages, "index.html")).as_uri()],
                                  profile)
        self.assertEqual(0, result.returncode, result.stderr.decode("utf-8", "replace")[-2000:])
        from matplotlib import image
        pixels = image.imread(shot)[:, :, :3]

        def count(rgb):
            r, g, b = (c / 255 for c in rgb)
            return int(((abs(pixels[:, :, 0] - r) < 0.02) & (abs(pixels[:, :, 1] - g) < 0.02)
                        & (abs(pixels[:, :, 2] - b) < 0.02)).sum())
        self.assertGreater(count((0xff, 0xcd, 0xd2)), 1000, "no red row in the first screen")
        self.assertGreater(count((0xff, 0xe0, 0xb2)), 1000, "no amber row in the first screen")


# Appended to a copy of a page with the running day: where the running day's line and the
# summary tables stand once the page has loaded.
TODAY_PROBE = """<script>
window.addEventListener("load", function () {
  var probe = document.createElement("div");
  probe.id = "probe";
  ["today", "nozzles", "sections"].forEach(function (id) {
    var box = document.getElementById(id).getBoundingClientRect();
    probe.setAttribute("data-" + id + "-top", String(Math.round(box.top)));
    probe.setAttribute("data-" + id + "-bottom", String(Math.round(box.bottom)));
  });
  probe.setAttribute("data-screen", String(window.innerHeight));
  document.body.appendChild(probe);
});
</script>
"""


def running_today():
    """The running day of 1 April 2012 so far: 5 marks of nozzle 1 and 3 of nozzle 2, the
    feedwater line's exceedance at 08:20:00, samples up to 12:30:00 (45000 s)."""
    return (day_bytes.head(1, 4, 2012)
            + pulsation_block(SPRAY_LOW, marks(5, first_kind=1), [(0, 280.0, 1.0),
                                                                  (45000, 280.0, 1.0)])
            + pulsation_block(SPRAY_HIGH, marks(3), [(0, 280.0, 1.0), (3600, 280.0, 1.0)])
            + stratification_block(FEEDWATER_1, [(30000, -45.5)],
                                   [(0, 1.0), (30000, -45.5), (45000, 3.0)]))


class RunningDayTest(unittest.TestCase):
    """The running day ("..._TolmoT.running.dat") is never counted in the totals; the latest one,
    when no complete file of its date exists and it comes after every complete day, is shown
    apart as today, beside the nozzles' table.

    The folder holds the complete days of 30 and 31 March (day_one, day_two with their reports)
    and three running days' files:
    - 1 April, today (running_today): its marks would take nozzle 1 from 121 to 126 marks, 60 to
      63 full cycles, and nozzle 2 from 200 to 203, 100 to 101: 8 half-cycles, 4 full cycles so
      far; its samples reach 12:30:00; its page has been drawn;
    - 31 March beside that day's complete file, full of marks: the complete day is the day;
    - 29 March with no complete file, before the last complete day, full of marks: left over from
      an engine that ended inside its day, named and left out."""

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix="overview_running_", dir=PATHS["temp"])
        out = cls.out = os.path.join(cls.temp, "out")
        march = os.path.join(out, "brk1_2012_03")
        april = os.path.join(out, "brk1_2012_04")
        write(os.path.join(march, "brk1_2012_03_30_TolmoT.dat"), day_one())
        write(os.path.join(march, "brk1_2012_03_30_TolmoT.tol"), REPORT_ONE)
        write(os.path.join(march, "brk1_2012_03_31_TolmoT.dat"), day_two())
        write(os.path.join(march, "brk1_2012_03_31_TolmoT.tol"), REPORT_TWO)
        cls.complete_page = cls.overview_page(out)  # before any running file is there
        full_of_marks = (day_bytes.head(31, 3, 2012)
                         + pulsation_block(SPRAY_LOW, marks(400))
                         + pulsation_block(SPRAY_HIGH, marks(400)))
        write(os.path.join(march, "brk1_2012_03_31_TolmoT.running.dat"), full_of_marks)
        cls.beside_page = cls.overview_page(out)
        cls.leftover = os.path.join(march, "brk1_2012_03_29_TolmoT.running.dat")
        write(cls.leftover, day_bytes.head(29, 3, 2012) + full_of_marks[10:])
        cls.leftover_page = parse_page(cls.overview_page(out))  # no today among these
        write(os.path.join(april, "brk1_2012_04_01_TolmoT.running.dat"), running_today())
        write(os.path.join(april, "brk1_2012_04_01_running_charts", "index.html"),
              "<p>so far</p>\n")
        cls.done = run_overview(out)
        cls.pages = os.path.join(out, "overview")
        with open(os.path.join(cls.pages, "index.html"), encoding="utf-8") as page:
            cls.page_text = page.read()
        cls.page = parse_page(cls.page_text)

    @staticmethod
    def overview_page(out):
        done = run_overview(out)
        assert done.returncode == 0, done.stderr
        with open(os.path.join(out, "overview", "index.html"), encoding="utf-8") as page:
            return page.read()

    def test_totals_and_tables_hold_the_complete_days_only(self):
        self.assertEqual(0, self.done.returncode, self.done.stderr)
        rows = read_csv(os.path.join(self.pages, "nozzles.csv"))
        self.assertEqual(23 * 2, len(rows) - 1)
        for task, expected in NOZZLE_ROWS.items():
            with self.subTest(task=task):
                self.assertEqual(expected[:2], [r for r in rows[1:] if r[1] == str(task)])
        sections = read_csv(os.path.join(self.pages, "sections.csv"))
        self.assertEqual({"2012-03-30", "2012-03-31"}, {r[0] for r in sections[1:]})
        totals = {r["data-task"]: r["data-total"] for r in self.page.tables["nozzles"][1:]}
        self.assertEqual(("60", "100"), (totals["1"], totals["2"]))
        self.assertEqual(["2012-03-30", "2012-03-31", "2012-04-01"],
                         [r["data-date"] for r in self.page.tables["days"][1:]])
        self.assertEqual("1", self.page.tables["days"][-1].get("data-running"))
        self.assertIn("fatigue_overview: 2 days, 2012-03-30 to 2012-03-31", self.done.stdout)

    def test_today_is_shown_apart_with_its_figures_so_far_and_its_page(self):
        today = self.page.today
        self.assertEqual(("2012-04-01", "45000"), (today["data-date"], today["data-second"]))
        self.assertEqual(["Сегодня, 2012-04-01, по состоянию на 12:30:00", "в итоги не входит",
                          "пока за сутки: полуциклов 8, полных циклов 4",
                          "превышения: Трубопровод питательной воды перед ПГ-1 (08:20:00, "
                          "-45.5 °C)", "графики текущих суток"], today["text"].split("\n"))
        self.assertIn("../brk1_2012_04/brk1_2012_04_01_running_charts/index.html",
                      self.page.links)
        # Its data: samples from 00:00:00 to 12:30:00; the feedwater line's samples at 0, 30000
        # and 45000 s step at least 15000 s, so 0 to 30000 is further apart than 600 + 15000 s:
        # a gap of 30000 s, two thirds of its span, listed, the task incomplete.
        self.assertIn('<tr class="today" data-date="2012-04-01" data-running="1"><td>2012-04-01'
                      '</td><td><a href="../brk1_2012_04/brk1_2012_04_01_running_charts/'
                      'index.html">графики</a></td><td>00:00:00–12:30:00; пропусков от 5 мин: 1; '
                      "неполные данные: 10LAB10FM902_XQ01</td><td class=\"n\">8</td>"
                      '<td class="n">4</td><td>'
                      "Трубопровод питательной воды перед ПГ-1 (08:20:00, -45.5 °C)</td><td>"
                      "сегодня, по состоянию на 12:30:00; в итоги не входит</td></tr>",
                      self.page_text)
        self.assertIn("the running day 2012-04-01 (so far, to 12:30:00), shown apart and left "
                      "out of the totals", self.done.stdout)

    def test_running_files_that_are_not_today(self):
        # Beside its complete day: nothing of the page changes.
        self.assertEqual(self.complete_page, self.beside_page)
        # Before the last complete day, even as the latest running day: no today.
        self.assertIsNone(self.leftover_page.today)
        self.assertEqual(["2012-03-30", "2012-03-31"],
                         [r["data-date"] for r in self.leftover_page.tables["days"][1:]])
        self.assertIn(self.leftover, self.leftover_page.notes)
        # Left over: named on the page and on standard error, never counted.
        self.assertIn("2012-03-29: файл текущих суток", self.page.notes)
        self.assertIn(self.leftover, self.page.notes)
        self.assertNotIn("2012-03-31: файл текущих суток", self.page.notes)
        self.assertIn("%s is a running day's file of 2012-03-29 left by an engine that ended "
                      "inside its day, it is left out" % self.leftover, self.done.stderr)

    def test_a_running_day_alone_is_today_without_totals(self):
        # The engine's first day: no complete day yet. Nozzle 1 has 5 marks, 2 full cycles,
        # nozzle 2 3 marks, 1 full cycle.
        out = os.path.join(self.temp, "first_day")
        write(os.path.join(out, "brk1_2012_04", "brk1_2012_04_01_TolmoT.running.dat"),
              running_today())
        done = run_overview(out)
        self.assertEqual(0, done.returncode, done.stderr)
        self.assertIn("fatigue_overview: no complete day yet", done.stdout)
        pages = os.path.join(out, "overview")
        with open(os.path.join(pages, "index.html"), encoding="utf-8") as text:
            page = parse_page(text.read())
        self.assertIn("\nпока за сутки: полуциклов 8, полных циклов 3\n", page.today["text"])
        self.assertIn("../brk1_2012_04/brk1_2012_04_01_TolmoT.running.dat", page.links)
        self.assertEqual({"0"}, {r["data-total"] for r in page.tables["nozzles"][1:]})
        self.assertEqual(["2012-04-01"], [r["data-date"] for r in page.tables["days"][1:]])
        self.assertEqual([], page.images)
        self.assertEqual(1, len(read_csv(os.path.join(pages, "nozzles.csv"))))

    def test_headless_browser_shows_today_and_the_summary_in_the_first_screen(self):
        _, dom, found = probe_in_chromium(self.pages, self.page_text, TODAY_PROBE, self.temp)
        self.assertIsNotNone(found, "the page's load handler did not run:\n" + dom[-2000:])
        for element in ("today", "nozzles", "sections"):
            self.assertGreaterEqual(int(found["data-%s-top" % element]), 0, element)
            self.assertLessEqual(int(found["data-%s-bottom" % element]),
                                 int(found["data-screen"]), "%s ends below the first screen"
                                 % element)


class RestartTest(unittest.TestCase):
    """The running total does not depend on a restart of the engine between two days."""

    def totals(self, folder):
        done = run_overview(folder)
        self.assertEqual(0, done.returncode, done.stderr)
        with open(os.path.join(folder, "overview", "nozzles.csv"), encoding="utf-8") as table:
            return {(r["date"], r["task"]): r for r in csv.DictReader(table)}

    def test_written_days_whose_reports_differ_as_a_restart_makes_them_differ(self):
        # Seven half-cycles on each day. Without a restart the first day ends with an open
        # half-cycle that the second day's first mark closes (kind 1), and the report counts
        # 3, then 14 // 2 = 7. After a restart the second day's count starts again: its first
        # mark is of kind 0 and its report says 7 // 2 = 3. Both make 7 full cycles.
        temp = tempfile.mkdtemp(prefix="overview_restart_", dir=PATHS["temp"])
        totals = {}
        for name, second_kind, second_report in (("continuous", 1, "7"), ("restart", 0, "3")):
            month = os.path.join(temp, name, "brk1_2012_03")
            write(os.path.join(month, "brk1_2012_03_07_TolmoT.dat"),
                  day_bytes.head(7, 3, 2012) + pulsation_block(AT_MAIN_LINE, marks(7)))
            write(os.path.join(month, "brk1_2012_03_07_TolmoT.tol"),
                  report(report_line(TAGS["nozzle4"], "2012.03.07_00:02:00", "3", "200")))
            write(os.path.join(month, "brk1_2012_03_08_TolmoT.dat"),
                  day_bytes.head(8, 3, 2012)
                  + pulsation_block(AT_MAIN_LINE, marks(7, first_kind=second_kind)))
            write(os.path.join(month, "brk1_2012_03_08_TolmoT.tol"),
                  report(report_line(TAGS["nozzle4"], "2012.03.08_00:02:00", second_report,
                                     "200")))
            rows = self.totals(os.path.join(temp, name))
            totals[name] = [rows[(d, "4")]["total_full_cycles"]
                            for d in ("2012-03-07", "2012-03-08")]
            self.assertEqual(["3", second_report], [rows[(d, "4")]["report_full_cycles"]
                                                    for d in ("2012-03-07", "2012-03-08")])
        self.assertEqual({"continuous": ["3", "7"], "restart": ["3", "7"]}, totals)

    def test_sample_archive_replayed_with_and_without_a_restart(self):
        temp = tempfile.mkdtemp(prefix="overview_replay_", dir=PATHS["temp"])
        archive = os.path.join(temp, "archive")
        subprocess.run([PATHS["maker"], archive], check=True, capture_output=True,
                       timeout=GUARD_SECONDS)
        days = sorted(os.listdir(archive))
        self.assertEqual(2, len(days), days)
        work = os.path.join(temp, "engine")
        os.makedirs(work)
        with open(PATHS["settings"], encoding="utf-8") as settings:
            text = settings.read().replace("</Program>", "<Recovery>0</Recovery></Program>")
        write(os.path.join(work, "settings.xml"), text)
        env = dict(os.environ, TZ="UTC")

        def replay(source, out):
            subprocess.run([PATHS["replay_batch"], source, out], cwd=work, env=env, check=True,
                           capture_output=True, timeout=GUARD_SECONDS)
        continuous, restart = os.path.join(temp, "continuous"), os.path.join(temp, "restart")
        replay(archive, continuous)
        for day in days:  # one run of the engine per day
            alone = os.path.join(temp, "alone_" + day)
            os.makedirs(alone)
            shutil.copy(os.path.join(archive, day), alone)
            replay(alone, restart)
        once, twice = self.totals(continuous), self.totals(restart)
        self.assertEqual(sorted(once), sorted(twice))
        # Without a restart the running total is the report's count on every day.
        for key, row in once.items():
            self.assertEqual(row["report_full_cycles"], row["total_full_cycles"], key)
        # The restart starts the report's count again on the second day; for every nozzle whose
        # day files hold the same marks in both replays, the totals stay the same. (The restart
        # loses the calculation's history, so a nozzle may register other half-cycles soon
        # after it; those are counted as they are.)
        same_marks = [task for task in {k[1] for k in once}
                      if all(once[(d, task)]["half_cycles"] == twice[(d, task)]["half_cycles"]
                             for d, t in once if t == task)]
        second = max(d for d, _ in once)
        restarted = [t for t in same_marks if twice[(second, t)]["report_full_cycles"]
                     != once[(second, t)]["report_full_cycles"]]
        self.assertTrue(restarted, "no nozzle whose report the restart changed")
        for task in same_marks:
            self.assertEqual(once[(second, task)]["total_full_cycles"],
                             twice[(second, task)]["total_full_cycles"], task)


BASELINE_HEADER = "tag,full_cycles,as_of,note"
# The baseline of the written days, with a byte order mark, CRLF line ends, an empty line and
# a note over two lines, all of which the file may have.
BASELINE = ("\ufeff" + "\r\n".join([
    BASELINE_HEADER,
    TAGS["nozzle1"] + ",19,2012-03-29,по журналу смены",
    "",
    TAGS["nozzle2"] + ',120,2012-03-31,"пересчет, ""ТО-2012"""',
    TAGS["nozzle3"] + ',100,2012-03-29,"до пуска;\r\nпо паспорту"',
    TAGS["nozzle4"] + ",156,2012-03-29,"]) + "\r\n").encode("utf-8")
NOZZLE_TITLES.update({3: "Соединительный трубопровод под KД",
                      5: "Трубопровод питательной воды перед ПГ 1 низ"})
# nozzles.csv with a baseline: date, task, tag, title, calculated, half_cycles, full_cycles,
# baseline_full_cycles, baseline_as_of, counted_full_cycles, total_full_cycles, permitted,
# used_percent, report_full_cycles.
BASELINE_ROWS = {
    1: [["2012-03-30", "1", TAGS["nozzle1"], NOZZLE_TITLES[1], "1", "60", "30", "19",
         "2012-03-29", "30", "49", "100", "49", "30"],
        ["2012-03-31", "1", TAGS["nozzle1"], NOZZLE_TITLES[1], "1", "61", "30", "19",
         "2012-03-29", "60", "79", "100", "79", "60"],
        ["2012-04-01", "1", TAGS["nozzle1"], NOZZLE_TITLES[1], "1", "43", "22", "19",
         "2012-03-29", "82", "101", "100", "101", ""]],
    2: [["2012-03-30", "2", TAGS["nozzle2"], NOZZLE_TITLES[2], "1", "100", "50", "120",
         "2012-03-31", "0", "120", "100", "120", "50"],
        ["2012-03-31", "2", TAGS["nozzle2"], NOZZLE_TITLES[2], "1", "100", "50", "120",
         "2012-03-31", "0", "120", "100", "120", "100"],
        ["2012-04-01", "2", TAGS["nozzle2"], NOZZLE_TITLES[2], "1", "3", "1", "120",
         "2012-03-31", "1", "121", "100", "121", ""]],
    3: [[date, "3", TAGS["nozzle3"], NOZZLE_TITLES[3], "0", "0", "0", "100", "2012-03-29", "0",
         "100", "100", "100", ""] for date in ("2012-03-30", "2012-03-31", "2012-04-01")],
    4: [["2012-03-30", "4", TAGS["nozzle4"], NOZZLE_TITLES[4], "0", "0", "0", "156",
         "2012-03-29", "0", "156", "200", "78", ""],
        ["2012-03-31", "4", TAGS["nozzle4"], NOZZLE_TITLES[4], "1", "10", "5", "156",
         "2012-03-29", "5", "161", "200", "80.5", "5"],
        ["2012-04-01", "4", TAGS["nozzle4"], NOZZLE_TITLES[4], "0", "0", "0", "156",
         "2012-03-29", "5", "161", "200", "80.5", ""]],
    5: [[date, "5", TAGS["nozzle5"], NOZZLE_TITLES[5], "0", "0", "0", "", "", "0", "0", "100",
         "0", ""] for date in ("2012-03-30", "2012-03-31", "2012-04-01")],
}


class BaselineTest(unittest.TestCase):
    """--baseline FILE adds the full cycles counted before monitoring began. On the written days
    (day_one, day_two, day_three with their reports), with the baseline file BASELINE:

    - nozzle 1 (100 permitted): 19 up to 2012-03-29, the day before the first monitored day; the
      monitored 30, 60, 82 all count: totals 49, 79, 101, 101 %: red, where the monitored 82 %
      alone is amber;
    - nozzle 2 (100 permitted): 120 up to 2012-03-31, the second monitored day. The baseline
      covers that day and the one before: their 100 monitored full cycles are not added again;
      the third day adds 101 - 100 = 1: totals 120, 120, 121, 121 %: red;
    - nozzle 3 (100 permitted, never calculated): 100, exactly the permitted number: 100 %,
      amber, not red, which takes more than the permitted number;
    - nozzle 4 (200 permitted): 156 up to 2012-03-29; monitored 0, 5, 5: totals 156 (78 %),
      161, 161: 80.5 %, amber, where the monitored 2.5 % alone is not;
    - nozzle 5, not in the file: no baseline, counted and total 0."""

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix="overview_baseline_", dir=PATHS["temp"])
        out = cls.out = os.path.join(cls.temp, "out")
        march = os.path.join(out, "brk1_2012_03")
        for name, data in (("brk1_2012_03_30_TolmoT.dat", day_one()),
                           ("brk1_2012_03_30_TolmoT.tol", REPORT_ONE),
                           ("brk1_2012_03_31_TolmoT.dat", day_two()),
                           ("brk1_2012_03_31_TolmoT.tol", REPORT_TWO)):
            write(os.path.join(march, name), data)
        write(os.path.join(out, "brk1_2012_04", "brk1_2012_04_01_TolmoT.dat"), day_three())
        cls.baseline = os.path.join(cls.temp, "baseline.csv")
        write(cls.baseline, BASELINE)
        cls.pages = os.path.join(cls.temp, "with_baseline")
        cls.done = run_overview(out, "--baseline", cls.baseline, "--out", cls.pages)
        with open(os.path.join(cls.pages, "index.html"), encoding="utf-8") as page:
            cls.page_text = page.read()
        cls.page = parse_page(cls.page_text)

    def test_nozzle_rows_show_baseline_counted_and_total(self):
        self.assertEqual(2, self.done.returncode, self.done.stderr)  # day_three is damaged
        rows = read_csv(os.path.join(self.pages, "nozzles.csv"))
        self.assertEqual(["date", "task", "tag", "title", "calculated", "half_cycles",
                          "full_cycles", "baseline_full_cycles", "baseline_as_of",
                          "counted_full_cycles", "total_full_cycles", "permitted",
                          "used_percent", "report_full_cycles"], rows[0])
        self.assertEqual(23 * 3, len(rows) - 1)
        for task, expected in BASELINE_ROWS.items():
            with self.subTest(task=task):
                self.assertEqual(expected, [r for r in rows[1:] if r[1] == str(task)])
        self.assertIn("the baseline of 4 nozzles from %s, as of 2012-03-29, 2012-03-31"
                      % self.baseline, self.done.stdout)

    def test_summary_colours_the_total(self):
        nozzles = self.page.tables["nozzles"][1:]
        self.assertEqual(23, len(nozzles))
        self.assertEqual([("2", "120", "1", "121", "100", "121", "red"),
                          ("1", "19", "82", "101", "100", "101", "red"),
                          ("3", "100", "0", "100", "100", "100", "amber"),
                          ("4", "156", "5", "161", "200", "80.5", "amber"),
                          ("5", "", "0", "0", "100", "0", "ok")],
                         [(r["data-task"], r["data-baseline"], r["data-counted"], r["data-total"],
                           r["data-permitted"], r["data-percent"], r["class"])
                          for r in nozzles[:5]])
        # The sections do not change with a baseline.
        self.assertEqual(["3", "2", "1"],
                         [r["data-task"] for r in self.page.tables["sections"][1:4]])

    def test_page_names_the_file_its_dates_and_notes(self):
        self.assertIn("Полные циклы — <a href=\"#baseline\">база</a> (циклы до начала "
                      "наблюдения, файл %s, на 2012-03-29, 2012-03-31) плюс насчитанные обзором "
                      "после даты базы;" % self.baseline, self.page_text)
        self.assertEqual([("1", "2012-03-29", "0"), ("2", "2012-03-31", "100"),
                          ("3", "2012-03-29", "0"), ("4", "2012-03-29", "0")],
                         [(r["data-task"], r["data-as-of"], r["data-covered"])
                          for r in self.page.tables["baseline-rows"][1:]])
        for note in ("по журналу смены", "пересчет, &quot;ТО-2012&quot;",
                     "до пуска;<br>по паспорту", ""):
            self.assertIn('<td class="note">%s</td>' % note, self.page_text)
        self.assertIn("<h2>Термопульсации: полные циклы нарастающим итогом от базы</h2>",
                      self.page_text)
        for task in range(1, 6):
            with open(os.path.join(self.pages, "nozzle_%02d.png" % task), "rb") as png:
                self.assertEqual(b"\x89PNG\r\n\x1a\n", png.read(8), task)

    def test_the_baseline_covers_the_monitored_days_up_to_its_date(self):
        # Nozzle 2's baseline covers 30 and 31 March: without them in the folder its total is
        # the same, 120 + 3 marks // 2 = 121.
        out = os.path.join(self.temp, "last_day_only")
        shutil.copytree(os.path.join(self.out, "brk1_2012_04"), os.path.join(out, "brk1_2012_04"))
        pages = os.path.join(self.temp, "last_day_only_pages")
        done = run_overview(out, "--baseline", self.baseline, "--out", pages)
        self.assertEqual(2, done.returncode, done.stderr)
        with open(os.path.join(pages, "index.html"), encoding="utf-8") as text:
            page = parse_page(text.read())
        totals = {r["data-task"]: (r["data-counted"], r["data-total"])
                  for r in page.tables["nozzles"][1:]}
        self.assertEqual(("1", "121"), totals["2"])

    def test_a_baseline_of_no_rows_adds_nothing(self):
        # The header alone: the columns are there, every total is the monitored one.
        empty = os.path.join(self.temp, "empty.csv")
        write(empty, BASELINE_HEADER + "\n")
        pages = os.path.join(self.temp, "empty_baseline")
        done = run_overview(self.out, "--baseline", empty, "--out", pages)
        self.assertEqual(2, done.returncode, done.stderr)
        rows = read_csv(os.path.join(pages, "nozzles.csv"))
        for task, expected in NOZZLE_ROWS.items():
            with self.subTest(task=task):
                self.assertEqual([row[:7] + ["", "", row[7]] + row[7:] for row in expected],
                                 [r for r in rows[1:] if r[1] == str(task)])

    def test_without_baseline_nothing_of_it_shows(self):
        pages = os.path.join(self.temp, "without_baseline")
        done = run_overview(self.out, "--out", pages)
        self.assertEqual(2, done.returncode, done.stderr)
        with open(os.path.join(pages, "index.html"), encoding="utf-8") as text:
            page_text = text.read()
        self.assertIn("Полные циклы — с первых суток обзора;", page_text)
        for absent in ('id="baseline"', "data-baseline", "база", "База"):
            self.assertFalse(absent in page_text, absent)
        rows = read_csv(os.path.join(pages, "nozzles.csv"))
        self.assertEqual(["date", "task", "tag", "title", "calculated", "half_cycles",
                          "full_cycles", "total_full_cycles", "permitted", "used_percent",
                          "report_full_cycles"], rows[0])
        for task, expected in NOZZLE_ROWS.items():
            self.assertEqual(expected, [r for r in rows[1:] if r[1] == str(task)])
        self.assertNotIn("the baseline of", done.stdout)

    def test_headless_browser_shows_the_wider_summary_in_the_first_screen(self):
        result, dom, found = probe_in_chromium(self.pages, self.page_text, PAGE_PROBE, self.temp)
        self.assertIsNotNone(found, "the page's load handler did not run:\n" + dom[-2000:])
        self.assertEqual(found["data-images"], found["data-loaded"])
        for table in ("nozzles", "sections"):
            self.assertGreaterEqual(int(found["data-%s-top" % table]), 0, table)
            self.assertLessEqual(int(found["data-%s-bottom" % table]), int(found["data-screen"]),
                                 "%s ends below the first screen" % table)

    def test_a_wrong_baseline_file_names_its_line_and_ends_with_status_1(self):
        head = BASELINE_HEADER + "\n"
        row = TAGS["nozzle1"] + ",%s,%s,\n"
        good = row % ("7", "2012-03-29")
        # The second line's row is 32 bytes after the header's 27: line 3 starts at byte 59
        # and its note at byte 59 + 31 = 90.
        not_utf8 = (head + good).encode() + TAGS["nozzle2"].encode() + b",1,2012-03-29,\xff\n"
        cases = [
            ("header misspelt", "tag,cycles,as_of,note\n" + good,
             "line 1: the header must be tag,full_cycles,as_of,note, found tag,cycles,as_of,note"),
            ("empty file", "", "line 1: the header must be tag,full_cycles,as_of,note, found "
                               "nothing"),
            ("no header", good, "line 1: the header must be tag,full_cycles,as_of,note, found "
                                + good.strip()),
            ("unknown tag", head + "10JEF10EU999_XQ01,7,2012-03-29,\n",
             'line 2: tag "10JEF10EU999_XQ01" is no nozzle of the engine\'s tasks'),
            ("empty tag", head + ",7,2012-03-29,\n",
             'line 2: tag "" is no nozzle of the engine\'s tasks'),
            ("a section's tag", head + TAGS["feedwater1"] + ",7,2012-03-29,\n",
             "line 2: tag %s is a section's (stratification task 3), not a nozzle's"
             % TAGS["feedwater1"]),
            ("tag twice", head + good + "\n" + row % ("8", "2012-03-30"),
             "line 4: tag %s is given twice, first on line 2" % TAGS["nozzle1"]),
            ("negative", head + row % ("-3", "2012-03-29"), "line 2: full_cycles -3 is negative"),
            ("fraction", head + row % ("2.5", "2012-03-29"),
             'line 2: full_cycles "2.5" is no whole number'),
            ("no count", head + row % ("", "2012-03-29"),
             'line 2: full_cycles "" is no whole number'),
            ("blank before the count", head + row % (" 7", "2012-03-29"),
             'line 2: full_cycles " 7" is no whole number'),
            ("plus sign", head + row % ("+7", "2012-03-29"),
             'line 2: full_cycles "+7" is no whole number'),
            ("no such day", head + row % ("7", "2012-02-30"),
             'line 2: as_of "2012-02-30" is no date YYYY-MM-DD'),
            ("day first", head + row % ("7", "29.03.2012"),
             'line 2: as_of "29.03.2012" is no date YYYY-MM-DD'),
            ("no leading zero", head + row % ("7", "2012-3-29"),
             'line 2: as_of "2012-3-29" is no date YYYY-MM-DD'),
            ("no date", head + row % ("7", ""), 'line 2: as_of "" is no date YYYY-MM-DD'),
            ("future", head + row % ("7", "2999-01-01"), "line 2: as_of 2999-01-01 lies in the "
                                                          "future"),
            ("three fields", head + TAGS["nozzle1"] + ",7,2012-03-29\n",
             "line 2: 3 fields, 4 expected (tag,full_cycles,as_of,note)"),
            ("unquoted comma in the note", head + good.strip() + "a, b\n",
             "line 2: 5 fields, 4 expected (tag,full_cycles,as_of,note)"),
            ("not UTF-8", not_utf8, "line 3: not UTF-8 text (byte 90)"),
            ("quote not closed", head + good + TAGS["nozzle2"] + ',1,2012-03-29,"open\n',
             "line 3: not CSV ("),
        ]
        for name, content, message in cases:
            with self.subTest(name):
                path = os.path.join(self.temp, "wrong.csv")
                write(path, content)
                pages = os.path.join(self.temp, "wrong_pages")
                done = run_overview(self.out, "--baseline", path, "--out", pages)
                self.assertEqual(1, done.returncode, done.stderr)
                self.assertEqual("", done.stdout)
                self.assertEqual(1, len(done.stderr.splitlines()), done.stderr)
                self.assertTrue(done.stderr.startswith("fatigue_overview: %s %s"
                                                       % (path, message)), done.stderr)
                self.assertFalse(os.path.exists(pages))
        missing = os.path.join(self.temp, "absent.csv")
        done = run_overview(self.out, "--baseline", missing)
        self.assertEqual((1, "fatigue_overview: cannot read the baseline file %s: No such file "
                          "or directory\n" % missing), (done.returncode, done.stderr))


class CommandLineTest(unittest.TestCase):
    def run_plain(self, *arguments):
        return subprocess.run(["/usr/bin/python3", os.path.join(PATHS["scripts"],
                                                                "fatigue_overview.py")]
                              + list(arguments), capture_output=True, text=True,
                              timeout=GUARD_SECONDS)

    def test_help_version_and_usage_errors(self):
        done = self.run_plain("--help")
        self.assertEqual(0, done.returncode)
        self.assertEqual("usage: fatigue_overview.py [--out DIR] [--reader PROGRAM] "
                         "[--baseline FILE] [--tz ZONE] OUTPUT_FOLDER", done.stdout.splitlines()[0])
        done = self.run_plain("--version")
        self.assertEqual((0, "fatigue_overview.py %s\n" % VERSION), (done.returncode, done.stdout))
        empty = tempfile.mkdtemp(dir=PATHS["temp"])
        cases = [
            ("unknown option", ["--bogus", empty], "usage: fatigue_overview.py"),
            ("no folder", [], "usage: fatigue_overview.py"),
            ("folder missing", [os.path.join(empty, "absent")], "no output folder at"),
            ("no day file", [empty], "no day-data file"),
            ("reader missing", ["--reader", os.path.join(empty, "none"), PATHS["days"]],
             "no day-file reader at"),
        ]
        for name, arguments, message in cases:
            with self.subTest(name):
                done = self.run_plain(*arguments)
                self.assertEqual(1, done.returncode)
                self.assertEqual("", done.stdout)
                self.assertIn(message, done.stderr)
                self.assertFalse(os.path.exists(os.path.join(empty, "overview")))


def main():
    parser = argparse.ArgumentParser()
    for name in ("scripts", "reader", "replay-batch", "maker", "settings"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--keep", action="store_true", help="keep the written days and pages")
    parser.add_argument("--version", required=True, help="the version the programs must print")
    args, rest = parser.parse_known_args()
    global VERSION
    VERSION = args.version
    del args.version
    PATHS.update({name: os.path.abspath(value) for name, value in vars(args).items()
                  if isinstance(value, str)})
    PATHS["temp"] = tempfile.mkdtemp(prefix="tolmo_overview_")
    PATHS["days"] = os.path.join(PATHS["temp"], "days")
    os.makedirs(os.path.join(PATHS["days"], "brk1_2012_03"))
    write(os.path.join(PATHS["days"], "brk1_2012_03", "brk1_2012_03_07_TolmoT.dat"),
          day_bytes.head(7, 3, 2012))
    if not os.access(CHROMIUM, os.X_OK):
        print("overview_test: chromium is missing: run scripts/bootstrap.sh --tests",
              file=sys.stderr)
        return 1
    try:
        program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    finally:
        if args.keep:
            print("\nthe written days and pages are kept in " + PATHS["temp"], file=sys.stderr)
        else:
            shutil.rmtree(PATHS["temp"], ignore_errors=True)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
