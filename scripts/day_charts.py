#!/usr/bin/python3
"""Draws the charts of one day of the engine's output and an index page that shows them with the
day report.

    scripts/day_charts.py [--reader PROGRAM] [--out DIR] OUTPUT_FOLDER DATE
    scripts/day_charts.py [--reader PROGRAM] [--out DIR] DAY_FILE.dat

OUTPUT_FOLDER is a folder the engine writes into (the one holding brk1_YYYY_MM/) or one of its
month folders; DATE is YYYY-MM-DD (YYYY_MM_DD, YYYY.MM.DD and DD.MM.YYYY are taken too). The
day-data file is decoded with dayfile_reader --json (default: build/bin/dayfile_reader of this
project when it is built, else dayfile_reader found on PATH, as where it is installed), which
gives each task's title, tag, limit (stratification) or permitted number of full
cycles (pulsation) from the engine's task tables. The day report beside it ("..._TolmoT.tol")
gives what only the report holds: the full cycles of each pulsation task since the engine
started, and the day maximum of each stratification task with its time, on the line that starts
with the task's tag.

One PNG per task that has data in the day file:
  pulse_NN.png  pulsation task NN: the derived value over the day with the registered points
                marked by kind, the nozzle temperature in a panel below, and the full cycles
                against the permitted number in the title;
  strat_NN.png  stratification task NN: the stratification value over the day, the limit drawn
                at plus and minus its value, the registered exceedance marked;
and index.html, a static page with the day report and every chart (relative links only).
The charts go to DIR, by default a folder beside the day file named after it
(brk1_YYYY_MM/brk1_YYYY_MM_DD_charts/). Earlier charts and index page there are replaced.
Time is in hours of the day, 0 to 24; points registered on the day before (negative seconds)
are counted in the legend but not drawn.

Exit status: 0 done; 1 wrong arguments, no day file, or the reader failed; 2 the day file is
damaged: the blocks before the fault are drawn and the page says where the file breaks.
"""

import argparse
import glob
import html
import json
import math
import os
import re
import shutil
import subprocess
import sys
import urllib.parse

PROGRAM = "day_charts"
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILT_READER = os.path.join(ROOT, "build", "bin", "dayfile_reader")


def default_reader():
    """The project's built reader, else the one on PATH; the built one's place when neither is
    there, so that the error names where it was looked for."""
    if os.path.isfile(BUILT_READER) and os.access(BUILT_READER, os.X_OK):
        return BUILT_READER
    return shutil.which("dayfile_reader") or BUILT_READER


KIND_PULSATION = 1
KIND_STRATIFICATION = 2

DAY_SECONDS = 86400
NO_DATA = "нет данных"


class Failure(Exception):
    """An error that ends the command with a one-line message."""


class ArgumentParser(argparse.ArgumentParser):
    def error(self, message):
        self.print_usage(sys.stderr)
        print("%s: %s" % (PROGRAM, message), file=sys.stderr)
        sys.exit(1)


