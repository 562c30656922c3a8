#!/usr/bin/python3
"""Draws the charts of one day of the engine's output and an index page that shows them with the
day report.

    scripts/day_charts.py [--reader PROGRAM] [--out DIR] [--tz ZONE] OUTPUT_FOLDER DATE
    scripts/day_charts.py [--reader PROGRAM] [--out DIR] [--tz ZONE] DAY_FILE.dat

OUTPUT_FOLDER is a folder the engine writes into (the one holding brk1_YYYY_MM/) or one of its
month folders; DATE is YYYY-MM-DD (YYYY_MM_DD, YYYY.MM.DD and DD.MM.YYYY are taken too). The
day-data file is decoded with dayfile_reader --json (default: build/bin/dayfile_reader of this
project when it is built, else the installed one, else tolmo-dayfile-reader or dayfile_reader
on PATH), which gives each task's title, tag, limit (stratification) or permitted number of
full cycles (pulsation) from the engine's task tables. The day report beside it ("..._TolmoT.tol")
gives what only the report holds: the full cycles of each pulsation task since the engine
started, and the day maximum of each stratification task with its time, on the line that starts
with the task's tag.

One PNG per task that has data in the day file, time on the axis from the first to the last
sample (at least an hour), the legend beside the plot:
  pulse_NN.png  pulsation task NN: the counted value, a stress-equivalent temperature difference
                in K (the thermal stress at the nozzle given as the temperature difference that
                would cause it: its swings count, its level is no temperature), with the
                registered points marked by kind (0: a turning point, which opens a cycle; 1:
                the sample at which the next turning point was confirmed, not that turning point
                itself, which closes the cycle), the swing threshold drawn as a bar when the
                reader gives it, the nozzle temperature in a panel below, and the full cycles
                against the permitted number in the title;
  strat_NN.png  stratification task NN: the stratification value, the limit drawn at plus and
                minus its value, the day maximum and the first registered exceedance marked;
and index.html, a static page (relative links only): a summary of every section (day maximum,
limit, percentage of it, exceedance) and every nozzle (half-cycles of the day, full cycles,
permitted, percentage used), worst first, red past the limit or permitted number and amber from
80 %; the charts of the tasks with an event (an exceedance, a registered point, 80 % reached),
the others in a compact grid; and the whole day report.
The charts go to DIR, by default a folder beside the day file named after it
(brk1_YYYY_MM/brk1_YYYY_MM_DD_charts/). Earlier charts and index page there are replaced.

Points registered on the day before (negative seconds) are counted in the legend but not drawn.

Every series is drawn as the day data means it. The engine keeps a sample when a value moved by
more than its dead band (1.0) since the last kept one, at least every 600 s of record time, and
always at full hours and where an event is registered; before such an always-kept sample it keeps
the sample that held until just before it. So a kept sample stands for its value (within the dead
band) until the next kept sample: each is drawn level up to the next one, which steps to its own
value there; a step is a step, never a slope between two samples. The line breaks, drawing
nothing onward, at a NaN sample and before a gap: two kept samples further apart than 600 s and
one record interval (the shortest interval between two samples of the task: the engine keeps the
record after the day's first one and the one before each always-kept sample) had no records
between them, and nothing is known there. A sample with a break on both sides is drawn as a dot.

While a day runs, the engine keeps the day so far beside the day's files as
"..._TolmoT.running.dat" and ".running.tol". Such a file, named or found by its date when no
complete file of that date is there, gives the same page for the day so far: its title, heading
and every chart say "по состоянию на HH:MM:SS", the last sample of the file, and it goes to a
folder of its own (brk1_YYYY_MM/brk1_YYYY_MM_DD_running_charts/), never where the complete
day's page goes.

Exit status: 0 done; 1 wrong arguments, no day file, or the reader failed; 2 the day file is
damaged: the blocks before the fault are drawn and the page says where the file breaks.
"""

import datetime
import html
import math
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import dayfile  # noqa: E402  (the day reader beside this script)
from page_support import (ArgumentParser, Failure, link,  # noqa: E402
                          load_matplotlib, number_text, percent_text, so_far_text)
import page_support  # noqa: E402

PROGRAM = "day_charts"
KIND_PULSATION = dayfile.PULSATION
KIND_STRATIFICATION = dayfile.STRATIFICATION

DAY_SECONDS = 86400


def parse_arguments(argv):
    parser = ArgumentParser(
        PROGRAM, prog="day_charts.py",
        description="Charts of one day of the engine's output and an index page.",
        usage="%(prog)s [--reader PROGRAM] [--out DIR] [--tz ZONE] "
              "(OUTPUT_FOLDER DATE | DAY_FILE.dat)")
    parser.add_argument("--reader", default=None, metavar="PROGRAM",
                        help="the day-file reader (default: %s)" % dayfile.READER_LOOKUP)
    parser.add_argument("--tz", metavar="ZONE", help="the zone of the day's times, for a day "
                        "file written before the engine wrote its zone: an offset (+03:00) or "
                        "a zone name (Europe/Moscow)")
    parser.add_argument("--out", metavar="DIR", help="folder for the charts and index.html "
                        "(default: beside the day file, named after it)")
    parser.add_argument("--version", action="version",
                        version="%(prog)s " + dayfile.system_version())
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


