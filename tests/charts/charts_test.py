#!/usr/bin/python3
"""The day-chart command on a day replayed through the real engine, and its index page opened in
headless Chromium.

    charts_test.py --engine PROGRAM --reader PROGRAM --charts SCRIPT --settings FILE [--keep]
                   [unittest arguments]

The replayed day is described in replayed_day.py. Expected values are worked from the engine's
rules by hand:

- every stratification task is calculated in every cycle, so all 14 have a block; every
  pulsation task with numeric inputs is calculated, so the 20 tasks outside the boron-injection
  lines have a block, and the three boron-injection tasks (numbers 23 to 25), whose channels are
  absent all day, have none: 34 charts;
- the connecting line under the pressurizer (pulsation task 3) is fed -1.05 times its
  temperature (its integrator, with a window of 1200 samples, is still filling all day and adds
  nothing), so the swings between 280 and 100 degrees move the value by 189, more than the
  threshold of 160: each of the 30 level changes registers one turning point and one point of
  the result set, and the report counts 30 / 2 = 15 full cycles against the permitted 100;
- the spray nozzle (stratification task 1) first exceeds its limit at the sample of the step,
  12:00:00 (see expected_first_value below for the value), the feedwater line 1 (task 3) at
  08:00:00 with a negative value; the surge line (task 2, limit 60) reaches 4/pi * 30 = 38.2 and
  registers nothing.
"""

import argparse
import html.parser
import importlib
import math
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import replayed_day  # noqa: E402

PATHS = {}
GUARD_SECONDS = 180  # only keeps a hung program from hanging the test

PULSATION_TASKS = set(range(1, 16)) | set(range(17, 22))
STRATIFICATION_TASKS = set(range(1, 15))
CHARTS = ({"pulse_%02d.png" % t for t in PULSATION_TASKS}
          | {"strat_%02d.png" % t for t in STRATIFICATION_TASKS})

CHROMIUM = "/usr/bin/chromium"
CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                  "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--hide-scrollbars"]

# Appended to a copy of the index page: once the page has loaded, it writes what the browser
# made of every image into the page, where --dump-dom shows it.
IMAGE_PROBE = """<script>
window.addEventListener("load", function () {
  var probe = document.createElement("div");
  probe.id = "image-probe";
  var images = document.images, loaded = 0, lines = [];
  for (var i = 0; i < images.length; i++) {
    var image = images[i];
    if (image.complete && image.naturalWidth > 0 && image.naturalHeight > 0) loaded++;
    lines.push(image.getAttribute("src") + " " + image.naturalWidth + "x" + image.naturalHeight);
  }
  probe.setAttribute("data-images", String(images.length));
  probe.setAttribute("data-loaded", String(loaded));
  probe.textContent = lines.join(";");
  document.body.appendChild(probe);
});
</script>
"""


# Appended to a copy of the index page: writes where the summary tables lie in the first
# screen (the window is 1400 x 900) into the page.
LAYOUT_PROBE = """<script>
window.addEventListener("load", function () {
  var probe = document.createElement("div");
  probe.id = "layout-probe";
  ["sections", "nozzles"].forEach(function (id) {
    var table = document.getElementById(id);
    var box = table ? table.getBoundingClientRect() : null;
    probe.setAttribute("data-" + id, box ? box.top + " " + box.bottom : "none");
  });
  probe.setAttribute("data-screen", String(window.innerHeight));
  document.body.appendChild(probe);
});
</script>
"""


def expected_first_value(step, sign, c1, tau1, c2, tau2, dt=replayed_day.STEP):
    """The stratification value of a two-sector task at the first sample after one sector
    steps up by `step` degrees from a steady full history; `sign` is +1 when the upper sector
    steps, -1 when the lower one does.

    The integrator of the stepped sector sees a flat history and one straight segment of slope
    step / dt ending at the newest sample, so its correction is
        D = (tau1 * c1 * (1 - exp(-dt / tau1)) + c2 * tau2 * (1 - exp(-dt / tau2))) * step / dt
    and the other sector's correction is 0. The two halves weigh -1 (lower, -90 to 0 degrees)
    and +1 (upper, 0 to 90 degrees), and the value is 4 / pi times the weighted sum of the
    corrected temperatures, whose steady parts cancel."""
    d = (tau1 * c1 * (1 - math.exp(-dt / tau1)) + c2 * tau2 * (1 - math.exp(-dt / tau2))) \
        * step / dt
    return sign * (step - d) * 4.0 / math.pi