def system_version():
    """The version the project's CMakeLists.txt declares."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "CMakeLists.txt")
    try:
        with open(path, encoding="utf-8") as cmake:
            found = re.search(r"^project\(tolmo_engine VERSION ([0-9.]+)", cmake.read(), re.M)
    except OSError:
        found = None
    return found.group(1) if found else "unknown"


def parse_arguments(argv):
    parser = ArgumentParser(
        prog="day_charts.py",
        description="Charts of one day of the engine's output and an index page.",
        usage="%(prog)s [--reader PROGRAM] [--out DIR] (OUTPUT_FOLDER DATE | DAY_FILE.dat)")
    parser.add_argument("--reader", default=None,
                        help="the day-file reader (default: %s)" % default_reader())
    parser.add_argument("--out", help="folder for the charts and index.html "
                        "(default: beside the day file, named after it)")
    parser.add_argument("--version", action="version",
                        version="%(prog)s " + system_version())
    parser.add_argument("place", nargs="+", metavar="OUTPUT_FOLDER DATE | DAY_FILE.dat")
    args = parser.parse_args(argv)
    if len(args.place) > 2:
        parser.error("too many arguments")
    return args


def parse_date(text):
    """(year, month, day) of YYYY-MM-DD, YYYY_MM_DD, YYYY.MM.DD or DD.MM.YYYY (the form of the
    date at the head of a day-data file)."""
    match = re.fullmatch(r"(\d{4})[-_.](\d{2})[-_.](\d{2})", text)
    if match:
        return tuple(int(part) for part in match.groups())
    match = re.fullmatch(r"(\d{2})\.(\d{2})\.(\d{4})", text)
    if match:
        return tuple(int(part) for part in reversed(match.groups()))
    raise Failure("%r is no date: write it as YYYY-MM-DD" % text)


def locate_day_file(place):
    """The day-data file named by the command line."""
    if len(place) == 1:
        path = place[0]
        if not path.endswith(".dat"):
            raise Failure("give an output folder and a date, or a day-data file (.dat)")
        if not os.path.isfile(path):
            raise Failure("no day-data file at %s" % path)
        return os.path.abspath(path)
    folder, date = place
    if not os.path.isdir(folder):
        raise Failure("no output folder at %s" % folder)
    year, month, day = parse_date(date)
    name = "*_%04d_%02d_%02d_TolmoT.dat" % (year, month, day)
    patterns = [os.path.join(glob.escape(folder), "*_%04d_%02d" % (year, month), name),
                os.path.join(glob.escape(folder), name)]
    found = sorted({os.path.abspath(p) for pattern in patterns for p in glob.glob(pattern)})
    if not found:
        raise Failure("no day-data file of %04d-%02d-%02d in %s (looked for %s)"
                      % (year, month, day, folder, " and ".join(patterns)))
    if len(found) > 1:
        raise Failure("several day-data files of that day, name one of them: %s"
                      % ", ".join(found))
    return found[0]


def report_path_of(dat):
    return dat[:-len(".dat")] + ".tol" if dat.endswith(".dat") else None


def default_charts_folder(dat):
    name = os.path.basename(dat)
    if name.endswith("_TolmoT.dat"):
        stem = name[:-len("_TolmoT.dat")]
    else:
        stem = os.path.splitext(name)[0]
    return os.path.join(os.path.dirname(dat), stem + "_charts")


def read_day(reader, dat):
    """The decoded day file and, for a damaged one, the reader's error line."""
    if not os.path.isfile(reader) or not os.access(reader, os.X_OK):
        raise Failure("no day-file reader at %s: build the project first "
                      "(cmake --build build) or name it with --reader" % reader)
    result = subprocess.run([reader, "--json", dat], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, check=False)
    message = result.stderr.decode("utf-8", "replace").strip()
    if result.returncode not in (0, 2):
        raise Failure("the reader could not decode %s: %s" % (dat, message or
                                                             "status %d" % result.returncode))
    try:
        day = json.loads(result.stdout.decode("utf-8"))
    except ValueError as error:
        raise Failure("the reader's output is no JSON: %s" % error)
    damage = None
    if result.returncode == 2 or day.get("error"):
        damage = message or json.dumps(day.get("error"), ensure_ascii=False)
    return day, damage


# The day report --------------------------------------------------------------------------------

def to_number(text):
    try:
        return float(text)
    except ValueError:
        return None


def report_row(lines, tag):
    """The time and the number that follow the task's tag on its line of the day report:
    pulsation, the time of the last registration and the full cycles since the engine started;
    stratification, the time of the day maximum and the maximum. The line starts with the tag
    and its fields are split on blanks; the time is one word ("2012.03.07_12:00:00") or "нет
    данных". The last such line counts: a report written again after a restart follows the
    earlier one. None when no line has the tag or its number is missing."""
    if not tag:
        return None
    words = None
    for line in lines:
        split = line.split()
        if split and split[0] == tag:
            words = split[1:]
    if not words:
        return None
    no_data = NO_DATA.split()
    if words[:len(no_data)] == no_data:
        when, rest = NO_DATA, words[len(no_data):]
    else:
        when, rest = words[0], words[1:]
    number = to_number(rest[0]) if rest else None
    if number is None:
        return None
    return {"time": when, "number": number}