def locate_day_file(place, reader):
    """The day-data file named by the command line. A date gives the complete day's file, else,
    when only the running day's files of that date are there, the running day's: the day's files
    as the reader lists them (dayfile_reader --list), which looks in the month folder and in the
    output folder itself, the month folder's file first."""
    if len(place) == 1:
        path = place[0]
        if not os.path.isfile(path):
            raise Failure("no day-data file at %s" % path)
        return os.path.abspath(path)
    folder, date = place
    if not os.path.isdir(folder):
        raise Failure("no output folder at %s" % folder)
    year, month, day = parse_date(date)
    try:
        wanted = datetime.date(year, month, day)
        listing = dayfile.list_folder(folder, reader)
    except ValueError:
        raise Failure("%r is no date: write it as YYYY-MM-DD" % date)
    except dayfile.ReaderError as error:
        raise Failure(str(error))
    for entry in listing["days"]:
        if entry["date"] == wanted and (entry["data"] or entry["running_data"]):
            return os.path.abspath(entry["data"] or entry["running_data"])
    raise Failure("no day-data file of %s in %s or its month folder"
                  % (wanted.isoformat(), folder))


def read_day(reader, dat):
    """The decoded day file and, for a damaged one, the reader's error line."""
    try:
        return dayfile.read_day(dat, reader)
    except dayfile.ReaderError as error:
        raise Failure(str(error))


# Charts ----------------------------------------------------------------------------------------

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


# While records come, the engine keeps a sample at least every 600 s of record time: the first
# record that far from the last kept one.
FORCED_SECONDS = 600


def longest_hold(seconds):
    """The longest interval between two kept samples while records come: 600 s and one record
    interval, the shortest positive interval between two successive samples (1 s without one)."""
    intervals = [b - a for a, b in zip(seconds, seconds[1:]) if b > a]
    return FORCED_SECONDS + (min(intervals) if intervals else 1)


def held_steps(seconds, values):
    """The vertices (seconds, values) that draw a thinned series as the day data means it: each
    sample's value level until the next sample's second, where the line steps to the next value.
    NaN vertices break the line: a NaN sample stands for nothing known until the next sample,
    and a sample followed by a gap (further than longest_hold) holds nothing onward."""
    hold = longest_hold(seconds)
    xs, ys = [], []
    for i, (second, value) in enumerate(zip(seconds, values)):
        xs.append(second)
        ys.append(value)
        if i + 1 == len(seconds) or math.isnan(value):
            continue
        following = seconds[i + 1]
        if following - second > hold:
            xs.append(second)
            ys.append(math.nan)
        elif following > second:
            xs.append(following)
            ys.append(value)
    return xs, ys


def lone_samples(seconds, values):
    """The samples no drawn segment reaches: a number with a NaN, a gap or nothing on both
    sides. They are drawn as dots, since a line of one vertex shows nothing."""
    hold = longest_hold(seconds)
    lone = []
    for i, (second, value) in enumerate(zip(seconds, values)):
        if math.isnan(value):
            continue
        joined_before = (i > 0 and not math.isnan(values[i - 1])
                         and second - seconds[i - 1] <= hold)
        joined_after = i + 1 < len(seconds) and seconds[i + 1] - second <= hold
        if not joined_before and not joined_after:
            lone.append((second, value))
    return lone


def draw_samples(ax, block, index, **style):
    """Value `index` of the block's samples on `ax`, held level until the next sample, broken at
    a NaN and a gap (held_steps), a lone sample as a dot; returns the line."""
    seconds = [r["second"] for r in block.get("records", [])]
    _, values = series(block, index)
    xs, ys = held_steps(seconds, values)
    line, = ax.plot([x / 3600.0 for x in xs], ys, **style)
    lone = lone_samples(seconds, values)
    if lone:
        ax.plot([s / 3600.0 for s, _ in lone], [v for _, v in lone], linestyle="none",
                marker=".", color=line.get_color(), label="_nolegend_")
    return line


# Said in the legend of every chart: how the line stands for the samples.
DRAWING_NOTE = ("линия: значение записи держится до следующей\n"
                "записи (ступенька); разрыв — NaN или пропуск\n"
                "записей дольше %d с и интервала записей" % FORCED_SECONDS)


def note_drawing(ax):
    ax.plot([], [], linestyle="none", label=DRAWING_NOTE)


def save(pyplot, fig, path):
    """Writes the figure as PNG, trimmed to what is drawn (the legend beside the plot
    included), and returns its size in pixels."""
    fig.savefig(path, bbox_inches="tight", pad_inches=0.15)
    pyplot.close(fig)
    with open(path, "rb") as png:
        head = png.read(24)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def time_window(seconds):
    """The part of the day the chart shows: from the first to the last second that has data,
    at least an hour, within the day, with a small margin; in hours."""
    inside = [s for s in seconds if 0 <= s <= DAY_SECONDS]
    if not inside:
        return 0.0, 24.0
    low, high = min(inside), max(inside)
    if high - low < MIN_WINDOW:
        high = min(low + MIN_WINDOW, DAY_SECONDS)
        low = high - MIN_WINDOW
    margin = (high - low) * 0.02
    return max(0.0, low - margin) / 3600.0, min(DAY_SECONDS, high + margin) / 3600.0