def png_size(path):
    with open(path, "rb") as png:
        head = png.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def pixels(path):
    from matplotlib import image  # the Debian package the chart command needs anyway
    return image.imread(path)


class PageParser(html.parser.HTMLParser):
    """Images, figures with their data attributes, and the text of the <pre> element."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.images = []
        self.figures = {}
        self.rows = {}  # summary rows by id, in page order
        self.sections = {}  # section id: ids of the figures inside it, in page order
        self._section = None
        self.pre = []
        self.probe = None
        self._in_pre = False
        self.ids = {}  # every element with an id: its attributes and text
        self.links = []
        self.texts = {"title": "", "h1": ""}  # the page's title and heading
        self._open = []  # (tag, id) of the elements whose text is being read, id None for those

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if attributes.get("id"):
            self.ids[attributes["id"]] = dict(attributes, text="")
            self._open.append((tag, attributes["id"]))
        elif tag in self.texts:
            self._open.append((tag, None))
        if tag == "a" and "href" in attributes:
            self.links.append(attributes["href"])
        if tag == "img":
            self.images.append(attributes)
        elif tag == "figure":
            self.figures[attributes.get("id")] = attributes
            if self._section is not None:
                self.sections[self._section].append(attributes.get("id"))
        elif tag == "section":
            self._section = attributes.get("id")
            self.sections[self._section] = []
        elif tag == "tr" and attributes.get("id"):
            self.rows[attributes["id"]] = attributes
        elif tag == "pre":
            self._in_pre = True
        elif tag == "div" and attributes.get("id") in ("image-probe", "layout-probe"):
            self.probe = attributes

    def handle_endtag(self, tag):
        if self._open and self._open[-1][0] == tag:
            self._open.pop()
        if tag == "pre":
            self._in_pre = False
        elif tag == "section":
            self._section = None

    def handle_data(self, data):
        if self._in_pre:
            self.pre.append(data)
        for tag, name in self._open:
            if name is None:
                self.texts[tag] += data
            elif tag != "section":
                self.ids[name]["text"] += data


def parse_page(text):
    parser = PageParser()
    parser.feed(text)
    parser.close()
    return parser


def run_chromium(arguments, profile):
    return subprocess.run([CHROMIUM] + CHROMIUM_FLAGS + ["--user-data-dir=" + profile]
                          + arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=GUARD_SECONDS, check=False)


REPLAY = {}  # the replayed day and its page, made once for all the tests that need them


def replayed_out():
    """(temporary folder, output folder, the chart command's run on the date) of the replayed
    day."""
    if "out" not in REPLAY:
        temp = PATHS["temp"]
        out = os.path.join(temp, "out")
        replayed_day.replay(PATHS["engine"], PATHS["settings"], os.path.join(temp, "engine"),
                            out, guard_seconds=GUARD_SECONDS)
        env = dict(os.environ, MPLCONFIGDIR=os.path.join(temp, "matplotlib"))
        REPLAY["command"] = subprocess.run(
            ["/usr/bin/python3", PATHS["charts"], "--reader", PATHS["reader"], out,
             "2012-03-07"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
            timeout=GUARD_SECONDS, check=False)
        REPLAY["out"] = out
    return PATHS["temp"], REPLAY["out"], REPLAY["command"]


class DayChartsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp, out, cls.command = replayed_out()
        month = os.path.join(out, "brk1_2012_03")
        cls.day_file = os.path.join(month, "brk1_2012_03_07_TolmoT.dat")
        cls.report_file = os.path.join(month, "brk1_2012_03_07_TolmoT.tol")
        cls.stdout = cls.command.stdout.decode("utf-8", "replace")
        cls.stderr = cls.command.stderr.decode("utf-8", "replace")
        cls.charts = os.path.join(month, "brk1_2012_03_07_charts")
        cls.index = os.path.join(cls.charts, "index.html")

    def page(self):
        with open(self.index, encoding="utf-8") as page:
            return parse_page(page.read())

    def test_replay_wrote_the_day_files(self):
        self.assertTrue(os.path.isfile(self.day_file))
        self.assertTrue(os.path.isfile(self.report_file))

    def test_command_succeeds_and_names_the_index_page(self):
        self.assertEqual(self.command.returncode, 0, self.stderr)
        last = self.stdout.strip().splitlines()[-1]
        self.assertEqual(last, "day_charts: index page: " + self.index)
        self.assertTrue(os.path.isfile(self.index))

    def test_one_non_empty_chart_per_task_with_data(self):
        made = {name for name in os.listdir(self.charts) if name.endswith(".png")}
        self.assertEqual(made, CHARTS)
        for name in sorted(made):
            path = os.path.join(self.charts, name)
            self.assertGreater(os.path.getsize(path), 0, name)
            size = png_size(path)
            self.assertIsNotNone(size, name + " is no PNG")
            self.assertGreaterEqual(size[0], 400, name)
            self.assertGreaterEqual(size[1], 300, name)
            image = pixels(path)[:, :, :3]
            not_white = (image.min(axis=2) < 0.9).mean()
            self.assertGreater(not_white, 0.01, name + " is blank")

    def test_no_chart_for_the_tasks_without_data(self):
        for task in (23, 24, 25):
            self.assertFalse(os.path.exists(os.path.join(self.charts, "pulse_%02d.png" % task)))

    def test_index_page_links_every_chart_by_a_relative_path(self):
        page = self.page()
        sources = [image["src"] for image in page.images]
        self.assertEqual(sorted(sources), sorted(CHARTS))
        for source in sources:
            self.assertNotRegex(source, r"^[a-z]+:|^/")
            self.assertTrue(os.path.isfile(os.path.join(self.charts, source)), source)

    def test_index_page_shows_the_day_report_text(self):
        with open(self.report_file, encoding="utf-8") as report:
            text = report.read()
        self.assertEqual("".join(self.page().pre), text)
        self.assertIn("Отчет по задачам термопульсации теплоносителя:", text)

    def test_pulsation_counts_full_cycles_against_the_permitted_number(self):
        figures = self.page().figures
        nozzle = figures["pulse_03"]
        self.assertEqual(nozzle["data-full-cycles"], "15")
        self.assertEqual(nozzle["data-permitted"], "100")
        self.assertEqual(nozzle["data-points"], "30")
        self.assertEqual(nozzle["data-swing-threshold"], "160")  # drawn beside the chart
        for task, permitted in ((1, "100"), (4, "200"), (5, "100"), (17, "200"), (18, "200"),
                                (19, "100")):
            figure = figures["pulse_%02d" % task]
            self.assertEqual(figure["data-full-cycles"], "0", task)
            self.assertEqual(figure["data-permitted"], permitted, task)
            self.assertEqual(figure["data-points"], "0", task)

    def test_stratification_limits_and_registered_exceedances(self):
        figures = self.page().figures
        spray = figures["strat_01"]
        self.assertEqual(spray["data-limit"], "40")
        self.assertEqual(spray["data-residual-second"], "43200")
        # Spray nozzle constants: c1 0.835, tau1 29.87, c2 0.165, tau2 2.148; upper sector +60.
        self.assertAlmostEqual(float(spray["data-residual-value"]),
                               expected_first_value(60.0, 1, 0.835, 29.87, 0.165, 2.148), 6)
        feedwater = figures["strat_03"]
        self.assertEqual(feedwater["data-limit"], "40")
        self.assertEqual(feedwater["data-residual-second"], "28800")
        # Feedwater line constants: c1 0.824, tau1 31.072, c2 0.176, tau2 3.05; lower sector +50.
        self.assertAlmostEqual(float(feedwater["data-residual-value"]),
                               expected_first_value(50.0, -1, 0.824, 31.072, 0.176, 3.05), 6)
        surge = figures["strat_02"]
        self.assertEqual(surge["data-limit"], "60")
        self.assertNotIn("data-residual-second", surge)
        for task in range(4, 15):
            self.assertNotIn("data-residual-second", figures["strat_%02d" % task], task)

    def test_headless_browser_loads_every_chart(self):
        probe = os.path.join(self.charts, "probe.html")
        with open(self.index, encoding="utf-8") as page:
            text = page.read()
        self.assertIn("</body>", text)
        with open(probe, "w", encoding="utf-8") as page:
            page.write(text.replace("</body>", IMAGE_PROBE + "</body>"))
        try:
            with tempfile.TemporaryDirectory(dir=self.temp) as profile:
                result = run_chromium(["--virtual-time-budget=10000", "--dump-dom",
                                       pathlib.Path(probe).as_uri()], profile)
        finally:
            os.remove(probe)
        dom = result.stdout.decode("utf-8", "replace")
        self.assertEqual(result.returncode, 0, result.stderr.decode("utf-8", "replace")[-2000:])
        found = parse_page(dom).probe
        self.assertIsNotNone(found, "the page's load handler did not run:\n" + dom[-2000:])
        self.assertEqual(found["data-images"], str(len(CHARTS)))
        self.assertEqual(found["data-loaded"], str(len(CHARTS)), dom[-3000:])
        # The titles come through as UTF-8, not as mojibake.
        self.assertIn("Соединительный трубопровод под KД", dom)

    def test_headless_browser_screenshot_shows_the_charts(self):
        shot = os.path.join(self.temp, "index_screenshot.png")
        with tempfile.TemporaryDirectory(dir=self.temp) as profile:
            result = run_chromium(["--window-size=1400,1800", "--screenshot=" + shot,
                                   pathlib.Path(self.index).as_uri()], profile)
        self.assertEqual(result.returncode, 0, result.stderr.decode("utf-8", "replace")[-2000:])
        self.assertTrue(os.path.isfile(shot))
        image = pixels(shot)[:, :, :3]
        self.assertGreater((image.min(axis=2) < 0.9).mean(), 0.02, "the screenshot is blank")
        # The value curves are drawn in #1f5fa8; nothing else on the page has that colour.
        line = (abs(image[:, :, 0] - 0x1f / 255) < 0.1) & (abs(image[:, :, 1] - 0x5f / 255) < 0.1) \
            & (abs(image[:, :, 2] - 0xa8 / 255) < 0.1)
        self.assertGreater(int(line.sum()), 200, "no chart curve in the screenshot")

    def test_summary_lists_every_task_by_severity(self):
        rows = self.page().rows
        sections = [r for r in rows if r.startswith("row-strat_")]
        nozzles = [r for r in rows if r.startswith("row-pulse_")]
        self.assertEqual(len(sections), 14)
        self.assertEqual(len(nozzles), 20)
        # Spray nozzle: the value settles at 4/pi * 60 = 76.4, 191 % of 40; feedwater line 1 at
        # -4/pi * 50 = -63.7, 159 %; both registered an exceedance. The surge line reaches
        # 4/pi * 30 = 38.2 of its 60: 64 %, below the warning. Every other section stays at 0.
        self.assertEqual(sections[:3], ["row-strat_01", "row-strat_03", "row-strat_02"])
        self.assertEqual([rows[r]["data-level"] for r in sections[:3]], ["over", "over", "ok"])
        self.assertAlmostEqual(float(rows["row-strat_01"]["data-percent"]),
                               4 / math.pi * 60 / 40 * 100, 0)
        self.assertAlmostEqual(float(rows["row-strat_02"]["data-percent"]),
                               4 / math.pi * 30 / 60 * 100, 0)
        # The nozzle under the pressurizer: 15 of 100 full cycles, the only one with marks.
        self.assertEqual(nozzles[0], "row-pulse_03")
        self.assertEqual(rows["row-pulse_03"]["data-percent"], "15")
        self.assertTrue(all(rows[r]["data-level"] == "ok" for r in nozzles))

    def test_charts_with_an_event_come_first_and_the_rest_in_a_compact_grid(self):
        sections = self.page().sections
        self.assertEqual(sections["events"], ["strat_01", "strat_03", "pulse_03"])
        quiet = set(sections["quiet"])
        self.assertEqual(quiet, {name[:-4] for name in CHARTS} - set(sections["events"]))
        order = list(sections)
        self.assertLess(order.index("summary"), order.index("events"))
        self.assertLess(order.index("events"), order.index("quiet"))
        self.assertLess(order.index("quiet"), order.index("report"))

    def test_headless_browser_shows_the_summary_in_the_first_screen(self):
        probe = os.path.join(self.charts, "layout.html")
        with open(self.index, encoding="utf-8") as page:
            text = page.read()
        with open(probe, "w", encoding="utf-8") as page:
            page.write(text.replace("</body>", LAYOUT_PROBE + "</body>"))
        try:
            with tempfile.TemporaryDirectory(dir=self.temp) as profile:
                result = run_chromium(["--window-size=1400,900", "--virtual-time-budget=10000",
                                       "--dump-dom", pathlib.Path(probe).as_uri()], profile)
        finally:
            os.remove(probe)
        dom = result.stdout.decode("utf-8", "replace")
        found = parse_page(dom).probe
        self.assertIsNotNone(found, "the page's load handler did not run:\n" + dom[-2000:])
        screen = float(found["data-screen"])
        for table in ("sections", "nozzles"):
            top, bottom = (float(v) for v in found["data-" + table].split())
            self.assertGreaterEqual(top, 0, table)
            self.assertLessEqual(bottom, screen, "%s ends below the first screen" % table)

    def test_summary_colours_from_80_percent_and_past_the_permitted_number(self):
        # The replayed day's data with a day report written here: the levels follow the
        # report's counts and maxima against the permitted numbers and limits of the tasks.
        folder = os.path.join(self.temp, "levels")
        os.makedirs(folder, exist_ok=True)
        dat = os.path.join(folder, "brk1_2012_03_07_TolmoT.dat")
        shutil.copyfile(self.day_file, dat)
        cases = [
            # tag, report number, permitted or limit, expected level
            ("10JEF10EU916_XQ01", "101", "100", "over"),  # past the permitted number
            ("10JEF10EU915_XQ01", "100", "100", "warn"),  # at it: the report raises no alarm
            ("10JEF10EU926_XQ01", "80", "100", "warn"),   # exactly 80 %
            ("10JEF10EU927_XQ01", "159", "200", "ok"),    # 79.5 %
            ("10JEF10FM904_XQ01", "48", "60", "warn"),    # surge line: 80 % of 60
            ("10JEC11FM902_XQ01", "-31.9", "40", "ok"),   # 79.75 %
            ("10JEC13FM902_XQ01", "-32", "40", "warn"),   # 80 %, negative
            ("10JEC21FM902_XQ01", "40.5", "40", "over"),  # above the limit without a residual
        ]
        lines = [value_line(tag, "2012.03.07_12:00:00", number, bound, "текст")
                 for tag, number, bound, _ in cases]
        with open(dat[:-4] + ".tol", "w", encoding="utf-8") as report:
            report.write("\n".join(lines) + "\n")
        env = dict(os.environ, MPLCONFIGDIR=os.path.join(self.temp, "matplotlib"))
        out = os.path.join(folder, "charts")
        result = subprocess.run(["/usr/bin/python3", PATHS["charts"], "--reader", PATHS["reader"],
                                 "--out", out, dat], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=env, timeout=GUARD_SECONDS,
                                check=False)
        self.assertEqual(result.returncode, 0, result.stderr.decode("utf-8", "replace"))
        with open(os.path.join(out, "index.html"), encoding="utf-8") as page:
            rows = parse_page(page.read()).rows
        by_tag = {row["data-tag"]: row for row in rows.values()}
        for tag, number, bound, level in cases:
            with self.subTest(tag):
                self.assertEqual(by_tag[tag]["data-level"], level)
                self.assertAlmostEqual(float(by_tag[tag]["data-percent"]),
                                       abs(float(number)) / float(bound) * 100, 4)
        # Within the nozzles: red first, then amber by percentage, then the rest.
        nozzles = [row["data-tag"] for row in rows.values()
                   if row["id"].startswith("row-pulse_")]
        self.assertEqual(nozzles[:3], ["10JEF10EU916_XQ01", "10JEF10EU915_XQ01",
                                       "10JEF10EU926_XQ01"])


def charts_module():
    """The chart command loaded as a module, for its time axis."""
    folder, name = os.path.split(os.path.splitext(PATHS["charts"])[0])
    if folder not in sys.path:
        sys.path.insert(0, folder)
    return importlib.import_module(name)


def report_field(text, width):
    """A field of a report table: the text and blanks up to `width` bytes of UTF-8."""
    return text + " " * (width - len(text.encode("utf-8")))


def value_line(tag, when, number, bound, text):
    """A line of a value table of the day report: the tag in 30 bytes, the time in 25, each
    number in 30, then the text ("нет данных" takes 19 of its 25 bytes)."""
    return (report_field(tag, 30) + report_field(when, 25) + report_field(number, 30)
            + report_field(bound, 30) + text)


# The bytes of one result of a day-data block by kind, and where its second stands in them:
# pulsation (int32 point kind, int32 second, two doubles), stratification (int32 second, three
# doubles).
RESULT_LAYOUT = {1: (24, 4), 2: (28, 0)}


def day_so_far(data, last):
    """The day-data file `data` cut to the day so far: every block keeps its results and records
    up to second `last`, as the running day's file holds them once the samples reach it. A day
    file is its ten-byte date head and blocks: int32 kind, number, value count N and result
    count K, the K results, uint32 record count R and R records (int32 second, N doubles)."""
    parts, at = [data[:10]], 10
    while at < len(data):
        kind, task, count, results = struct.unpack_from("<iiii", data, at)
        at += 16
        size, second_at = RESULT_LAYOUT[kind]
        kept = [data[at + i * size:at + (i + 1) * size] for i in range(results)]
        kept = [r for r in kept if struct.unpack_from("<i", r, second_at)[0] <= last]
        at += results * size
        (records,) = struct.unpack_from("<I", data, at)
        at += 4
        size = 4 + 8 * count
        samples = [data[at + i * size:at + (i + 1) * size] for i in range(records)]
        samples = [r for r in samples if struct.unpack_from("<i", r)[0] <= last]
        at += records * size
        parts.append(struct.pack("<iiii", kind, task, count, len(kept)) + b"".join(kept)
                     + struct.pack("<I", len(samples)) + b"".join(samples))
    return b"".join(parts)


def run_charts(*arguments):
    env = dict(os.environ, MPLCONFIGDIR=os.path.join(PATHS["temp"], "matplotlib"))
    return subprocess.run(["/usr/bin/python3", PATHS["charts"], "--reader", PATHS["reader"]]
                          + list(arguments), capture_output=True, text=True, env=env,
                          timeout=GUARD_SECONDS, check=False)


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def read_text(path):
    with open(path, encoding="utf-8") as text:
        return text.read()


class RunningDayTest(unittest.TestCase):
    """The page of the running day, drawn from its ".running" files: the replayed day as it stood
    at 13:00:00 (record 650; a full hour, whose sample every block keeps, so the samples reach
    exactly 46800 s), with a running report written here. By then the connecting line's 30
    level changes are over (they end at 10:48:00), the feedwater line's exceedance (08:00:00) and
    the spray nozzle's (12:00:00) are registered, and the surge line's event (21:00:00) has not
    begun.

    - "both": the complete day's files and running files of the same date beside them (left when
      the engine ended between writing the one and removing the other): the date draws the
      complete day's page, byte for byte the page of "complete", the replayed day's folder
      (the complete files alone); the running file named ("both running") draws its page into a
      folder of its own, and the complete page stays;
    - "no records": only the running day's files, its day-data file of its date head only: the
      date draws the running day's page, which says that there is no record yet."""

    SO_FAR = 13 * 3600
    REPORT = "\n".join([
        "Отчет по задачам термопульсации теплоносителя:", "",
        value_line("10JEF10EU926_XQ01", "2012.03.07_10:38:24", "15", "100", "число циклов"),
        "Отчет по задачам стратификация теплоносителя:",
        value_line("10JEF10FM903_XQ01", "2012.03.07_12:10:48", "76.3944", "40", "максимум")]) + "\n"

    @classmethod
    def setUpClass(cls):
        temp, out, _ = replayed_out()
        complete = os.path.join(out, "brk1_2012_03", "brk1_2012_03_07_TolmoT")
        with open(complete + ".dat", "rb") as day:
            cls.whole = day.read()
        with open(complete + ".tol", "rb") as report:
            whole_report = report.read()
        cls.so_far = day_so_far(cls.whole, cls.SO_FAR)
        work = tempfile.mkdtemp(prefix="running_", dir=temp)
        stem = os.path.join("brk1_2012_03", "brk1_2012_03_07_TolmoT")
        folders = {name: os.path.join(work, name) for name in ("both", "no records")}
        folders["complete"] = out
        write_file(os.path.join(folders["both"], stem + ".dat"), cls.whole)
        write_file(os.path.join(folders["both"], stem + ".tol"), whole_report)
        write_file(os.path.join(folders["both"], stem + ".running.dat"), cls.so_far)
        write_file(os.path.join(folders["both"], stem + ".running.tol"), cls.REPORT)
        # The zone file the engine wrote beside the complete day goes with it.
        with open(os.path.join(out, "brk1_2012_03", "zone"), "rb") as zone:
            write_file(os.path.join(folders["both"], "brk1_2012_03", "zone"), zone.read())
        write_file(os.path.join(folders["no records"], stem + ".running.dat"), cls.whole[:10])
        cls.pages = {name: os.path.join(folder, "brk1_2012_03", "brk1_2012_03_07_%s" % kind,
                                        "index.html")
                     for name, folder, kind in (
                         ("both", folders["both"], "charts"),
                         ("both running", folders["both"], "running_charts"),
                         ("complete", folders["complete"], "charts"),
                         ("no records", folders["no records"], "running_charts"))}
        cls.runs = {name: run_charts(folders[name], "2012-03-07")
                    for name in ("both", "no records")}
        cls.runs["both running"] = run_charts(os.path.join(folders["both"],
                                                           stem + ".running.dat"))

    def page(self, name):
        return parse_page(read_text(self.pages[name]))

    def test_every_run_names_its_page(self):
        for name, run in self.runs.items():
            with self.subTest(name):
                self.assertEqual(0, run.returncode, run.stderr)
                self.assertEqual("day_charts: index page: " + self.pages[name],
                                 run.stdout.splitlines()[-1])

    def test_the_running_days_page_says_how_far_the_day_reaches(self):
        page = self.page("both running")
        self.assertEqual("Сутки 07.03.2012, по состоянию на 13:00:00 — графики",
                         page.texts["title"])
        self.assertEqual("Сутки 07.03.2012 — текущие, по состоянию на 13:00:00", page.texts["h1"])
        self.assertEqual("46800", page.ids["so-far"]["data-second"])
        self.assertIn("Сутки еще не закончились", page.ids["running"]["text"])
        self.assertIn("13:00:00", page.ids["running"]["text"])
        self.assertIn("../brk1_2012_03_07_TolmoT.running.dat", page.links)
        self.assertEqual(self.REPORT, "".join(page.pre))  # the running report, not the day's
        self.assertIn("day_charts: 34 charts of 07.03.2012 (the day so far, to 13:00:00) in "
                      + os.path.dirname(self.pages["both running"]),
                      self.runs["both running"].stdout)

    def test_the_running_days_page_shows_the_day_so_far(self):
        self.assertLess(len(self.so_far), len(self.whole))  # the cut left samples out
        page = self.page("both running")
        self.assertEqual({name[:-4] for name in CHARTS}, set(page.figures))
        self.assertEqual(["strat_01", "strat_03", "pulse_03"], page.sections["events"])
        nozzle = page.figures["pulse_03"]
        self.assertEqual(("30", "15", "100"), (nozzle["data-points"], nozzle["data-full-cycles"],
                                               nozzle["data-permitted"]))
        self.assertEqual("43200", page.figures["strat_01"]["data-residual-second"])
        self.assertEqual("28800", page.figures["strat_03"]["data-residual-second"])
        self.assertNotIn("data-residual-second", page.figures["strat_02"])
        made = {n for n in os.listdir(os.path.dirname(self.pages["both running"]))
                if n.endswith(".png")}
        self.assertEqual(CHARTS, made)

    def test_a_complete_day_keeps_its_page_beside_running_files(self):
        complete = read_text(self.pages["complete"])
        self.assertEqual(complete, read_text(self.pages["both"]))
        for text in ("по состоянию на", "текущие", 'id="running"', 'id="so-far"', ".running."):
            self.assertNotIn(text, complete)
        self.assertNotEqual(os.path.dirname(self.pages["both"]),
                            os.path.dirname(self.pages["both running"]))

    def test_the_page_says_the_zone_of_the_days_times(self):
        """The replay ran at TZ=UTC, and the engine's zone file says so; --tz names the zone of a
        day file that has none beside it."""
        zone = '<p class="zone" id="zone">%s</p>'
        self.assertIn(zone % "Время суток: UTC+00:00 (UTC).", read_text(self.pages["complete"]))
        alone = os.path.join(tempfile.mkdtemp(prefix="zone_", dir=PATHS["temp"]),
                             "brk1_2012_03_07_TolmoT.dat")
        write_file(alone, self.whole)
        cases = [([], "Зона времени этих суток не записана"),
                 (["--tz", "+03:00"], "Время суток: UTC+03:00."),
                 (["--tz", "Europe/Moscow"], "Время суток: UTC+04:00 (Europe/Moscow).")]
        for options, text in cases:
            with self.subTest(options=options):
                out = os.path.join(os.path.dirname(alone), "page%d" % len(options))
                done = run_charts(*options, "--out", out, alone)
                self.assertEqual(0, done.returncode, done.stderr)
                self.assertIn(zone % text if options else text,
                              read_text(os.path.join(out, "index.html")))
        done = run_charts("--tz", "Mars/Olympus", "--out", out, alone)
        self.assertEqual(1, done.returncode)
        self.assertIn("bad value for --tz", done.stderr)

    def test_a_running_day_without_records_says_so(self):
        page = self.page("no records")
        self.assertEqual("Сутки 07.03.2012 — текущие, записей пока нет", page.texts["h1"])
        self.assertNotIn("data-second", page.ids["so-far"])
        self.assertIn("в файле данных еще нет записей", page.ids["running"]["text"])
        self.assertEqual({}, page.figures)
        self.assertIn("day_charts: 0 charts of 07.03.2012 (the day so far, no record yet)",
                      self.runs["no records"].stdout)