# Charts ----------------------------------------------------------------------------------------

def load_matplotlib():
    try:
        import matplotlib
        matplotlib.use("Agg")
        from matplotlib import pyplot
    except ImportError:
        hint = "install the Debian package python3-matplotlib (scripts/bootstrap.sh does)"
        if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
            hint += ", and run this script with /usr/bin/python3, not with %s" % sys.executable
        raise Failure("matplotlib is missing: " + hint)
    # DejaVu Sans has the Cyrillic letters of the task titles.
    matplotlib.rcParams["font.family"] = "DejaVu Sans"
    matplotlib.rcParams["axes.unicode_minus"] = True
    return pyplot


def number_text(value):
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return "—"
    return "%g" % value


def time_text(second):
    sign = "-" if second < 0 else ""
    second = abs(int(second))
    return "%s%02d:%02d:%02d" % (sign, second // 3600, second // 60 % 60, second % 60)


def series(block, index):
    hours, values = [], []
    for record in block["records"]:
        hours.append(record["second"] / 3600.0)
        value = record["values"][index] if index < len(record["values"]) else None
        values.append(math.nan if value is None else value)
    return hours, values


def save(pyplot, fig, path):
    """Writes the figure as PNG and returns its size in pixels."""
    fig.tight_layout()
    fig.savefig(path)
    width, height = (int(round(v)) for v in fig.get_size_inches() * fig.dpi)
    pyplot.close(fig)
    return width, height


def prepare_axes(ax):
    ax.set_xlim(0, 24)
    ax.set_xticks(range(0, 25, 2))
    ax.set_xlabel("время суток, ч")
    ax.grid(True, color="#d8d8d8", linewidth=0.6)


def draw_stratification(pyplot, block, title, row, path):
    limit = abs(block["limit"]) if block.get("limit") is not None else None
    hours, values = series(block, 0)
    residuals = [r for r in block.get("residuals", [])
                 if r.get("value1") is not None and 0 <= r["second"] < DAY_SECONDS]

    fig, ax = pyplot.subplots(figsize=(10, 4.8), dpi=100)
    ax.plot(hours, values, color="#1f5fa8", linewidth=1.4, label="стратификация ΔT")
    if limit is not None:
        ax.axhline(limit, color="#c62828", linestyle="--", linewidth=1.2,
                   label="допустимое значение ±%s °C" % number_text(limit))
        ax.axhline(-limit, color="#c62828", linestyle="--", linewidth=1.2)
    ax.axhline(0, color="#888888", linewidth=0.6)
    for n, residual in enumerate(residuals):
        x, y = residual["second"] / 3600.0, residual["value1"]
        ax.plot([x], [y], linestyle="none", marker="X", markersize=12, color="#8e0000",
                markeredgecolor="white", zorder=5,
                label="зарегистрированное отклонение" if n == 0 else None)
        right = x < 16  # the label stands beside the mark, on the side with room
        ax.annotate("%s  %s °C" % (time_text(residual["second"]), number_text(y)), (x, y),
                    xytext=(8 if right else -8, 8 if y >= 0 else -16),
                    textcoords="offset points", ha="left" if right else "right",
                    fontsize=9, color="#8e0000")
    finite = [abs(v) for v in values if not math.isnan(v)]
    finite += [abs(r["value1"]) for r in residuals]
    span = max([limit or 0.0] + finite) * 1.2 or 1.0
    ax.set_ylim(-span, span)
    prepare_axes(ax)
    ax.set_ylabel("ΔT, °C")
    subtitle = "Стратификация, задача %d" % block["task"]
    if row:
        subtitle += " · максимум за сутки %s °C" % number_text(row["number"])
        if row["time"] != NO_DATA:
            subtitle += " (%s)" % row["time"].replace("_", " ")
    ax.set_title("%s\n%s" % (title, subtitle), fontsize=11, loc="left")
    ax.legend(loc="upper left", fontsize=9, framealpha=0.9)
    return {"limit": limit, "residuals": residuals, "size": save(pyplot, fig, path)}


# Marks of the registered points by kind; the shapes say nothing about up or down, as a kind
# does not. The smaller marks lie on top, so that marks a few seconds apart stay visible.
POINT_STYLES = {
    1: {"marker": "D", "color": "#d84315", "markersize": 9, "zorder": 5},
    0: {"marker": "o", "color": "#2e7d32", "markersize": 6, "zorder": 6},
    -1: {"marker": "s", "color": "#616161", "markersize": 5, "zorder": 7},
}


def draw_pulsation(pyplot, block, title, row, path):
    hours, derived = series(block, 1)
    _, temperature = series(block, 0)
    points = block.get("points", [])
    shown = [p for p in points if 0 <= p["second"] < DAY_SECONDS and p.get("value1") is not None]
    earlier = len([p for p in points if p["second"] < 0])
    permitted = block.get("permitted")
    if row:
        cycles = int(row["number"])
        cycles_text = "полных циклов с запуска расчета %d" % cycles
    else:
        cycles = len(points) // 2
        cycles_text = "полных циклов по точкам суток: %d" % cycles
    if permitted is None:
        cycles_text += " (допустимое число неизвестно)"
    else:
        cycles_text += " из %d допустимых" % permitted
        if cycles > permitted:
            cycles_text += " — превышено"
    if not row:
        cycles_text += " (строка задачи в отчете не найдена)"

    fig, (ax, below) = pyplot.subplots(2, 1, sharex=True, figsize=(10, 6.2), dpi=100,
                                       gridspec_kw={"height_ratios": [3, 1]})
    ax.plot(hours, derived, color="#1f5fa8", linewidth=1.4, label="расчетная величина")
    for kind in sorted({p["kind"] for p in shown}):
        chosen = [p for p in shown if p["kind"] == kind]
        style = POINT_STYLES.get(kind, {"marker": "P", "color": "#6a1b9a", "markersize": 8,
                                        "zorder": 5})
        ax.plot([p["second"] / 3600.0 for p in chosen], [p["value1"] for p in chosen],
                linestyle="none", markeredgecolor="white",
                label="зарегистрированные точки вида %d: %d" % (kind, len(chosen)), **style)
    if earlier:
        ax.plot([], [], linestyle="none",
                label="точек прошлых суток (не показаны): %d" % earlier)
    ax.grid(True, color="#d8d8d8", linewidth=0.6)
    ax.set_ylabel("расчетная величина")
    ax.set_title("%s\nТермопульсации, задача %d · %s" % (title, block["task"], cycles_text),
                 fontsize=11, loc="left", color="#b71c1c" if permitted is not None and
                 cycles > permitted else "black")
    ax.legend(loc="upper left", fontsize=9, framealpha=0.9)
    below.plot(hours, temperature, color="#757575", linewidth=1.1)
    below.set_ylabel("температура, °C")
    prepare_axes(below)
    return {"cycles": cycles, "permitted": permitted, "points": len(points), "earlier": earlier,
            "size": save(pyplot, fig, path)}


# The index page --------------------------------------------------------------------------------

def link(target, folder):
    return urllib.parse.quote(os.path.relpath(target, folder).replace(os.sep, "/"))


STYLE = """
body { font-family: "DejaVu Sans", sans-serif; margin: 1.5em; color: #212121; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
h2 { font-size: 1.2em; margin-top: 1.5em; }
pre { font-family: "DejaVu Sans Mono", monospace; font-size: 12px; background: #f5f5f5;
      border: 1px solid #ddd; padding: 0.8em; max-height: 32em; overflow: auto; }
.charts { display: grid; grid-template-columns: repeat(auto-fill, minmax(620px, 1fr));
          gap: 1.2em; }
figure { margin: 0; border: 1px solid #ddd; padding: 0.5em; background: #fff; }
figure img { width: 100%; height: auto; display: block; }
figcaption { font-size: 0.9em; margin-top: 0.4em; }
.damage { color: #b71c1c; font-weight: bold; }
.over { color: #b71c1c; font-weight: bold; }
"""


def figure_html(chart):
    attributes = " ".join('data-%s="%s"' % (name, html.escape(str(value)))
                          for name, value in chart["data"].items() if value is not None)
    return ('<figure id="%s" %s>\n<img src="%s" alt="%s" width="%d" height="%d">\n'
            "<figcaption>%s</figcaption>\n</figure>"
            % (html.escape(chart["id"]), attributes, html.escape(chart["file"]),
               html.escape(chart["title"]), chart["size"][0], chart["size"][1],
               chart["caption"]))


def write_index(folder, day, dat, report, report_text, charts, empty, damage):
    date = day.get("date") or os.path.basename(dat)
    parts = ['<!DOCTYPE html>\n<html lang="ru">\n<head>\n<meta charset="utf-8">\n'
             "<title>%s</title>\n<style>%s</style>\n</head>\n<body>\n"
             % (html.escape("Сутки %s — графики" % date), STYLE),
             "<h1>%s</h1>\n" % html.escape("Сутки %s" % date)]
    files = ['файл данных <a href="%s">%s</a>' % (link(dat, folder),
                                                  html.escape(os.path.basename(dat)))]
    if report_text is not None:
        files.append('отчет <a href="%s">%s</a>' % (link(report, folder),
                                                    html.escape(os.path.basename(report))))
    parts.append("<p>Файлы суток: %s.</p>\n" % ", ".join(files))
    if damage:
        parts.append('<p class="damage" id="damage">Файл данных поврежден, показаны блоки до '
                     "места повреждения: %s</p>\n" % html.escape(damage))
    parts.append('<section id="report">\n<h2>Отчет за сутки</h2>\n')
    if report_text is None:
        parts.append("<p>Отчета за эти сутки нет.</p>\n")
    else:
        parts.append("<pre>%s</pre>\n" % html.escape(report_text))
    parts.append("</section>\n")
    for kind, section_id, heading in ((KIND_PULSATION, "pulsation", "Термопульсации"),
                                      (KIND_STRATIFICATION, "stratification", "Стратификация")):
        chosen = [c for c in charts if c["data"]["kind"] == kind]
        if not chosen:
            continue
        parts.append('<section id="%s">\n<h2>%s</h2>\n<div class="charts">\n'
                     % (section_id, heading))
        parts.append("\n".join(figure_html(c) for c in chosen))
        parts.append("\n</div>\n</section>\n")
    others = [c for c in charts if c["data"]["kind"] not in (KIND_PULSATION,
                                                             KIND_STRATIFICATION)]
    if others:
        parts.append('<section id="other">\n<h2>Другие задачи</h2>\n<div class="charts">\n')
        parts.append("\n".join(figure_html(c) for c in others))
        parts.append("\n</div>\n</section>\n")
    if empty:
        parts.append('<p id="empty">Задачи без записей за сутки: %s.</p>\n'
                     % html.escape("; ".join(empty)))
    if not charts:
        parts.append("<p>В файле данных нет задач с записями.</p>\n")
    parts.append("</body>\n</html>\n")
    path = os.path.join(folder, "index.html")
    with open(path, "w", encoding="utf-8") as page:
        page.write("".join(parts))
    return path


# The command -----------------------------------------------------------------------------------

OWN_FILES = re.compile(r"(pulse|strat|kind\d+)_\d+(_\d+)?\.png|index\.html")


def clear_old_charts(folder):
    for name in os.listdir(folder):
        if OWN_FILES.fullmatch(name):
            os.remove(os.path.join(folder, name))


def chart_name(kind, task, used):
    stem = {KIND_PULSATION: "pulse", KIND_STRATIFICATION: "strat"}.get(kind, "kind%d" % kind)
    name = "%s_%02d" % (stem, task)
    n = 2
    candidate = name
    while candidate in used:
        candidate = "%s_%d" % (name, n)
        n += 1
    used.add(candidate)
    return candidate


def draw_other(pyplot, block, title, path):
    """A block of a kind the engine does not write today: its values over the day."""
    fig, ax = pyplot.subplots(figsize=(10, 4.8), dpi=100)
    for index in range(block.get("value_count", 0)):
        hours, values = series(block, index)
        ax.plot(hours, values, linewidth=1.2, label="значение %d" % (index + 1))
    prepare_axes(ax)
    ax.set_title("%s\nВид задачи %d, задача %d" % (title, block["kind"], block["task"]),
                 fontsize=11, loc="left")
    if block.get("value_count", 0):
        ax.legend(loc="upper left", fontsize=9)
    return {"size": save(pyplot, fig, path)}


def make_charts(args):
    pyplot = load_matplotlib()
    dat = locate_day_file(args.place)
    report = report_path_of(dat)
    day, damage = read_day(args.reader or default_reader(), dat)
    report_text = None
    if report and os.path.isfile(report):
        with open(report, encoding="utf-8", errors="replace") as text:
            report_text = text.read()
    lines = report_text.splitlines() if report_text is not None else []

    folder = os.path.abspath(args.out or default_charts_folder(dat))
    os.makedirs(folder, exist_ok=True)
    clear_old_charts(folder)

    order = {KIND_PULSATION: 0, KIND_STRATIFICATION: 1}
    blocks = sorted(day.get("blocks", []),
                    key=lambda b: (order.get(b["kind"], 2), b["kind"], b["task"]))
    charts, empty, used = [], [], set()
    for block in blocks:
        title = block.get("title") or "Задача %d" % block["task"]
        results = block.get("points", block.get("residuals", []))
        if not block.get("records") and not results:
            empty.append(title)
            continue
        name = chart_name(block["kind"], block["task"], used)
        path = os.path.join(folder, name + ".png")
        data = {"kind": block["kind"], "task": block["task"]}
        row = report_row(lines, block.get("tag"))
        if block["kind"] == KIND_PULSATION:
            drawn = draw_pulsation(pyplot, block, title, row, path)
            data.update({"full-cycles": drawn["cycles"], "permitted": drawn["permitted"],
                         "points": drawn["points"]})
            over = drawn["permitted"] is not None and drawn["cycles"] > drawn["permitted"]
            caption = "полных циклов с запуска расчета: <span%s>%d</span>" % (
                ' class="over"' if over else "", drawn["cycles"])
            if drawn["permitted"] is not None:
                caption += " из %d допустимых" % drawn["permitted"]
            if row and row["time"] != NO_DATA:
                caption += "; последняя регистрация %s" % html.escape(row["time"])
            caption += "; зарегистрированных точек за сутки: %d" % drawn["points"]
        elif block["kind"] == KIND_STRATIFICATION:
            drawn = draw_stratification(pyplot, block, title, row, path)
            if drawn["limit"] is not None:
                data["limit"] = number_text(drawn["limit"])
                caption = "допустимое значение ±%s °C" % number_text(drawn["limit"])
            else:
                caption = "допустимое значение неизвестно"
            if row:
                caption += "; максимум за сутки %s °C" % number_text(row["number"])
            if drawn["residuals"]:
                first = drawn["residuals"][0]
                data["residual-second"] = first["second"]
                data["residual-value"] = repr(first["value1"])
                caption += ("; <span class=\"over\">зарегистрированное отклонение %s, %s °C"
                            "</span>" % (time_text(first["second"]),
                                         number_text(first["value1"])))
            else:
                caption += "; отклонений не зарегистрировано"
        else:
            drawn = draw_other(pyplot, block, title, path)
            caption = "вид задачи %d" % block["kind"]
        charts.append({"id": name, "file": name + ".png", "title": title, "data": data,
                       "size": drawn["size"],
                       "caption": "<b>%s</b><br>%s" % (html.escape(title), caption)})

    index = write_index(folder, day, dat, report, report_text, charts, empty, damage)
    print("%s: %d chart%s of %s in %s" % (PROGRAM, len(charts), "" if len(charts) == 1 else "s",
                                          day.get("date") or "the day", folder))
    if damage:
        print("%s: the day file is damaged, charts of the blocks before the fault only: %s"
              % (PROGRAM, damage), file=sys.stderr)
    print("%s: index page: %s" % (PROGRAM, index))
    return 2 if damage else 0


def main(argv):
    args = parse_arguments(argv)
    try:
        return make_charts(args)
    except Failure as failure:
        print("%s: %s" % (PROGRAM, failure), file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