# Tick steps of the time axis in minutes: the smallest that gives at most 12 ticks.
TICK_MINUTES = (5, 10, 15, 20, 30, 60, 120, 180, 240)
MIN_WINDOW = 3600


def clock_text(hours, _position=None):
    minutes = int(round(hours * 60))
    return "%02d:%02d" % (minutes // 60, minutes % 60)


def prepare_axes(ax, window):
    from matplotlib import ticker
    low, high = window
    span_minutes = (high - low) * 60
    step = next((m for m in TICK_MINUTES if span_minutes / m <= 12), TICK_MINUTES[-1])
    ax.set_xlim(low, high)
    ax.xaxis.set_major_locator(ticker.MultipleLocator(step / 60.0))
    ax.xaxis.set_major_formatter(ticker.FuncFormatter(clock_text))
    ax.set_xlabel("время суток, ч:мин")
    ax.grid(True, color="#d8d8d8", linewidth=0.6)


def legend_outside(ax):
    """The legend to the right of the plot, where it covers no data."""
    ax.legend(loc="upper left", bbox_to_anchor=(1.03, 1.0), borderaxespad=0.0, fontsize=9,
              frameon=False)


def block_seconds(block, extra=()):
    return [r["second"] for r in block.get("records", [])] + list(extra)


def unit_of(block, index, default):
    units = block.get("units")
    if isinstance(units, list) and index < len(units) and units[index]:
        return units[index]
    return default


def second_of(timestamp):
    """The second of the day of a report row's timestamp "2012-03-07T23:39:06", None for none."""
    if not timestamp:
        return None
    clock = datetime.datetime.fromisoformat(timestamp).time()
    return clock.hour * 3600 + clock.minute * 60 + clock.second


def stratification_facts(block, row):
    """What the summary and the chart say of a stratification task: the day maximum with its
    sign and second (the report's, else the largest stored value by magnitude), the limit, the
    percentage of the limit and the day's first registered exceedance."""
    limit = abs(block["limit"]) if block.get("limit") is not None else None
    residuals = [r for r in block.get("residuals", [])
                 if r.get("value1") is not None and 0 <= r["second"] < DAY_SECONDS]
    maximum, second = None, None
    if row:
        maximum, second = row["number"], second_of(row["timestamp"])
    else:
        for record in block.get("records", []):
            value = record["values"][0] if record["values"] else None
            if value is not None and not math.isnan(value) and \
                    (maximum is None or abs(value) > abs(maximum)):
                maximum, second = value, record["second"]
    return {"limit": limit, "maximum": maximum, "second": second, "percent": block.get("percent"),
            "residuals": residuals, "level": level_of(block)}


def pulsation_facts(block, row):
    """What the summary and the chart say of a pulsation task: the cycle marks stored for the
    day (each a registered half-cycle), the full cycles since the engine started (the report's
    count, else half the day's marks), the permitted number and the percentage used."""
    points = block.get("points", [])
    permitted = block.get("permitted")
    cycles = int(row["number"]) if row else len(points) // 2
    return {"points": points, "marks": len(points), "cycles": cycles, "from_report": bool(row),
            "permitted": permitted, "percent": block.get("percent"),
            "last": row["time"] if row else None, "level": level_of(block)}


# The reader's levels (its one severity rule: past the limit or permitted number, or an
# exceedance registered today; from 80 % of it) by the names of the page's colours.
PAGE_LEVELS = {"alarm": "over", "warning": "warn", "ok": "ok"}


def level_of(block):
    """"over", "warn" or "ok": the level the reader gives the task, "ok" without one."""
    return PAGE_LEVELS.get(block.get("level"), "ok")


LEVEL_COLOURS = {"over": "#b71c1c", "warn": "#e65100", "ok": "black"}


def draw_stratification(pyplot, block, title, facts, path):
    return save(pyplot, plot_stratification(pyplot, block, title, facts), path)


def plot_stratification(pyplot, block, title, facts):
    """The figure of a stratification task."""
    limit, residuals = facts["limit"], facts["residuals"]
    _, values = series(block, 0)
    unit = unit_of(block, 0, "°C")
    marks = [r["second"] for r in residuals]
    if facts["second"] is not None:
        marks.append(facts["second"])
    window = time_window(block_seconds(block, marks))

    fig, ax = pyplot.subplots(figsize=(10, 4.6), dpi=100)
    draw_samples(ax, block, 0, color="#1f5fa8", linewidth=1.4,
                 label="стратификация ΔT, %s" % unit)
    if limit is not None:
        ax.axhline(limit, color="#c62828", linestyle="--", linewidth=1.2,
                   label="допустимое значение ±%s %s" % (number_text(limit), unit))
        ax.axhline(-limit, color="#c62828", linestyle="--", linewidth=1.2)
    ax.axhline(0, color="#888888", linewidth=0.6)
    if facts["maximum"] is not None and facts["second"] is not None:
        x, y = facts["second"] / 3600.0, facts["maximum"]
        ax.plot([x], [y], linestyle="none", marker="^" if y >= 0 else "v", markersize=11,
                color="#ef6c00", markeredgecolor="black", zorder=6,
                label="максимум за сутки %s %s, %s" % (number_text(y), unit,
                                                        time_text(facts["second"])))
    for n, residual in enumerate(residuals):
        x, y = residual["second"] / 3600.0, residual["value1"]
        ax.plot([x], [y], linestyle="none", marker="X", markersize=12, color="#8e0000",
                markeredgecolor="white", zorder=7,
                label="превышение зарегистрировано %s, %s %s" % (
                    time_text(residual["second"]), number_text(y), unit) if n == 0 else None)
    finite = [abs(v) for v in values if not math.isnan(v)]
    finite += [abs(r["value1"]) for r in residuals]
    if facts["maximum"] is not None:
        finite.append(abs(facts["maximum"]))
    span = max([limit or 0.0] + finite) * 1.2 or 1.0
    ax.set_ylim(-span, span)
    prepare_axes(ax, window)
    ax.set_ylabel("ΔT, %s" % unit)
    subtitle = "Стратификация, задача %d" % block["task"]
    if facts["maximum"] is not None:
        subtitle += " · максимум за сутки %s %s" % (number_text(facts["maximum"]), unit)
        if facts["percent"] is not None:
            subtitle += " (%s допустимого)" % percent_text(facts["percent"])
    ax.set_title("%s\n%s" % (title, subtitle), fontsize=11, loc="left",
                 color=LEVEL_COLOURS[facts["level"]])
    note_drawing(ax)
    legend_outside(ax)
    return fig


# Marks of the registered points by kind, with what a kind means: a cycle is opened by the
# turning point that starts it (kind 0, its time and value) and closed at the sample at which the
# next turning point was confirmed (kind 1: that sample's time and value, not the turning
# point's, which the day file does not hold). The smaller marks lie on top, so that marks a
# few seconds apart stay visible.
POINT_STYLES = {
    1: {"marker": "D", "color": "#d84315", "markersize": 9, "zorder": 5},
    0: {"marker": "o", "color": "#2e7d32", "markersize": 6, "zorder": 6},
    -1: {"marker": "s", "color": "#616161", "markersize": 5, "zorder": 7},
}
POINT_MEANINGS = {
    0: "точка поворота (пик или впадина),\nоткрывает цикл",
    1: ("запись, на которой подтверждена\nследующая точка поворота (не сама\n"
        "точка поворота), закрывает цикл"),
    -1: "точка без регистрации",
}

# The counted value of a pulsation task: a thermal stress given as the temperature difference
# that would cause it. Its swings count; its level carries weighted temperatures (near -1000 K on
# a feedwater nozzle at 200 °C) and is no temperature.
PULSATION_AXIS = "термонапряжение (эквивалентная ΔT)"
PULSATION_LINE = ("термонапряжение в эквиваленте разности\n"
                  "температур%s: уровень — не температура,\nсчитаются размахи")


def with_unit(text, unit):
    return text + (", " + unit if unit else "")


def draw_threshold(ax, threshold, unit):
    """A bar as tall as the swing threshold just right of the plot, clear of the data: a swing
    between a peak and a trough counts once it is at least this tall."""
    if threshold is None or threshold <= 0:
        return
    low, high = ax.get_ylim()
    if threshold > high - low:
        ax.set_ylim(low, low + threshold * 1.1)
        low, high = ax.get_ylim()
    middle = (low + high) / 2.0
    beside = ax.get_yaxis_transform()  # x in the axes' width, y in the data's units
    ax.annotate("", xy=(1.012, middle + threshold / 2.0), xytext=(1.012, middle - threshold / 2.0),
                xycoords=beside, textcoords=beside, annotation_clip=False,
                arrowprops={"arrowstyle": "|-|", "color": "#6a1b9a", "linewidth": 1.4})
    ax.plot([], [], color="#6a1b9a", linewidth=1.4,
            label="порог размаха %s %s (высота отрезка у правого края)"
            % (number_text(threshold), unit))


def draw_pulsation(pyplot, block, title, facts, path):
    return save(pyplot, plot_pulsation(pyplot, block, title, facts), path)


def plot_pulsation(pyplot, block, title, facts):
    """The figure of a pulsation task: the counted value above, the nozzle temperature below."""
    points = facts["points"]
    shown = [p for p in points if 0 <= p["second"] < DAY_SECONDS and p.get("value1") is not None]
    earlier = len([p for p in points if p["second"] < 0])
    permitted, cycles = facts["permitted"], facts["cycles"]
    stress_unit = unit_of(block, 1, "")
    temperature_unit = unit_of(block, 0, "°C")
    window = time_window(block_seconds(block, [p["second"] for p in shown]))
    if facts["from_report"]:
        cycles_text = "полных циклов с запуска расчета %d" % cycles
    else:
        cycles_text = "полных циклов по точкам суток: %d" % cycles
    if permitted is None:
        cycles_text += " (допустимое число неизвестно)"
    else:
        cycles_text += " из %d допустимых (%s)" % (permitted, percent_text(facts["percent"]))
        if cycles > permitted:
            cycles_text += " — превышено"
    if not facts["from_report"]:
        cycles_text += " (строка задачи в отчете не найдена)"

    fig, (ax, below) = pyplot.subplots(2, 1, sharex=True, figsize=(10, 6.0), dpi=100,
                                       gridspec_kw={"height_ratios": [3, 1]})
    draw_samples(ax, block, 1, color="#1f5fa8", linewidth=1.4,
                 label=PULSATION_LINE % (", " + stress_unit if stress_unit else ""))
    for kind in sorted({p["kind"] for p in shown}, reverse=True):
        chosen = [p for p in shown if p["kind"] == kind]
        style = POINT_STYLES.get(kind, {"marker": "P", "color": "#6a1b9a", "markersize": 8,
                                        "zorder": 5})
        ax.plot([p["second"] / 3600.0 for p in chosen], [p["value1"] for p in chosen],
                linestyle="none", markeredgecolor="white",
                label="вид %d (%d): %s" % (kind, len(chosen), POINT_MEANINGS.get(kind, "точка")),
                **style)
    if earlier:
        ax.plot([], [], linestyle="none",
                label="точек с поворотом в прошлых сутках (не показаны): %d" % earlier)
    ax.grid(True, color="#d8d8d8", linewidth=0.6)
    ax.set_ylabel(with_unit(PULSATION_AXIS, stress_unit))
    draw_threshold(ax, block.get("swing_threshold"), stress_unit)
    ax.set_title("%s\nТермопульсации, задача %d · %s" % (title, block["task"], cycles_text),
                 fontsize=11, loc="left", color=LEVEL_COLOURS[facts["level"]])
    note_drawing(ax)
    legend_outside(ax)
    draw_samples(below, block, 0, color="#757575", linewidth=1.1,
                 label="температура патрубка, %s" % temperature_unit)
    below.set_ylabel("t, %s" % temperature_unit)
    prepare_axes(below, window)
    legend_outside(below)
    return fig


# The index page --------------------------------------------------------------------------------

STYLE = """
body { font-family: "DejaVu Sans", sans-serif; margin: 0.8em 1.5em; color: #212121; }
h1 { font-size: 1.3em; margin: 0 0 0.1em 0; }
h2 { font-size: 1.15em; margin: 1.2em 0 0.5em 0; }
p { margin: 0.3em 0; }
p.files { font-size: 0.85em; margin-bottom: 0.8em; }
.summary { display: flex; flex-wrap: wrap; gap: 0.8em; align-items: flex-start; }
table { border-collapse: collapse; font-size: 11px; line-height: 1.25; }
caption { text-align: left; font-weight: bold; padding-bottom: 0.2em; font-size: 12px; }
th, td { border-bottom: 1px solid #e0e0e0; padding: 0 5px; text-align: left; }
th { background: #f0f0f0; font-weight: normal; vertical-align: bottom; }
th.number { text-align: right; max-width: 5em; }
td.title { white-space: nowrap; }
td.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
tr.over td { color: #b71c1c; font-weight: bold; }
tr.warn td { color: #e65100; font-weight: bold; }
tr.incomplete { background: #eeeeee; }
tr.over { background: #ffebee; }
tr.warn { background: #fff3e0; }
span.incomplete { color: #555; font-weight: normal; font-size: 0.9em; }
td a { color: inherit; }
pre { font-family: "DejaVu Sans Mono", monospace; font-size: 12px; background: #f5f5f5;
      border: 1px solid #ddd; padding: 0.8em; overflow-x: auto; white-space: pre; }
.charts { display: grid; grid-template-columns: repeat(auto-fill, minmax(620px, 1fr));
          gap: 1.2em; }
.charts.compact { grid-template-columns: repeat(auto-fill, minmax(300px, 1fr)); gap: 0.6em; }
figure { margin: 0; border: 1px solid #ddd; padding: 0.5em; background: #fff; }
figure img { width: 100%; height: auto; display: block; }
figcaption { font-size: 0.9em; margin-top: 0.4em; }
.compact figcaption { font-size: 0.8em; }
.damage { color: #b71c1c; font-weight: bold; }
.over { color: #b71c1c; font-weight: bold; }
.note { font-size: 0.85em; color: #555; }
"""

# Added to the style of a running day's page only.
RUNNING_STYLE = """h1 #so-far { color: #e65100; }
p.running { background: #fff3e0; border-left: 4px solid #e65100; padding: 0.3em 0.6em;
            font-size: 0.9em; }
"""


def figure_html(chart):
    attributes = " ".join('data-%s="%s"' % (name, html.escape(str(value)))
                          for name, value in chart["data"].items() if value is not None)
    return ('<figure id="%s" %s>\n<a href="%s"><img src="%s" alt="%s" width="%d" height="%d">'
            "</a>\n<figcaption>%s</figcaption>\n</figure>"
            % (html.escape(chart["id"]), attributes, html.escape(chart["file"]),
               html.escape(chart["file"]), html.escape(chart["title"]), chart["size"][0],
               chart["size"][1], chart["caption"]))


LEVEL_RANK = {"over": 0, "warn": 1, "ok": 2}


def by_severity(chart):
    """Past the limit first, then from 80 %, then the rest; within each the higher percentage
    first."""
    facts = chart["facts"]
    percent = facts["percent"] if facts["percent"] is not None else -1.0
    return (LEVEL_RANK[facts["level"]], -percent, chart["data"]["task"])


def cell(text, number=False):
    return '<td class="%s">%s</td>' % ("number" if number else "title", text)


def summary_row(chart, cells):
    """A task's row, coloured by its level; a task with gaps over 1 % of its span is marked
    incomplete (grey where it is not red or amber, never as a plain row)."""
    facts = chart["facts"]
    coverage = chart.get("coverage")
    incomplete = coverage is not None and not coverage["complete"]
    if incomplete:
        cells = [cells[0].replace("</td>", ' <span class="incomplete">неполные данные: пропуски '
                                  '%s</span></td>' % percent_text(100 * coverage["gap_share"]),
                                  1)] + cells[1:]
    return ('<tr id="row-%s" class="%s" data-tag="%s" data-level="%s" data-percent="%s" '
            'data-complete="%s">%s</tr>\n'
            % (chart["id"], facts["level"] + (" incomplete" if incomplete else ""),
               html.escape(chart["tag"] or ""), facts["level"],
               "" if facts["percent"] is None else "%.6g" % facts["percent"],
               "false" if incomplete else "true", "".join(cells)))


def task_link(chart):
    return '<a href="#%s">%s</a>' % (html.escape(chart["id"]), html.escape(chart["title"]))


def sections_table(charts):
    rows = []
    for chart in sorted(charts, key=by_severity):
        facts = chart["facts"]
        when = time_text(facts["second"]) if facts["second"] is not None else "—"
        if facts["residuals"]:
            first = facts["residuals"][0]
            exceedance = "%s, %s" % (time_text(first["second"]), number_text(first["value1"]))
        else:
            exceedance = "нет"
        rows.append(summary_row(chart, [
            cell(task_link(chart)), cell(number_text(facts["maximum"]), True), cell(when, True),
            cell(number_text(facts["limit"]), True), cell(percent_text(facts["percent"]), True),
            cell(exceedance, True)]))
    return ('<table id="sections">\n<caption>Стратификация: участков %d</caption>\n'
            "<tr><th>участок</th><th class=\"number\">макс. за сутки, °C</th>"
            "<th class=\"number\">время</th><th class=\"number\">допуск, ±°C</th>"
            "<th class=\"number\">%% до&shy;пуска</th>"
            "<th class=\"number\">превы&shy;шение: время, °C</th>"
            "</tr>\n%s</table>\n" % (len(charts), "".join(rows)))


def nozzles_table(charts):
    rows = []
    for chart in sorted(charts, key=by_severity):
        facts = chart["facts"]
        permitted = "—" if facts["permitted"] is None else "%d" % facts["permitted"]
        cycles = ("" if facts["from_report"] else "≈") + "%d" % facts["cycles"]
        rows.append(summary_row(chart, [
            cell(task_link(chart)), cell("%d" % facts["marks"], True), cell(cycles, True),
            cell(permitted, True), cell(percent_text(facts["percent"]), True)]))
    return ('<table id="nozzles">\n<caption>Термопульсации: патрубков %d</caption>\n'
            "<tr><th>патрубок</th><th class=\"number\">полу&shy;циклов за сутки</th>"
            "<th class=\"number\">полных циклов*</th>"
            "<th class=\"number\">допус&shy;тимо</th>"
            "<th class=\"number\">%% допус&shy;тимого</th>"
            "</tr>\n%s</table>\n" % (len(charts), "".join(rows)))


def summary_html(charts, warning_percent):
    sections = [c for c in charts if c["data"]["kind"] == KIND_STRATIFICATION]
    nozzles = [c for c in charts if c["data"]["kind"] == KIND_PULSATION]
    if not sections and not nozzles:
        return ""
    parts = ['<section id="summary">\n<div class="summary">\n']
    if sections:
        parts.append(sections_table(sections))
    if nozzles:
        parts.append(nozzles_table(nozzles))
    parts.append('</div>\n<p class="note">Красным — превышено допустимое значение или '
                 "допустимое число циклов, оранжевым — от %d %% допустимого. Максимум за сутки "
                 "и полные циклы — по отчету за сутки; * полные циклы считаются с запуска "
                 "расчета (без строки задачи в отчете — половина полуциклов суток, со знаком "
                 "≈); полуциклы за сутки — зарегистрированные точки в файле данных.</p>\n"
                 "</section>\n" % warning_percent)
    return "".join(parts)


def has_event(chart):
    facts = chart.get("facts")
    if facts is None:
        return False
    if chart["data"]["kind"] == KIND_STRATIFICATION:
        return bool(facts["residuals"]) or facts["level"] != "ok"
    return facts["marks"] > 0 or facts["level"] != "ok"


def chart_section(section_id, heading, charts, compact):
    if not charts:
        return ""
    return ('<section id="%s">\n<h2>%s</h2>\n<div class="charts%s">\n%s\n</div>\n</section>\n'
            % (section_id, heading, " compact" if compact else "",
               "\n".join(figure_html(c) for c in charts)))


def running_head(date, as_of):
    """The title, heading and first lines of a running day's page: it shows the day so far, up to
    the last sample of its day-data file, and says so."""
    so_far = so_far_text(as_of)
    heading = ('<h1>%s <span id="so-far"%s>%s</span></h1>\n'
               % (html.escape("Сутки %s — текущие," % date),
                  "" if as_of is None else ' data-second="%d"' % as_of, html.escape(so_far)))
    if as_of is None:
        reach = "в файле данных еще нет записей"
    else:
        reach = ("данные — по последнюю запись в файле данных, %s; максимумы, отклонения и "
                 "циклы — на это время" % time_text(as_of))
    note = ('<p id="running" class="running">Сутки еще не закончились: страница построена по '
            "файлам текущих суток, которые расчет обновляет, пока сутки идут; %s. Файлы "
            "законченных суток записываются в конце суток; их страница строится в другую "
            "папку.</p>\n" % reach)
    return "Сутки %s, %s — графики" % (date, so_far), heading + note


def zone_html(day):
    """The zone the day's times are in, or that it is not known."""
    zone = dayfile.zone_text(day)
    if zone:
        return '<p class="zone" id="zone">Время суток: %s.</p>\n' % html.escape(zone)
    return ('<p class="zone" id="zone">Зона времени этих суток не записана (файлы записаны до '
            "того, как движок стал ее записывать): время — местное время движка; зону можно "
            "указать: --tz.</p>\n")


def key_of(block):
    return block["kind"], block["task"]


def read_coverage(reader, dat):
    """{(kind, task): coverage} of the day's tasks, as the reader's summary gives it: the span of
    the samples, the gaps (records missing by the thinning rules, and NaN), the long ones listed,
    and whether the task is complete."""
    try:
        summary, _ = dayfile.read_day(dat, reader, summary=True)
    except dayfile.ReaderError as error:
        raise Failure(str(error))
    return {key_of(block): block.get("coverage") for block in summary.get("blocks", [])}


def coverage_html(charts, coverage):
    """The span of the day's samples and every gap of 5 minutes or more, with the tasks it
    touches."""
    known = [c for c in coverage.values() if c]
    if not known:
        return ""
    first = min(c["first_second"] for c in known)
    last = max(c["last_second"] for c in known)
    tags = {(c["data"]["kind"], c["data"]["task"]): c["tag"] or c["title"] for c in charts}
    gaps = {}
    for key, c in sorted(coverage.items()):
        for gap in (c or {}).get("gaps", []):
            gaps.setdefault((gap["from"], gap["to"]), []).append(tags.get(key, "задача %d" % key[1]))
    text = "Данные суток: с %s по %s. " % (time_text(first), time_text(last))
    if gaps:
        text += "Пропуски данных от 5 мин: " + "; ".join(
            "%s–%s (%s)" % (time_text(start), time_text(end), ", ".join(names))
            for (start, end), names in sorted(gaps.items())) + "."
    else:
        text += "Пропусков данных от 5 мин нет."
    return '<p class="coverage" id="coverage">%s</p>\n' % html.escape(text)


def write_index(folder, day, dat, report, report_text, charts, empty, damage, running=False,
                as_of=None, coverage=None):
    date = day.get("date") or os.path.basename(dat)
    if running:
        title, head = running_head(date, as_of)
        style = STYLE + RUNNING_STYLE
    else:
        title, head = "Сутки %s — графики" % date, "<h1>%s</h1>\n" % html.escape("Сутки %s" % date)
        style = STYLE
    parts = ['<!DOCTYPE html>\n<html lang="ru">\n<head>\n<meta charset="utf-8">\n'
             "<title>%s</title>\n<style>%s</style>\n</head>\n<body>\n"
             % (html.escape(title), style), head]
    files = ['файл данных <a href="%s">%s</a>' % (link(dat, folder),
                                                  html.escape(os.path.basename(dat)))]
    if report_text is not None:
        files.append('отчет <a href="%s">%s</a> (<a href="#report">текст ниже</a>)'
                     % (link(report, folder), html.escape(os.path.basename(report))))
    parts.append('<p class="files">Файлы %s: %s.</p>\n'
                 % ("текущих суток" if running else "суток", ", ".join(files)))
    parts.append(zone_html(day))
    parts.append(coverage_html(charts, coverage or {}))
    if damage:
        parts.append('<p class="damage" id="damage">Файл данных поврежден, показаны блоки до '
                     "места повреждения: %s</p>\n" % html.escape(damage))
    parts.append(summary_html(charts, day["warning_percent"]))
    known = [c for c in charts if c.get("facts") is not None]
    events = sorted((c for c in known if has_event(c)),
                    key=lambda c: (LEVEL_RANK[c["facts"]["level"]], c["data"]["kind"],
                                   c["data"]["task"]))
    quiet = [c for c in known if not has_event(c)]
    parts.append(chart_section("events", "Задачи с событиями за сутки", events, False))
    parts.append(chart_section("quiet", "Задачи без событий", quiet, True))
    parts.append(chart_section("other", "Другие задачи",
                               [c for c in charts if c.get("facts") is None], False))
    if empty:
        parts.append('<p id="empty">Задачи без записей за сутки: %s.</p>\n'
                     % html.escape("; ".join(empty)))
    if not charts:
        parts.append("<p>В файле данных нет задач с записями.</p>\n")
    parts.append('<section id="report">\n<h2>%s</h2>\n'
                 % ("Отчет за текущие сутки" if running else "Отчет за сутки"))
    if report_text is None:
        parts.append("<p>Отчета за эти сутки нет.</p>\n")
    else:
        parts.append("<pre>%s</pre>\n" % html.escape(report_text))
    parts.append("</section>\n</body>\n</html>\n")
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
    fig, ax = pyplot.subplots(figsize=(10, 4.6), dpi=100)
    for index in range(block.get("value_count", 0)):
        draw_samples(ax, block, index, linewidth=1.2, label="значение %d" % (index + 1))
    prepare_axes(ax, time_window(block_seconds(block)))
    ax.set_ylabel("значение")
    ax.set_title("%s\nВид задачи %d, задача %d" % (title, block["kind"], block["task"]),
                 fontsize=11, loc="left")
    if block.get("value_count", 0):
        note_drawing(ax)
        legend_outside(ax)
    return save(pyplot, fig, path)


def pulsation_chart(pyplot, block, title, row, path):
    facts = pulsation_facts(block, row)
    size = draw_pulsation(pyplot, block, title, facts, path)
    data = {"full-cycles": facts["cycles"], "permitted": facts["permitted"],
            "points": facts["marks"], "level": facts["level"],
            "swing-threshold": block.get("swing_threshold")}
    caption = "полных циклов с запуска расчета: <span%s>%d</span>" % (
        ' class="over"' if facts["level"] == "over" else "", facts["cycles"])
    if facts["permitted"] is not None:
        caption += " из %d допустимых (%s)" % (facts["permitted"],
                                               percent_text(facts["percent"]))
    if facts["last"]:
        caption += "; последняя регистрация %s" % html.escape(facts["last"])
    caption += "; зарегистрированных точек за сутки: %d" % facts["marks"]
    caption += "<br>" + html.escape(stress_caption(block))
    return facts, size, data, caption


def stress_caption(block):
    """What the pulsation chart's upper value is, in words for the page."""
    unit = unit_of(block, 1, "")
    text = ("график — термонапряжение в эквиваленте разности температур"
            + (", " + unit if unit else "") + ": уровень — не температура, считаются размахи")
    if block.get("swing_threshold") is not None:
        text += " от %s%s" % (number_text(block["swing_threshold"]), " " + unit if unit else "")
    return text


def stratification_chart(pyplot, block, title, row, path):
    facts = stratification_facts(block, row)
    size = draw_stratification(pyplot, block, title, facts, path)
    data = {"level": facts["level"]}
    if facts["limit"] is not None:
        data["limit"] = number_text(facts["limit"])
        caption = "допустимое значение ±%s °C" % number_text(facts["limit"])
    else:
        caption = "допустимое значение неизвестно"
    if facts["maximum"] is not None:
        caption += "; максимум за сутки %s °C" % number_text(facts["maximum"])
        if facts["percent"] is not None:
            caption += " (%s допустимого)" % percent_text(facts["percent"])
    if facts["residuals"]:
        first = facts["residuals"][0]
        data["residual-second"] = first["second"]
        data["residual-value"] = repr(first["value1"])
        caption += ("; <span class=\"over\">зарегистрированное отклонение %s, %s °C"
                    "</span>" % (time_text(first["second"]), number_text(first["value1"])))
    else:
        caption += "; отклонений не зарегистрировано"
    return facts, size, data, caption


def make_charts(args):
    pyplot = load_matplotlib()
    dayfile.set_zone_override(args.tz)
    reader = args.reader or dayfile.default_reader()
    dat = locate_day_file(args.place, reader)
    day, damage = read_day(reader, dat)
    coverage = read_coverage(reader, dat)
    files = day["files"]  # the running day's or not, its report and its page, by the reader
    report, running = files["report"], files["running"]
    as_of = dayfile.last_second(day) if running else None
    report_text = None
    if report and os.path.isfile(report):
        with open(report, encoding="utf-8", errors="replace") as text:
            report_text = text.read()

    folder = os.path.abspath(args.out or files["page"])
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
        row = block.get("report")  # the task's row of the day report, as the reader found it
        # A running day's chart says how far the day reaches, also when it is seen alone.
        drawn = "%s — %s" % (title, so_far_text(as_of)) if running else title
        if block["kind"] == KIND_PULSATION:
            facts, size, data, caption = pulsation_chart(pyplot, block, drawn, row, path)
        elif block["kind"] == KIND_STRATIFICATION:
            facts, size, data, caption = stratification_chart(pyplot, block, drawn, row, path)
        else:
            facts, size, data = None, draw_other(pyplot, block, drawn, path), {}
            caption = "вид задачи %d" % block["kind"]
        data = dict({"kind": block["kind"], "task": block["task"]}, **data)
        charts.append({"id": name, "file": name + ".png", "title": title, "data": data,
                       "tag": block.get("tag"), "coverage": coverage.get(key_of(block)),
                       "size": size, "facts": facts,
                       "caption": "<b>%s</b><br>%s" % (html.escape(title), caption)})

    index = write_index(folder, day, dat, report, report_text, charts, empty, damage, running,
                        as_of, coverage)
    what = day.get("date") or "the day"
    if running:
        what += (" (the day so far, to %s)" % time_text(as_of) if as_of is not None
                 else " (the day so far, no record yet)")
    print("%s: %d chart%s of %s in %s" % (PROGRAM, len(charts), "" if len(charts) == 1 else "s",
                                          what, folder))
    if damage:
        print("%s: the day file is damaged, charts of the blocks before the fault only: %s"
              % (PROGRAM, damage), file=sys.stderr)
    print("%s: index page: %s" % (PROGRAM, index))
    return 2 if damage else 0


def main(argv):
    return page_support.run(PROGRAM, make_charts, parse_arguments(argv))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