class TimeAxisTest(unittest.TestCase):
    """The time axis spans the data, at least an hour, within the day, with a 2 % margin."""

    def test_window_fits_the_span_of_the_data(self):
        time_window = charts_module().time_window
        cases = [
            ("a whole day", [0, 86399], (0.0, 24.0)),
            ("two hours", [3600, 3 * 3600], (1.0 - 0.04, 3.0 + 0.04)),
            ("ten minutes widen to an hour", [7200, 7800], (2.0 - 0.02, 3.0 + 0.02)),
            ("an hour at the end of the day", [86000, 86399], (23.0 - 0.02, 24.0)),
            ("a single second", [0], (0.0, 1.0 + 0.02)),
            ("no data: the whole day", [], (0.0, 24.0)),
            ("seconds outside the day are left out", [-30, 36000, 39600], (10.0 - 0.02,
                                                                        11.0 + 0.02)),
        ]
        for name, seconds, (low, high) in cases:
            with self.subTest(name):
                found = time_window(seconds)
                self.assertAlmostEqual(found[0], low, 9)
                self.assertAlmostEqual(found[1], high, 9)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--reader", required=True)
    parser.add_argument("--charts", required=True)
    parser.add_argument("--settings", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the replayed day and charts")
    args, rest = parser.parse_known_args()
    PATHS.update(vars(args))
    for name in ("engine", "reader", "charts", "settings"):
        PATHS[name] = os.path.abspath(PATHS[name])
    missing = [what for what, present in (
        ("python3-matplotlib", _has_matplotlib()), ("chromium", os.access(CHROMIUM, os.X_OK)))
        if not present]
    if missing:
        print("charts_test: missing Debian packages %s: run scripts/bootstrap.sh"
              % " ".join(missing), file=sys.stderr)
        return 1
    PATHS["temp"] = tempfile.mkdtemp(prefix="tolmo_charts_")
    try:
        program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    finally:
        if PATHS.get("keep"):
            print("\nthe replayed day and its charts are kept in " + PATHS["temp"],
                  file=sys.stderr)
        else:
            shutil.rmtree(PATHS["temp"], ignore_errors=True)
    return 0 if program.result.wasSuccessful() else 1


def _has_matplotlib():
    return importlib.util.find_spec("matplotlib") is not None


if __name__ == "__main__":
    sys.exit(main())
