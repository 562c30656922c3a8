#!/usr/bin/python3
"""The live server as a program: started on a free port over a small output folder, it answers
the live page, the engine's two files as they are, /healthz by the arrival of the last record,
and the folder's files, and refuses every way out of the folder. Then the page in headless
Chromium: the tasks in alarm come first, worst first, inside the first screen, a last record
that arrived 12 minutes ago shows as "нет данных 12 мин" in red, and the charts of today are
drawn from the running day's day-data file, the tasks in alarm first.

    live_server_test.py --server PROGRAM [--keep] [unittest arguments]

The status files are fixtures written by hand in the engine's layout (schema version 1); the
times of arrival are set from the test's clock, far from the server's limit of 300 s either way.
"""

import argparse
import html.parser
import http.client
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

PATHS = {}
GUARD_SECONDS = 120  # only keeps a hung program from hanging the test
CHROMIUM = "/usr/bin/chromium"
CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                  "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--hide-scrollbars"]


def task(kind, number, tag, state, **figures):
    section = kind == "stratification"
    entry = {"kind": kind, "task": number, "tag": tag, "title": "title of " + tag,
             "value": None, "unit": "°C" if section else "half-cycles", "limit": None,
             "permitted": None, "day_max": None, "full_cycles": None, "state": state}
    entry.update(figures)
    return entry


# Worst first by how far each is past or towards its limit: section 3 at 55.2 / 40 = 1.38, nozzle
# 13 at 120 / 100 = 1.2, section 2 at -48.0 / 60 = 0.8 (warning), nozzle 5 at 85 / 100 = 0.85
# (warning, before section 2); section 1 and nozzle 7 are ok and not red.
TASKS = [
    task("pulsation", 5, "10KBA05EU905_XQ01", "warning", value=171, permitted=100,
         full_cycles=85),
    task("pulsation", 7, "10KBA07EU905_XQ01", "ok", value=23, permitted=200, full_cycles=11),
    task("pulsation", 13, "10KBA10EU905_XQ01", "alarm", value=241, permitted=100,
         full_cycles=120),
    task("stratification", 1, "10JEF10FM902_XQ01", "ok", value=None, limit=40, day_max=12.5),
    task("stratification", 2, "10JEC11FM902_XQ01", "warning", value=-47.5, limit=60,
         day_max=-48.0),
    task("stratification", 3, "10LAB10FM902_XQ01", "alarm", value=None, limit=40, day_max=55.2),
]
RED_ORDER = ["red-section-3", "red-nozzle-13", "red-nozzle-5", "red-section-2"]

METRICS = ("# HELP tolmo_records_total Records taken by this run.\n"
           "# TYPE tolmo_records_total counter\ntolmo_records_total 3\n")


def running_day_bytes():
    """A running day's day-data file written field by field in the day-file layout (date head;
    each block: int32 kind, task, value count; int32 count of results and the results; uint32
    count of records, each an int32 second and two binary64 values). Section 3 registered an
    exceedance of 45 °C at 00:10:00, its value is NaN at 00:15:00; nozzle 5 a point that opens a
    cycle at 00:05:00 and one that closes it at 00:15:00; section 2 has no event and is not
    charted. The day so far reaches 00:20:00."""
    def record(second, value1, value2):
        return struct.pack("<idd", second, value1, value2)

    day = b"07.03.2012"
    day += struct.pack("<iiii", 1, 5, 2, 2)
    day += struct.pack("<iidd", 0, 300, -950.0, 0) + struct.pack("<iidd", 1, 900, -1010.0, 0)
    day += struct.pack("<I", 3) + record(0, 150.0, -960.0) + record(300, 151.0, -950.0)
    day += record(900, 149.0, -1010.0)
    day += struct.pack("<iiii", 2, 2, 2, 0) + struct.pack("<I", 1) + record(1200, 5.0, 0)
    day += struct.pack("<iiii", 2, 3, 2, 1) + struct.pack("<iddd", 600, 45.0, 0, 45.0)
    day += struct.pack("<I", 4) + record(0, 10.0, 0) + record(600, 45.0, 0)
    day += record(900, math.nan, 0) + record(1200, 12.0, 0)
    return day


def status_json(arrival):
    document = {"schema_version": 1, "engine_version": "1.0.0", "live_interval_seconds": 60,
                "start_time": arrival - 100, "written_time": arrival,
                "last_record_time": 1331164803, "last_record_arrival_time": arrival,
                "records_taken": 3, "records_per_second": 0.05, "recovery": "on",
                "warnings": 0, "zone": "Europe/Moscow", "utc_offset": "+03:00", "tasks": TASKS}
    return json.dumps(document, ensure_ascii=False, indent=2) + "\n"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


class Server:
    """The program on a free port of 127.0.0.1, stopped with SIGTERM."""

    def __init__(self, folder):
        self.process = subprocess.Popen(
            [PATHS["server"], folder, "--listen", "127.0.0.1:0"], stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, text=True)
        first = self.process.stdout.readline()
        prefix = "live_server: serving %s on http://127.0.0.1:" % folder
        if not first.startswith(prefix):
            self.stop()
            raise AssertionError("first line %r, not %r..." % (first, prefix))
        self.port = int(first[len(prefix):].rstrip("/\n"))

    def request(self, target, method="GET"):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=GUARD_SECONDS)
        try:
            connection.putrequest(method, target, skip_accept_encoding=True)
            if method not in ("GET", "HEAD"):
                connection.putheader("Content-Length", "0")
            connection.endheaders()
            response = connection.getresponse()
            return response.status, response.getheader("Content-Type"), response.read()
        finally:
            connection.close()

    def stop(self):
        self.process.terminate()
        self.process.communicate(timeout=GUARD_SECONDS)


class LiveServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix="tolmo_live_")
        cls.out = os.path.join(cls.temp, "out")
        write(os.path.join(cls.temp, "secret", "secret.txt"), "secret\n")
        write(os.path.join(cls.out, "brk1_2012_03", "brk1_2012_03_07_TolmoT.csv"), "day,csv\n")
        write(os.path.join(cls.out, "brk1_2012_03", "brk1_2012_03_07_charts", "index.html"),
              "<p>day page</p>\n")
        os.symlink(os.path.join(cls.temp, "secret", "secret.txt"),
                   os.path.join(cls.out, "link_out"))
        cls.server = Server(cls.out)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        if not PATHS["keep"]:
            shutil.rmtree(cls.temp)

    def set_status(self, arrival):
        write(os.path.join(self.out, "status.json"), status_json(arrival))
        write(os.path.join(self.out, "tolmo.prom"), METRICS)

    def test_answers_in_turn(self):
        for path in ("status.json", "tolmo.prom"):
            if os.path.exists(os.path.join(self.out, path)):
                os.remove(os.path.join(self.out, path))
        self.assertEqual(self.server.request("/healthz")[0::2],
                         (503, b"no status file: the engine has written none yet\n"))
        self.assertEqual(self.server.request("/status.json")[0], 404)

        self.set_status(time.time())
        status, kind, body = self.server.request("/")
        self.assertEqual((status, kind), (200, "text/html; charset=utf-8"))
        self.assertIn(b'href="/files/brk1_2012_03/brk1_2012_03_07_charts/index.html"', body)
        self.assertEqual(self.server.request("/status.json"),
                         (200, "application/json", status_json_bytes(self.out)))
        self.assertEqual(self.server.request("/metrics"),
                         (200, "text/plain; version=0.0.4", METRICS.encode()))
        self.assertEqual(self.server.request("/healthz")[0::2], (200, b"ok\n"))
        self.assertEqual(self.server.request("/healthz", "HEAD")[0::2], (200, b""))

        self.set_status(time.time() - 3600)
        status, _, body = self.server.request("/healthz")
        self.assertEqual(status, 503)
        self.assertRegex(body.decode(), r"^no record for 36\d\d s \(limit 300 s\)\n$")

    def test_files_of_the_folder_only(self):
        cases = [
            ("/files/brk1_2012_03/brk1_2012_03_07_TolmoT.csv", 200, b"day,csv\n"),
            ("/files/../secret/secret.txt", 403, None),
            ("/files/brk1_2012_03/../../secret/secret.txt", 403, None),
            ("/files/%2e%2e/secret/secret.txt", 403, None),
            ("/files/%2E%2E%2Fsecret%2Fsecret.txt", 403, None),
            ("/files/%2Fetc%2Fpasswd", 403, None),
            ("/files//etc/passwd", 403, None),
            ("/files/link_out", 403, None),
            ("/files/brk1_2012_03", 404, None),
            ("/files/brk1_2012_03/", 403, None),
            ("/../secret/secret.txt", 404, None),
        ]
        for target, status, body in cases:
            with self.subTest(target=target):
                answer = self.server.request(target)
                self.assertEqual(answer[0], status)
                self.assertNotIn(b"secret\n", answer[2])
                if body is not None:
                    self.assertEqual(answer[2], body)
        for method in ("POST", "PUT", "DELETE"):
            with self.subTest(method=method):
                self.assertEqual(self.server.request("/status.json", method)[0], 405)


def status_json_bytes(out):
    with open(os.path.join(out, "status.json"), "rb") as written:
        return written.read()


# Appended to a copy of the live page served from the folder: once the page has drawn the red
# tasks and today's charts, it writes the red tasks' ids, where the last one ends against the
# window's height, the text of the newest record's line and, for each chart in its order, how
# many lines, marks of each kind and limit lines it holds into the page, where --dump-dom shows
# it.
PROBE = """<script>
(function look() {
  var rows = document.querySelectorAll("#red-tasks tbody tr");
  var age = document.getElementById("record-age").textContent;
  if (rows.length === 0 || age === "нет данных") { setTimeout(look, 100); return; }
  var probe = document.createElement("div");
  probe.id = "probe";
  probe.setAttribute("data-red", Array.prototype.map.call(rows, function (r) {
    return r.id + ":" + r.className; }).join(" "));
  probe.setAttribute("data-red-bottom", String(rows[rows.length - 1].getBoundingClientRect().bottom));
  probe.setAttribute("data-screen", String(window.innerHeight));
  probe.setAttribute("data-newest", document.getElementById("newest").className + "|" + age);
  probe.setAttribute("data-newest-color", getComputedStyle(document.getElementById("record-age")).color);
  var charts = document.querySelectorAll("#charts figure");
  if (charts.length === 0) { setTimeout(look, 100); return; }
  probe.setAttribute("data-charts", Array.prototype.map.call(charts, function (figure) {
    return figure.id + ":" + ["path.line", "circle.exceedance", "circle.opens", "circle.closes",
                              "line.limit"].map(function (what) {
      return figure.querySelectorAll(what).length; }).join(","); }).join(" "));
  probe.setAttribute("data-paths", Array.prototype.map.call(charts, function (figure) {
    var line = figure.querySelector("path.line");
    return figure.id + ":" + (line ? line.getAttribute("d") : ""); }).join("|"));
  probe.setAttribute("data-today", document.getElementById("today-heading").textContent);
  ["nozzle-5", "nozzle-7"].forEach(function (id) {
    probe.setAttribute("data-" + id, Array.prototype.map.call(
        document.querySelectorAll("#" + id + " td.number"), function (td) {
          return td.textContent; }).join("|"));
  });
  document.body.appendChild(probe);
})();
</script>
"""


def path_pieces(d):
    """The points of an SVG path of M and L commands ("M58.0,10.0 L304.0,10.0 ..."), a list of
    points for each M."""
    pieces = []
    for command in d.split():
        x, y = (float(part) for part in command[1:].split(","))
        if command[0] == "M":
            pieces.append([])
        pieces[-1].append((x, y))
    return pieces


class ProbeParser(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.probe = None

    def handle_starttag(self, tag, attrs):
        if tag == "div" and dict(attrs).get("id") == "probe":
            self.probe = dict(attrs)


class LivePageInChromiumTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.mkdtemp(prefix="tolmo_live_page_")
        self.out = os.path.join(self.temp, "out")
        os.makedirs(self.out)
        with open(os.path.join(self.out, "brk1_2012_03_07_TolmoT.running.dat"), "wb") as day:
            day.write(running_day_bytes())
        self.server = Server(self.out)
        _, _, page = self.server.request("/")
        write(os.path.join(self.out, "probe.html"), page.decode("utf-8").replace(
            "</body>", PROBE + "</body>"))

    def tearDown(self):
        self.server.stop()
        if not PATHS["keep"]:
            shutil.rmtree(self.temp)

    def probe(self, arrival):
        write(os.path.join(self.out, "status.json"), status_json(arrival))
        result = subprocess.run(
            [CHROMIUM] + CHROMIUM_FLAGS + ["--user-data-dir=" + os.path.join(self.temp, "profile"),
                                           "--window-size=1400,900", "--virtual-time-budget=10000",
                                           "--dump-dom",
                                           "http://127.0.0.1:%d/files/probe.html" % self.server.port],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=GUARD_SECONDS, check=False)
        parser = ProbeParser()
        parser.feed(result.stdout.decode("utf-8", "replace"))
        self.assertIsNotNone(parser.probe, result.stderr.decode("utf-8", "replace")[-2000:])
        return parser.probe

    def test_red_tasks_worst_first_in_the_first_screen(self):
        probe = self.probe(time.time())
        self.assertEqual(probe["data-red"].split(),
                         ["red-section-3:alarm", "red-nozzle-13:alarm", "red-nozzle-5:warning",
                          "red-section-2:warning"])
        self.assertLessEqual(float(probe["data-red-bottom"]), float(probe["data-screen"]))
        self.assertRegex(probe["data-newest"], r"^\|получена \d+ с назад$")
        # Counts with the noun in the form Russian gives that count.
        self.assertEqual(probe["data-nozzle-5"], "171 полуцикл|85 циклов|100 циклов")
        self.assertEqual(probe["data-nozzle-7"], "23 полуцикла|11 циклов|200 циклов")
        # Today's charts: the section in alarm before the nozzle in warning, each with its line;
        # the section's exceedance and its limit at plus and minus, the nozzle's two points.
        self.assertEqual(probe["data-charts"].split(),
                         ["chart-section-3:1,1,0,0,2", "chart-nozzle-5:1,0,1,1,0"])
        # The section's line: each sample's value level until the next sample, a step at the
        # next, so every segment is level or upright; it ends at the NaN sample of 00:15:00 and
        # begins again at 00:20:00. The day so far, 00:00:00 to 00:20:00, spans the 492 pixels
        # from x = 58, so 00:15:00 lies at x = 427 and 00:20:00 at x = 550.
        paths = dict(item.split(":", 1) for item in probe["data-paths"].split("|"))
        pieces = path_pieces(paths["chart-section-3"])
        self.assertEqual(2, len(pieces), paths["chart-section-3"])
        for piece in pieces:
            for (x1, y1), (x2, y2) in zip(piece, piece[1:]):
                self.assertTrue(x1 == x2 or y1 == y2, (x1, y1, x2, y2))
                self.assertFalse(min(x1, x2) < 427.0 + 1 and max(x1, x2) > 427.0,
                                 "a segment across the NaN: %r" % ((x1, y1, x2, y2),))
        self.assertEqual(427.0, max(x for x, _ in pieces[0]))
        self.assertEqual({550.0}, {x for x, _ in pieces[1]})
        self.assertEqual(probe["data-today"],
                         "События сегодня, 07.03.2012, по состоянию на 00:20:00 (UTC+03:00)")

    def test_no_data_for_twelve_minutes_in_red(self):
        probe = self.probe(time.time() - 12 * 60 - 30)
        self.assertEqual(probe["data-newest"], "stale|нет данных 12 мин")
        self.assertEqual(probe["data-newest-color"], "rgb(204, 0, 0)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the folders")
    args, rest = parser.parse_known_args()
    PATHS.update(vars(args))
    PATHS["server"] = os.path.abspath(PATHS["server"])
    if not os.access(CHROMIUM, os.X_OK):
        print("live_server_test: missing Debian package chromium: run scripts/bootstrap.sh",
              file=sys.stderr)
        return 1
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
