#!/usr/bin/python3
"""Fatigue usage across days: reads every day of an output folder and writes an overview page,
trend charts and CSV tables of the nozzles' cycles and the sections' day maxima.

    scripts/fatigue_overview.py [--out DIR] [--reader PROGRAM] [--baseline FILE] [--tz ZONE]
                                OUTPUT_FOLDER

OUTPUT_FOLDER is a folder the engine writes into. Its days and their files are those the
day-file reader lists (dayfile_reader --list: the day-data files "*_YYYY_MM_DD_TolmoT.dat" of
its month folders, brk1_YYYY_MM/, and of the folder itself; numbered kept copies such as
".dat.1" are not day files). When the folder itself holds a day file of the same name as one in
its month folder, the month folder's is used and standard error names both. Each day is decoded
with dayfile_reader --summary (default: build/bin/dayfile_reader of this project when it is
built, else the installed one, else tolmo-dayfile-reader or dayfile_reader on PATH), several at
a time; the rows of the day report beside it ("..._TolmoT.tol"), as the reader reads them, give
each section's day maximum with its time, and the reader's severity rule (--levels) gives each
task's level from the totals. The page says the zone the days' times are in (the reader's, from the
zone file beside each day file; --tz names it for files written before).

Nozzles (pulsation tasks): the half-cycles of a day are the cycle marks in its day file (every
registered half-cycle sends one mark, and a day file holds the marks sent on that day, those
of turning points before midnight included); the running total of full cycles on a day is half
the marks of all days up to it, rounded down, and a day's full cycles are what it adds to that
total. In a replay without restarts the total equals the report's "full cycles since the
engine started" on every day; a restart, which starts the report's count again from 0, does
not reset it.

Baseline (--baseline FILE): the full cycles a nozzle went through before monitoring began, which
its permitted number counts as well. FILE is UTF-8 CSV, the header "tag,full_cycles,as_of,note"
and a row per nozzle: its tag, the full cycles up to and including the as-of date (a whole
number, 0 or more), that date (YYYY-MM-DD) and a note (free text, may be empty). A nozzle
stands once; one the file does not name has no baseline. The baseline covers every day up to
its date, monitored days included: their full cycles are not added again, so the total is the
baseline plus the monitored full cycles of the days after its date, the same whichever of those
earlier days the folder holds. The total gives the percentage of the permitted number and the
severity; the summary, nozzles.csv (baseline_full_cycles, baseline_as_of, counted_full_cycles
before total_full_cycles) and the trend charts show baseline, counted and total, and the page
names the file, its dates and notes. A file that cannot be used ends the command before
anything is read or written: "FILE line N: what is wrong", status 1. Without --baseline the
page and the tables are as they were before the option existed.

Sections (stratification tasks): the day maximum with its sign and time from the task's line
of the day report, else from the stored samples (thinned, so they may miss the peak by up to
the dead band of 1 °C); the exceedance of a day is the registered first exceedance in the day
file.

The running day, whose day so far the engine keeps beside the day's files as
"..._TolmoT.running.dat" and ".running.tol" while it runs, is never counted in the totals, the
trend charts or the tables. The latest one, when no complete file of its date exists and it
comes after every complete day, is shown apart as today: "сегодня, по состоянию на HH:MM:SS"
(the last sample of its day-data file), its half-cycles and the full cycles it would add so
far, its registered exceedances, and a link to its page. Other running days' files (left by an
engine that ended inside its day) are named and left out; one beside its complete day is passed
over.

Writes into DIR (default OUTPUT_FOLDER/overview/): index.html (static, relative links; a
summary of all nozzles and sections sorted by severity first, red above the permitted number
or limit, amber from 80 %; then a trend chart per nozzle and per section; then the days with
links to their chart pages or reports), nozzle_NN.png, section_NN.png, nozzles.csv and
sections.csv (one row per task and day). Earlier files of these names there are replaced.

Exit status: 0 done; 1 wrong arguments, no day file, a baseline file that cannot be used, or
the reader failed; 2 a day file is
damaged: the blocks before the fault are used and the page says which files break where.
"""

import concurrent.futures
import csv
import datetime
import html
import io
import math
import multiprocessing
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import dayfile  # noqa: E402  (the day reader beside this script)
from page_support import (ArgumentParser, Failure, link,  # noqa: E402
                          load_matplotlib, number_text, percent_text, so_far_text)
import page_support  # noqa: E402

PROGRAM = "fatigue_overview"
NOZZLE_COLUMNS = ["date", "task", "tag", "title", "calculated", "half_cycles", "full_cycles",
                  "total_full_cycles", "permitted", "used_percent", "report_full_cycles"]
# With a baseline: the baseline, its date and the monitored full cycles counted after it
# stand before the total, which is their sum.
BASELINE_COLUMNS = (NOZZLE_COLUMNS[:7] + ["baseline_full_cycles", "baseline_as_of",
                                          "counted_full_cycles"] + NOZZLE_COLUMNS[7:])
SECTION_COLUMNS = ["date", "task", "tag", "title", "max_delta_t_C", "max_timestamp",
                   "max_from", "limit_C", "limit_percent", "exceedance", "exceedance_timestamp",
                   "exceedance_delta_t_C"]


def parse_arguments(argv):
    parser = ArgumentParser(
        PROGRAM, prog="fatigue_overview.py",
        description="Fatigue usage across the days of an output folder: an overview page, "
        "trend charts and CSV.",
        usage="%(prog)s [--out DIR] [--reader PROGRAM] [--baseline FILE] [--tz ZONE] "
              "OUTPUT_FOLDER")
    parser.add_argument("--out", metavar="DIR", help="folder for the page, charts and CSV "
                        "(default: OUTPUT_FOLDER/overview)")
    parser.add_argument("--baseline", metavar="FILE",
                        help="CSV of the nozzles' full cycles before monitoring began: "
                        "tag,full_cycles,as_of,note")
    parser.add_argument("--tz", metavar="ZONE", help="the zone of the days' times, for day files "
                        "written before the engine wrote its zone: an offset (+03:00) or a "
                        "zone name (Europe/Moscow)")
    parser.add_argument("--reader", default=None, metavar="PROGRAM",
                        help="the day-file reader (default: %s)" % dayfile.READER_LOOKUP)
    parser.add_argument("--version", action="version",
                        version="%(prog)s " + dayfile.system_version())
    parser.add_argument("folder", metavar="OUTPUT_FOLDER")
    return parser.parse_args(argv)


# Finding the days ------------------------------------------------------------------------------

def day_files(listing):
    """From the reader's listing of the output folder (dayfile.list_folder): {date: its day's
    files} of the complete days, for a date given twice (date, the path used, the path left out:
    a day file in the folder itself beside the same name in its month folder) and {date: [the
    running day's data file]}."""
    chosen, twice, running = {}, [], {}
    for day in listing["days"]:
        if day["data"]:
            chosen[day["date"]] = day
            name = os.path.basename(day["data"])
            twice.extend((day["date"], day["data"], copy) for copy in day["copies"]
                         if os.path.basename(copy) == name)
        if day["running_data"]:
            running[day["date"]] = [day["running_data"]]
    return chosen, twice, running


def running_day(files, running):
    """The day that runs now, (date, path) or None, and the running day's files left over,
    (date, path) each. It is the latest date with a running day's file and no complete file,
    when it comes after every complete day; a running day's file beside its complete day (left
    when the engine ended between writing the one and removing the other) is no day at all and
    is passed over, any other is left over from an engine that ended inside its day."""
    candidates = [(date, path) for date, paths in running.items() if date not in files
                  for path in paths]
    today = None
    if candidates:
        date = max(date for date, _ in candidates)
        if not files or date > max(files):
            today = next((d, path) for d, path in candidates if d == date)
    return today, [candidate for candidate in candidates if candidate != today]


# Reading one day -------------------------------------------------------------------------------

def strongest(extremes):
    """(value, second) of the largest magnitude among a value's minimum and maximum."""
    if not extremes or extremes.get("min") is None:
        return None
    low = (extremes["min"], extremes["min_second"])
    high = (extremes["max"], extremes["max_second"])
    return low if abs(low[0]) > abs(high[0]) else high


def read_one(path, reader):
    """What the overview takes from one day: per block the cycle marks or the exceedance and
    sample maximum, the report's lines, and the damage."""
    day, damage = dayfile.read_day(path, reader, summary=True)
    blocks = {}
    for block in day.get("blocks", []):
        key = (block["kind"], block["task"])
        digest = blocks.setdefault(key, {"marks": 0, "residual": None, "samples": None})
        if block["kind"] == dayfile.PULSATION:
            digest["marks"] += len([p for p in block.get("points", []) if p["kind"] in (0, 1)])
        elif block["kind"] == dayfile.STRATIFICATION:
            residuals = block.get("residuals", [])
            if residuals and digest["residual"] is None:
                digest["residual"] = (residuals[0]["second"], residuals[0]["value1"])
            peak = strongest(block["extremes"][0] if block.get("extremes") else None)
            if peak and (digest["samples"] is None or abs(peak[0]) > abs(digest["samples"][0])):
                digest["samples"] = peak
    return {"blocks": blocks, "report": day.get("report_rows"), "damage": damage,
            "zone": dayfile.zone_text(day), "coverage": day_coverage(day)}


def day_coverage(day):
    """The span of the day's samples (first, last second), its gaps of 5 minutes or more (each
    once, however many tasks it touches) and the tags of its incomplete tasks, from the reader's
    summary; None without samples."""
    known = [(block.get("tag") or "задача %d" % block["task"], block["coverage"])
             for block in day.get("blocks", []) if block.get("coverage")]
    if not known:
        return None
    gaps = {(gap["from"], gap["to"]) for _, c in known for gap in c["gaps"]}
    return {"first": min(c["first_second"] for _, c in known),
            "last": max(c["last_second"] for _, c in known), "gaps": len(gaps),
            "incomplete": [tag for tag, c in known if not c["complete"]]}


def coverage_text(coverage):
    """"00:00:00–23:59:59; пропусков от 5 мин: 2; неполные данные: TAG" for a day's row."""
    if coverage is None:
        return "записей нет"
    text = "%s–%s" % (clock_text(coverage["first"]), clock_text(coverage["last"]))
    if coverage["gaps"]:
        text += "; пропусков от 5 мин: %d" % coverage["gaps"]
    if coverage["incomplete"]:
        text += "; неполные данные: " + ", ".join(coverage["incomplete"])
    return text


def clock_text(second):
    return "%02d:%02d:%02d" % (second // 3600, second // 60 % 60, second % 60)


def read_running(path, reader):
    """What the overview takes from the running day: as from a complete day, and the second its
    samples reach, which the summary does not hold."""
    digest = read_one(path, reader)
    digest["as_of"] = dayfile.read_last_second(path, reader)
    return digest


def report_row(day, tag):
    """The task's row of the day's report, {"time", "number"} as the reader reads it; None
    without a report or without the task's row (the day is shown from its day file alone)."""
    return (day["report"] or {}).get(tag)


def read_days(files, reader):
    """{date: digest} of every day, read several at a time."""
    workers = max(2, min(8, os.cpu_count() or 2))
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        futures = {date: pool.submit(read_one, entry["data"], reader)
                   for date, entry in files.items()}
        return {date: future.result() for date, future in futures.items()}


# The baseline ----------------------------------------------------------------------------------

BASELINE_HEADER = ["tag", "full_cycles", "as_of", "note"]
WHOLE_NUMBER = re.compile(r"[0-9]+")
NEGATIVE_NUMBER = re.compile(r"-[0-9]+")
ISO_DATE = re.compile(r"[0-9]{4}-[0-9]{2}-[0-9]{2}")


class BaselineError(Failure):
    """A baseline file that cannot be used: "FILE line N: what is wrong"."""

    def __init__(self, path, line, what):
        super().__init__("%s line %d: %s" % (path, line, what))


def baseline_text(path):
    """The baseline file's text, decoded as UTF-8 (a byte order mark at its start, which
    spreadsheet programs write, is allowed); a file that is no UTF-8 names the line of the first
    bad byte."""
    try:
        with open(path, "rb") as source:
            data = source.read()
    except OSError as error:
        raise Failure("cannot read the baseline file %s: %s" % (path, error.strerror or error))
    try:
        return data.decode("utf-8-sig")
    except UnicodeDecodeError as error:
        raise BaselineError(path, data.count(b"\n", 0, error.start) + 1,
                            "not UTF-8 text (byte %d)" % error.start)


def baseline_rows(path, text):
    """(line, fields) of each record of the baseline file after its header, by the CSV rules
    (a quoted field may hold commas, quotes doubled and line breaks); the line is where the
    record starts. Empty lines are passed over; the header must be exactly the four names."""
    reader = csv.reader(io.StringIO(text, newline=""), strict=True)
    rows, ended = [], 0
    try:
        for fields in reader:
            start, ended = ended + 1, reader.line_num
            if fields:
                rows.append((start, fields))
    except csv.Error as error:
        raise BaselineError(path, ended + 1, "not CSV (%s)" % error)
    if not rows or rows[0][1] != BASELINE_HEADER:
        found = ",".join(rows[0][1]) if rows else "nothing"
        raise BaselineError(path, rows[0][0] if rows else 1, "the header must be %s, found %s"
                            % (",".join(BASELINE_HEADER), found))
    return rows[1:]


def baseline_count(path, line, text):
    """The full cycles of a baseline row: a whole number, 0 or more, digits only."""
    if WHOLE_NUMBER.fullmatch(text):
        return int(text)
    if NEGATIVE_NUMBER.fullmatch(text):
        raise BaselineError(path, line, "full_cycles %s is negative" % text)
    raise BaselineError(path, line, 'full_cycles "%s" is no whole number' % text)


def baseline_date(path, line, text):
    """The as-of date of a baseline row: an ISO date YYYY-MM-DD that exists and has begun."""
    try:
        date = datetime.date.fromisoformat(text) if ISO_DATE.fullmatch(text) else None
    except ValueError:
        date = None
    if date is None:
        raise BaselineError(path, line, 'as_of "%s" is no date YYYY-MM-DD' % text)
    if date > datetime.date.today():
        raise BaselineError(path, line, "as_of %s lies in the future" % text)
    return date


def read_baseline(path, catalogue):
    """{tag: {"full_cycles", "as_of", "note", "line"}} of the baseline file: the full cycles of a
    nozzle counted before monitoring began, up to and including its as-of date. Every tag must
    be a nozzle's (a pulsation task's) of the engine's tasks and stand once; anything wrong
    ends the command with the file, the line and what is wrong."""
    nozzles = {task["tag"]: task for task in catalogue if task["kind"] == dayfile.PULSATION}
    others = {task["tag"]: task for task in catalogue if task["kind"] != dayfile.PULSATION}
    entries = {}
    for line, fields in baseline_rows(path, baseline_text(path)):
        if len(fields) != len(BASELINE_HEADER):
            raise BaselineError(path, line, "%d fields, %d expected (%s)"
                                % (len(fields), len(BASELINE_HEADER), ",".join(BASELINE_HEADER)))
        tag, count, as_of, note = fields
        if tag in others:
            raise BaselineError(path, line, "tag %s is a section's (stratification task %d), "
                                "not a nozzle's" % (tag, others[tag]["task"]))
        if tag not in nozzles:
            raise BaselineError(path, line, "tag \"%s\" is no nozzle of the engine's tasks"
                                % tag)
        if tag in entries:
            raise BaselineError(path, line, "tag %s is given twice, first on line %d"
                                % (tag, entries[tag]["line"]))
        entries[tag] = {"full_cycles": baseline_count(path, line, count),
                        "as_of": baseline_date(path, line, as_of), "note": note, "line": line}
    return entries


def baseline_of(path, reader):
    """{"path", "entries"} of the baseline file named with --baseline, checked against the
    engine's tasks as the reader knows them; None without one."""
    if path is None:
        return None
    try:
        return {"path": path, "entries": read_baseline(path, dayfile.task_catalogue(reader))}
    except dayfile.ReaderError as error:
        raise Failure(str(error))


# The figures -----------------------------------------------------------------------------------

LEVELS = {"ok": 0, "warning": 1, "alarm": 2}  # the reader's level names, in their order


def assign_levels(nozzles, sections, reader):
    """Each nozzle's and section's level, by the reader's severity rule (dayfile.levels) applied
    to the overview's totals: a nozzle's total full cycles against its permitted number, a
    section's largest day maximum against its limit, alarm on a day with an exceedance. Gives
    what the rule shares with the pages: {"warning_percent", "no_data_text"}."""
    figures = [(usage["total"], usage["permitted"], False) for usage in nozzles]
    figures += [(usage["highest"]["max_delta_t_C"] if usage["highest"] else None,
                 usage["limit"], usage["exceedance_days"] > 0) for usage in sections]
    rules = dayfile.levels(figures, reader)
    for usage, standing in zip(nozzles + sections, rules["levels"]):
        usage["level"] = LEVELS[standing["level"]]
    return rules


def percent_of(part, whole):
    """The percentage, to two decimals; None without a whole."""
    return round(100.0 * part / whole, 2) if whole else None


def nozzle_usage(task, dates, days):
    """The task's rows per day and its totals."""
    rows, marks, total = [], 0, 0
    for date in dates:
        digest = days[date]["blocks"].get((dayfile.PULSATION, task["task"]))
        half = digest["marks"] if digest else 0
        marks += half
        day_full = marks // 2 - total
        total = marks // 2
        permitted = task.get("permitted")
        report = report_row(days[date], task["tag"])
        rows.append({"date": date.isoformat(), "task": task["task"], "tag": task["tag"],
                     "title": task["title"], "calculated": 1 if digest else 0,
                     "half_cycles": half, "full_cycles": day_full,
                     "total_full_cycles": total, "permitted": permitted,
                     "used_percent": percent_of(total, permitted),
                     "report_full_cycles": int(report["number"]) if report else None})
    permitted = task.get("permitted")
    percent = percent_of(total, permitted)
    return {"task": task, "rows": rows, "total": total, "permitted": permitted,
            "percent": percent, "level": None, "calculated": sum(row["calculated"] for row in rows)}


def with_baseline(usage, entry):
    """The nozzle's usage with its baseline (an entry of read_baseline, None for a nozzle the
    file does not name): on each day the baseline, the monitored full cycles counted after the
    as-of date (the monitored running total less that at the end of the as-of date; 0 on days up
    to it, which the baseline covers) and their sum, the total, whose percentage of the
    permitted number and severity count."""
    base = entry["full_cycles"] if entry else None
    as_of = entry["as_of"].isoformat() if entry else None
    covered = max((row["total_full_cycles"] for row in usage["rows"]
                   if as_of is not None and row["date"] <= as_of), default=0)
    permitted = usage["permitted"]
    counted = 0
    for row in usage["rows"]:
        counted = 0 if as_of is not None and row["date"] <= as_of else \
            row["total_full_cycles"] - covered
        total = (base or 0) + counted
        row.update(baseline_full_cycles=base, baseline_as_of=as_of, counted_full_cycles=counted,
                   total_full_cycles=total, used_percent=percent_of(total, permitted))
    total = (base or 0) + counted
    percent = percent_of(total, permitted)
    return dict(usage, baseline=entry, counted=counted, covered=covered, total=total,
                percent=percent, level=None)


def section_day(task, date, digest, day):
    """The section's row of one day; None when the day has nothing of it."""
    row = {"date": date.isoformat(), "task": task["task"], "tag": task["tag"],
           "title": task["title"], "max_delta_t_C": None, "max_timestamp": None,
           "max_from": None, "limit_C": task.get("limit"), "limit_percent": None,
           "exceedance": 0, "exceedance_timestamp": None, "exceedance_delta_t_C": None}
    report = report_row(day, task["tag"])
    if report:
        row.update(max_delta_t_C=report["number"], max_timestamp=report["timestamp"],
                   max_from="report")
    elif digest and digest["samples"]:
        value, second = digest["samples"]
        row.update(max_delta_t_C=value, max_timestamp=dayfile.iso_time(date, second),
                   max_from="samples")
    if digest and digest["residual"]:
        second, value = digest["residual"]
        row.update(exceedance=1, exceedance_timestamp=dayfile.iso_time(date, second),
                   exceedance_delta_t_C=value)
    if row["max_delta_t_C"] is None and not digest:
        return None
    if row["max_delta_t_C"] is not None and row["limit_C"]:
        row["limit_percent"] = percent_of(abs(row["max_delta_t_C"]), abs(row["limit_C"]))
    return row


def section_usage(task, dates, days):
    rows = [section_day(task, date, days[date]["blocks"].get(
        (dayfile.STRATIFICATION, task["task"])), days[date]) for date in dates]
    rows = [row for row in rows if row]
    measured = [row for row in rows if row["max_delta_t_C"] is not None]
    highest = max(measured, key=lambda row: abs(row["max_delta_t_C"]), default=None)
    limit = task.get("limit")
    percent = highest["limit_percent"] if highest else None
    exceedance_days = sum(row["exceedance"] for row in rows)
    return {"task": task, "rows": rows, "highest": highest, "limit": limit, "percent": percent,
            "exceedance_days": exceedance_days, "level": None}


def by_severity(entries):
    return sorted(entries, key=lambda e: (-e["level"], -(e["percent"] or 0.0), e["task"]["task"]))


# Output ----------------------------------------------------------------------------------------

def csv_cell(value):
    if value is None:
        return ""
    if isinstance(value, float):
        if math.isnan(value):
            return "nan"
        return "%d" % value if value.is_integer() else repr(value)
    return str(value)


def write_csv(path, names, rows):
    with open(path, "w", encoding="utf-8", newline="") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(names)
        for row in rows:
            writer.writerow([csv_cell(row[name]) for name in names])


LEVEL_COLOURS = {2: "#c62828", 1: "#ef8f00", 0: "#1f5fa8"}


def day_start(date):
    return datetime.datetime.combine(date, datetime.time())


def date_axis(ax, dates):
    """Days from the start of the first to the end of the last, ticks at days or months."""
    first, end = day_start(dates[0]), day_start(dates[-1]) + datetime.timedelta(days=1)
    span = (end - first).days
    from matplotlib import dates as mdates
    if span <= 45:
        locator, text = mdates.DayLocator(interval=max(1, math.ceil(span / 10))), "%d.%m"
    else:
        locator, text = mdates.MonthLocator(interval=max(1, math.ceil(span / 300))), "%m.%Y"
    ax.set_xlim(first, end)
    ax.xaxis.set_major_locator(locator)
    ax.xaxis.set_major_formatter(mdates.DateFormatter(text))
    ax.set_xlabel("сутки")
    ax.grid(True, color="#d8d8d8", linewidth=0.6)


def save(pyplot, fig, path):
    fig.subplots_adjust(left=0.09, right=0.68, top=0.83, bottom=0.17)
    fig.savefig(path, dpi=100)
    pyplot.close(fig)


def nozzle_trend_label(usage):
    """The legend of the total's line: from the first day of the overview; with a baseline, the
    baseline as the starting level and the monitored cycles after its date on top."""
    if "baseline" not in usage:
        return "полных циклов с начала обзора"
    if usage["baseline"] is None:
        return "полных циклов с начала обзора\n(базы нет)"
    return ("всего: база на %s\n+ полные циклы после нее"
            % usage["baseline"]["as_of"].isoformat())


def nozzle_total_text(usage):
    """The total in the chart's title; with a baseline, what it is made of."""
    if not usage.get("baseline"):
        return "%d" % usage["total"]
    return "%d (база %d + учтено %d)" % (usage["total"], usage["baseline"]["full_cycles"],
                                         usage["counted"])


def draw_nozzle(pyplot, usage, dates, path, warning_percent):
    """The running total at the end of each day against the permitted number and the share of
    it from which a nozzle is a warning; with a baseline, the total, which starts at the
    baseline, and the baseline's level."""
    fig, ax = pyplot.subplots(figsize=(8, 3))
    totals = [row["total_full_cycles"] for row in usage["rows"]]
    edges = [day_start(d) for d in dates] + [day_start(dates[-1]) + datetime.timedelta(days=1)]
    ax.stairs(totals, edges, baseline=None, color=LEVEL_COLOURS[usage["level"]],
              linewidth=1.6, label=nozzle_trend_label(usage))
    if usage.get("baseline"):
        entry = usage["baseline"]
        ax.axhline(entry["full_cycles"], color="#616161", linestyle="-.", linewidth=1.0,
                   zorder=1.5, label="база %d на %s" % (entry["full_cycles"],
                                                        entry["as_of"].isoformat()))
    permitted = usage["permitted"]
    top = max(totals + [1])
    if permitted is not None:
        ax.axhline(permitted, color="#c62828", linestyle="--", linewidth=1.2,
                   label="допустимое число %d" % permitted)
        ax.axhline(permitted * warning_percent / 100, color="#ef8f00", linestyle=":",
                   linewidth=1.2, label="%d %% допустимого" % warning_percent)
        top = max(top, permitted)
    ax.set_ylim(0, top * 1.1)
    date_axis(ax, dates)
    ax.set_ylabel("полных циклов")
    task = usage["task"]
    ax.set_title("%s\n%s · %s из %s (%s)" % (task["title"], task["tag"], nozzle_total_text(usage),
                                             number_text(permitted),
                                             percent_text(usage["percent"])),
                 fontsize=10, loc="left")
    ax.legend(loc="upper left", bbox_to_anchor=(1.01, 1.0), fontsize=8, frameon=False)
    save(pyplot, fig, path)


def draw_section(pyplot, usage, dates, path):
    """The day maxima with their signs, at the middle of each day, against plus and minus the
    limit; the days with a registered exceedance marked."""
    fig, ax = pyplot.subplots(figsize=(8, 3))
    measured = [row for row in usage["rows"] if row["max_delta_t_C"] is not None]
    middle = [day_start(datetime.date.fromisoformat(row["date"])) + datetime.timedelta(hours=12)
              for row in measured]
    values = [row["max_delta_t_C"] for row in measured]
    few = len(dates) <= 62  # smaller marks when the days stand close together
    ax.plot(middle, values, color="#1f5fa8", linewidth=0.8, marker="o",
            markersize=3 if few else 1.5, label="максимум за сутки")
    over = [(x, v) for x, v, row in zip(middle, values, measured) if row["exceedance"]]
    if over:
        ax.plot([x for x, _ in over], [v for _, v in over], linestyle="none", marker="X",
                markersize=9 if few else 4, color="#8e0000", label="сутки с превышением")
    limit = usage["limit"]
    span = max([abs(v) for v in values] + [1.0])
    if limit is not None:
        ax.axhline(abs(limit), color="#c62828", linestyle="--", linewidth=1.2,
                   label="допустимое значение ±%g °C" % abs(limit))
        ax.axhline(-abs(limit), color="#c62828", linestyle="--", linewidth=1.2)
        span = max(span, abs(limit))
    ax.set_ylim(-span * 1.15, span * 1.15)
    ax.axhline(0, color="#888888", linewidth=0.6)
    date_axis(ax, dates)
    ax.set_ylabel("ΔT, °C")
    task = usage["task"]
    ax.set_title("%s\n%s" % (task["title"], task["tag"]), fontsize=10, loc="left")
    ax.legend(loc="upper left", bbox_to_anchor=(1.01, 1.0), fontsize=8, frameon=False)
    save(pyplot, fig, path)


def draw_chart(job):
    kind, usage, dates, path, warning_percent = job
    if kind == "nozzle":
        draw_nozzle(CHART_PYPLOT[0], usage, dates, path, warning_percent)
    else:
        draw_section(CHART_PYPLOT[0], usage, dates, path)


CHART_PYPLOT = []  # the pyplot of the process that forks the chart workers


def draw_charts(pyplot, folder, nozzles, sections, dates, warning_percent):
    """Every trend chart, several at a time in processes forked from this one."""
    jobs = [(kind, usage, dates,
             os.path.join(folder, "%s_%02d.png" % (kind, usage["task"]["task"])), warning_percent)
            for kind, entries in (("nozzle", nozzles), ("section", sections))
            for usage in entries]
    CHART_PYPLOT[:] = [pyplot]
    workers = max(1, min(len(jobs), os.cpu_count() or 1))
    context = multiprocessing.get_context("fork")
    with concurrent.futures.ProcessPoolExecutor(max_workers=workers, mp_context=context) as pool:
        for _ in pool.map(draw_chart, jobs, chunksize=4):
            pass


STYLE = """
body { font-family: "DejaVu Sans", sans-serif; margin: 0.8em 1.5em; color: #212121; }
h1 { font-size: 1.3em; margin: 0 0 0.1em 0; }
h2 { font-size: 1.15em; margin: 1.2em 0 0.4em 0; }
p.period { margin: 0 0 0.6em 0; font-size: 0.85em; }
.summary { display: flex; flex-wrap: wrap; gap: 0.8em 1.2em; align-items: flex-start; }
caption { text-align: left; font-weight: bold; padding: 0 0 0.2em 0; font-size: 12px; }
td.tag { color: #666; }
table { border-collapse: collapse; font-size: 11px; line-height: 1.25; }
#days { font-size: 12px; }
th, td { border-bottom: 1px solid #e0e0e0; padding: 0 5px; text-align: left;
         vertical-align: bottom; white-space: nowrap; }
th { background: #f0f0f0; font-weight: normal; white-space: normal; max-width: 7.5em; }
td.n { text-align: right; white-space: nowrap; }
tr.red td { background: #ffcdd2; }
tr.red td.level { color: #b71c1c; font-weight: bold; }
tr.amber td { background: #ffe0b2; }
.charts { display: grid; grid-template-columns: repeat(auto-fill, minmax(560px, 1fr));
          gap: 1em; }
figure { margin: 0; border: 1px solid #ddd; padding: 0.4em; }
figure img { width: 100%; height: auto; display: block; }
.damage { color: #b71c1c; }
"""

# Added to the style of a page that shows the running day.
TODAY_STYLE = """div.today { font-size: 12px; line-height: 1.5; max-width: 32em;
            background: #fff3e0; border-left: 4px solid #ef8f00; padding: 0.3em 0.6em; }
tr.today td { background: #fff3e0; font-style: italic; }
"""

# Added to the style of a page with a baseline: its notes may be long.
BASELINE_STYLE = """td.note { white-space: normal; min-width: 16em; max-width: 40em; }
"""

LEVEL_CLASSES = {2: "red", 1: "amber", 0: "ok"}


def task_cell(anchor, task):
    return ('<td><a href="#%s">%s</a></td><td class="tag">%s</td>'
            % (anchor, html.escape(task["title"]), html.escape(task["tag"])))


def nozzle_table(nozzles, no_data):
    """The nozzles' summary; `no_data` stands for the share of a nozzle never calculated."""
    if nozzles and "baseline" in nozzles[0]:
        return baseline_nozzle_table(nozzles, no_data)
    rows = ['<table id="nozzles">\n<caption>Термопульсации: патрубки</caption>\n<tr>'
            '<th>Патрубок</th><th>тег</th><th>Полных циклов</th><th>Допустимо</th>'
            '<th>Использовано</th></tr>']
    for usage in by_severity(nozzles):
        task = usage["task"]
        rows.append('<tr class="%s" data-task="%d" data-total="%d" data-permitted="%s" '
                    'data-percent="%s">%s<td class="n">%d</td><td class="n">%s</td>'
                    '<td class="n level">%s</td></tr>'
                    % (LEVEL_CLASSES[usage["level"]], task["task"], usage["total"],
                       number_text(usage["permitted"]), csv_cell(usage["percent"]),
                       task_cell("nozzle-%02d" % task["task"], task), usage["total"],
                       number_text(usage["permitted"]), percent_text(usage["percent"])
                       if usage["calculated"] else no_data))
    rows.append("</table>")
    return "\n".join(rows)


def baseline_nozzle_table(nozzles, no_data):
    """The nozzles' summary with a baseline: the baseline, the full cycles counted after it and
    the total, whose percentage of the permitted number is shown and coloured."""
    rows = ['<table id="nozzles">\n<caption>Термопульсации: патрубки</caption>\n<tr>'
            '<th>Патрубок</th><th>тег</th><th>База, циклов</th><th>Учтено после базы</th>'
            '<th>Всего полных циклов</th><th>Допустимо</th><th>Использовано</th></tr>']
    for usage in by_severity(nozzles):
        task, entry = usage["task"], usage["baseline"]
        base = entry["full_cycles"] if entry else None
        shown = usage["calculated"] or entry
        rows.append('<tr class="%s" data-task="%d" data-baseline="%s" data-counted="%d" '
                    'data-total="%d" data-permitted="%s" data-percent="%s">%s'
                    '<td class="n">%s</td><td class="n">%d</td><td class="n">%d</td>'
                    '<td class="n">%s</td><td class="n level">%s</td></tr>'
                    % (LEVEL_CLASSES[usage["level"]], task["task"], csv_cell(base),
                       usage["counted"], usage["total"], number_text(usage["permitted"]),
                       csv_cell(usage["percent"]), task_cell("nozzle-%02d" % task["task"], task),
                       number_text(base), usage["counted"], usage["total"],
                       number_text(usage["permitted"]),
                       percent_text(usage["percent"]) if shown else no_data))
    rows.append("</table>")
    return "\n".join(rows)


def baseline_section(baseline, nozzles):
    """What the baseline file holds, under the summary: its name, and per nozzle it names the
    full cycles, the as-of date, the monitored full cycles up to that date that the baseline
    covers and that are not added again, and the note."""
    rows = ['<section id="baseline">\n<h2>Циклы до начала наблюдения</h2>\n'
            '<p>Файл базы: <span class="baseline-file">%s</span>. База — полные циклы патрубка '
            "по дату базы включительно; циклы, которые обзор насчитал за сутки по эту дату, "
            "в нее уже входят и второй раз не добавляются. Даты базы: %s.</p>\n"
            % (html.escape(baseline["path"]), html.escape(", ".join(baseline_dates(baseline)))
               or "нет"),
            '<table id="baseline-rows">\n<tr><th>Патрубок</th><th>тег</th><th>База, циклов</th>'
            "<th>На дату</th><th>Насчитано обзором по эту дату, не добавлено</th>"
            "<th>Примечание</th></tr>"]
    for usage in sorted((n for n in nozzles if n["baseline"]),
                        key=lambda n: n["baseline"]["line"]):
        task, entry = usage["task"], usage["baseline"]
        rows.append('<tr data-task="%d" data-as-of="%s" data-covered="%d">%s<td class="n">%d'
                    '</td><td>%s</td><td class="n">%d</td><td class="note">%s</td></tr>'
                    % (task["task"], entry["as_of"].isoformat(), usage["covered"],
                       task_cell("nozzle-%02d" % task["task"], task), entry["full_cycles"],
                       entry["as_of"].isoformat(), usage["covered"],
                       "<br>".join(html.escape(line) for line in entry["note"].splitlines())))
    rows.append("</table>\n</section>\n")
    return "\n".join(rows)


def baseline_dates(baseline):
    """The baseline's as-of dates, each once, in order."""
    return sorted({entry["as_of"].isoformat() for entry in baseline["entries"].values()})


def section_table(sections, no_data):
    rows = ['<table id="sections">\n<caption>Стратификация: участки (максимум — наибольший по '
            'модулю ΔT, со знаком)</caption>\n<tr>'
            '<th>Участок</th><th>тег</th><th title="наибольший по модулю ΔT, со своим '
            'знаком">Наибольший максимум, °C</th>'
            '<th>Время максимума</th><th>Допуск, ±°C</th><th>От допуска</th>'
            '<th>Суток с превы&shy;шением</th></tr>']
    for usage in by_severity(sections):
        task, highest = usage["task"], usage["highest"]
        value = highest["max_delta_t_C"] if highest else None
        when = (highest["max_timestamp"] or "").replace("T", " ") if highest else ""
        rows.append('<tr class="%s" data-task="%d" data-max="%s" data-limit="%s" '
                    'data-percent="%s" data-exceedance-days="%d">%s<td class="n">%s</td>'
                    '<td>%s</td><td class="n">%s</td><td class="n level">%s</td>'
                    '<td class="n level">%d</td></tr>'
                    % (LEVEL_CLASSES[usage["level"]], task["task"], csv_cell(value),
                       number_text(usage["limit"]), csv_cell(usage["percent"]),
                       usage["exceedance_days"], task_cell("section-%02d" % task["task"], task),
                       number_text(value) if highest else no_data, html.escape(when),
                       number_text(usage["limit"]), percent_text(usage["percent"]),
                       usage["exceedance_days"]))
    rows.append("</table>")
    return "\n".join(rows)


def day_page(entry, running=False):
    """What a day's row links, from the day's files as the reader lists them: its chart page
    when day_charts.py has drawn it, else its report, else its day-data file; (path, text). For
    the running day, the running day's page, report and file."""
    prefix = "running_" if running else ""
    for role, text in (("page", "графики"), ("report", "отчет"), ("data", "файл данных")):
        target = entry[prefix + role]
        if target and os.path.isfile(target):
            break
    return target, text


def day_rows(dates, files, days, nozzles, sections, folder, today=None):
    rows = ['<table id="days">\n<tr><th>Сутки</th><th>Страница суток</th><th>Данные</th>'
            '<th>Полуциклов</th><th>Полных циклов</th><th>Превышения</th><th>Замечания</th></tr>']
    for i, date in enumerate(dates):
        target, text = day_page(files[date])
        half = sum(n["rows"][i]["half_cycles"] for n in nozzles)
        full = sum(n["rows"][i]["full_cycles"] for n in nozzles)
        over = [html.escape(s["task"]["title"]) for s in sections for row in s["rows"]
                if row["date"] == date.isoformat() and row["exceedance"]]
        notes = []
        if days[date]["damage"]:
            notes.append('<span class="damage">файл данных поврежден: %s</span>'
                         % html.escape(days[date]["damage"]))
        if days[date]["report"] is None:
            notes.append("отчета нет")
        rows.append('<tr data-date="%s"><td>%s</td><td><a href="%s">%s</a></td><td>%s</td>'
                    '<td class="n">%d</td><td class="n">%d</td><td>%s</td><td>%s</td></tr>'
                    % (date.isoformat(), date.isoformat(), link(target, folder), text,
                       html.escape(coverage_text(days[date]["coverage"])), half, full,
                       "; ".join(over), "; ".join(notes)))
    if today:
        target, text = day_page(today["entry"], running=True)
        notes = ["сегодня, %s; в итоги не входит" % so_far_text(today["digest"]["as_of"])]
        if today["digest"]["damage"]:
            notes.append('<span class="damage">файл данных поврежден: %s</span>'
                         % html.escape(today["digest"]["damage"]))
        rows.append('<tr class="today" data-date="%s" data-running="1"><td>%s</td><td><a href="%s">'
                    '%s</a></td><td>%s</td><td class="n">%d</td><td class="n">%d</td><td>%s</td>'
                    "<td>%s</td></tr>"
                    % (today["date"].isoformat(), today["date"].isoformat(),
                       link(target, folder), text,
                       html.escape(coverage_text(today["digest"]["coverage"])),
                       today["half_cycles"], today["full_cycles"],
                       html.escape("; ".join(today["over"])), "; ".join(notes)))
    rows.append("</table>")
    return "\n".join(rows)


def today_figures(date, path, digest, catalogue, dates, days):
    """The running day's figures so far, counted as a complete day would be after the complete
    days and kept out of their totals: the marks of its nozzles (half-cycles), the full cycles
    it adds to the running total, and the sections with a registered exceedance."""
    with_today = dict(days)
    with_today[date] = digest
    half = full = 0
    for task in catalogue:
        if task["kind"] == dayfile.PULSATION:
            row = nozzle_usage(task, dates + [date], with_today)["rows"][-1]
            half += row["half_cycles"]
            full += row["full_cycles"]
    over = []
    for task in catalogue:
        if task["kind"] == dayfile.STRATIFICATION:
            row = section_day(task, date, digest["blocks"].get(
                (dayfile.STRATIFICATION, task["task"])), digest)
            if row and row["exceedance"]:
                over.append("%s (%s, %s °C)" % (task["title"],
                                                row["exceedance_timestamp"][11:],
                                                number_text(row["exceedance_delta_t_C"])))
    return {"date": date, "path": path, "digest": digest, "half_cycles": half,
            "full_cycles": full, "over": over}


def today_box(today, folder):
    """The running day, apart from the complete days, beside the nozzles' table: how far it
    reaches, its figures so far and its page."""
    digest = today["digest"]
    target, text = day_page(today["entry"], running=True)
    as_of = "" if digest["as_of"] is None else ' data-second="%d"' % digest["as_of"]
    lines = ["<b>%s</b>" % html.escape("Сегодня, %s, %s" % (today["date"].isoformat(),
                                                             so_far_text(digest["as_of"]))),
             "в итоги не входит",
             "пока за сутки: полуциклов %d, полных циклов %d" % (today["half_cycles"],
                                                               today["full_cycles"]),
             "превышения: %s" % (html.escape("; ".join(today["over"])) if today["over"]
                                 else "нет")]
    if digest["damage"]:
        lines.append('<span class="damage">файл данных поврежден, учтены блоки до места '
                     "повреждения: %s</span>" % html.escape(digest["damage"]))
    lines.append('<a href="%s">%s текущих суток</a>' % (link(target, folder), text))
    return ('<div id="today" class="today" data-date="%s"%s>%s</div>'
            % (today["date"].isoformat(), as_of, "<br>".join(lines)))


def figure(anchor, image, title):
    return ('<figure id="%s"><img src="%s" alt="%s"></figure>'
            % (anchor, html.escape(image), html.escape(title)))


def cycles_text(baseline):
    """What the page's full cycles count from: the first day of the overview, or the baseline
    file's cycles before monitoring and those counted after its dates."""
    if baseline is None:
        return "Полные циклы — с первых суток обзора"
    return ('Полные циклы — <a href="#baseline">база</a> (циклы до начала наблюдения, файл %s, '
            "на %s) плюс насчитанные обзором после даты базы"
            % (html.escape(baseline["path"]), html.escape(", ".join(baseline_dates(baseline)))
               or "—"))


def zones_html(dates, days):
    """The zone the days' times are in: one line when they share it, else each day's."""
    zones = {}
    for date in dates:
        zones.setdefault(days[date]["zone"], []).append(date)
    if not zones:
        return ""
    if len(zones) == 1:
        zone = next(iter(zones))
        text = ("Время суток: %s." % zone if zone else
                "Зона времени суток не записана (файлы записаны до того, как движок стал ее "
                "записывать): время — местное время движка; зону можно указать: --tz.")
    else:
        text = "Зоны времени суток различаются: " + "; ".join(
            "%s — %s" % (zone or "не записана", ", ".join(d.isoformat() for d in days_of))
            for zone, days_of in zones.items()) + "."
    return '<p class="zone" id="zone">%s</p>\n' % html.escape(text)


def write_page(folder, source, dates, files, days, nozzles, sections, twice, rules, today=None,
               leftover=(), baseline=None):
    damaged = [date for date in dates if days[date]["damage"]]
    if dates:
        period = "%s — %s" % (dates[0].isoformat(), dates[-1].isoformat())
    else:
        period = "законченных суток нет"
    style = STYLE + (TODAY_STYLE if today else "") + (BASELINE_STYLE if baseline else "")
    parts = ['<!DOCTYPE html>\n<html lang="ru">\n<head>\n<meta charset="utf-8">\n'
             "<title>Обзор по суткам %s</title>\n<style>%s</style>\n</head>\n<body>\n"
             % (html.escape(period), style),
             "<h1>Усталость: термопульсации и стратификация по суткам</h1>\n",
             '<p class="period">%s, суток: %d (папка %s). %s; '
             "красным — выше допустимого, оранжевым — от %d %%.%s</p>\n"
             % (html.escape(period), len(dates), html.escape(source), cycles_text(baseline),
                rules["warning_percent"], ' <a class="damage" href="#notes">Поврежденных файлов данных: '
                '%d.</a>' % len(damaged) if damaged else "")]
    # The running day stands beside the nozzles' table, where the first screen has room.
    parts.append('<section id="summary" class="summary">\n%s\n%s\n</section>\n'
                 % (nozzle_table(nozzles, rules["no_data_text"])
                    + ("\n" + today_box(today, folder) if today else ""),
                    section_table(sections, rules["no_data_text"])))
    parts.append(zones_html(dates, days))
    if baseline:
        parts.append(baseline_section(baseline, nozzles))
    if twice or damaged or leftover:
        parts.append('<section id="notes">\n<h2>Замечания</h2>\n<ul>\n')
        for date in damaged:
            parts.append('<li class="damage">%s: файл данных поврежден, учтены блоки до места '
                         "повреждения: %s</li>\n" % (date.isoformat(),
                                                      html.escape(days[date]["damage"])))
        for date, used, other in twice:
            parts.append("<li>%s: два файла данных за эти сутки, учтен %s, не учтен %s</li>\n"
                         % (date.isoformat(), html.escape(used), html.escape(other)))
        for date, path in leftover:
            parts.append("<li>%s: файл текущих суток, оставшийся от расчета, который закончился "
                         "посреди суток, не учтен: %s</li>\n"
                         % (date.isoformat(), html.escape(path)))
        parts.append("</ul>\n</section>\n")
    if dates:
        parts.append('<section id="nozzle-trends">\n<h2>Термопульсации: полные циклы нарастающим '
                     'итогом%s</h2>\n<div class="charts">\n'
                     % (" от базы" if baseline else ""))
        parts.append("\n".join(figure("nozzle-%02d" % n["task"]["task"], "nozzle_%02d.png"
                                      % n["task"]["task"], n["task"]["title"])
                               for n in by_severity(nozzles)))
        parts.append('\n</div>\n</section>\n<section id="section-trends">\n<h2>Стратификация: '
                     'максимумы за сутки</h2>\n<div class="charts">\n')
        parts.append("\n".join(figure("section-%02d" % s["task"]["task"], "section_%02d.png"
                                      % s["task"]["task"], s["task"]["title"])
                               for s in by_severity(sections)))
        parts.append("\n</div>\n</section>\n")
    else:
        parts.append('<section id="trends">\n<p>Законченных суток пока нет: графики по суткам '
                     "появятся с первыми законченными сутками.</p>\n</section>\n")
    parts.append('<section id="day-list">\n<h2>Сутки</h2>\n')
    parts.append(day_rows(dates, files, days, nozzles, sections, folder, today))
    parts.append('\n<p>Таблицы: <a href="nozzles.csv">nozzles.csv</a> (патрубки по суткам), '
                 '<a href="sections.csv">sections.csv</a> (участки по суткам).</p>\n'
                 "</section>\n</body>\n</html>\n")
    path = os.path.join(folder, "index.html")
    with open(path, "w", encoding="utf-8") as page:
        page.write("".join(parts))
    return path


# The command -----------------------------------------------------------------------------------

OWN_FILES = re.compile(r"(nozzle|section)_\d+\.png|index\.html|nozzles\.csv|sections\.csv")


def overview(args):
    if not os.path.isdir(args.folder):
        raise Failure("no output folder at %s" % args.folder)
    reader = args.reader or dayfile.default_reader()
    dayfile.set_zone_override(args.tz)
    baseline = baseline_of(args.baseline, reader)  # a wrong file ends the command before all
    try:
        listing = dayfile.list_folder(args.folder, reader)
    except dayfile.ReaderError as error:
        raise Failure(str(error))
    files, twice, running = day_files(listing)
    for date, used, other in twice:
        print("%s: two day files of %s: %s is used, %s is left out"
              % (PROGRAM, date.isoformat(), used, other), file=sys.stderr)
    current, leftover = running_day(files, running)
    for date, path in leftover:
        print("%s: %s is a running day's file of %s left by an engine that ended inside its day, "
              "it is left out" % (PROGRAM, path, date.isoformat()), file=sys.stderr)
    if not files and not current:
        raise Failure("no day-data file in %s or its month folders" % args.folder)
    pyplot = load_matplotlib()
    try:
        catalogue = dayfile.task_catalogue(reader)
        days = read_days(files, reader)
        today_digest = read_running(current[1], reader) if current else None
    except dayfile.ReaderError as error:
        raise Failure(str(error))
    dates = sorted(files)
    nozzles = [nozzle_usage(t, dates, days) for t in catalogue if t["kind"] == dayfile.PULSATION]
    if baseline:
        nozzles = [with_baseline(usage, baseline["entries"].get(usage["task"]["tag"]))
                   for usage in nozzles]
    sections = [section_usage(t, dates, days) for t in catalogue
                if t["kind"] == dayfile.STRATIFICATION]
    try:
        rules = assign_levels(nozzles, sections, reader)
    except dayfile.ReaderError as error:
        raise Failure(str(error))
    today = (today_figures(current[0], current[1], today_digest, catalogue, dates, days)
             if current else None)
    if today:
        today["entry"] = next(day for day in listing["days"] if day["date"] == current[0])

    folder = os.path.abspath(args.out or os.path.join(args.folder, "overview"))
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if OWN_FILES.fullmatch(name):
            os.remove(os.path.join(folder, name))
    write_csv(os.path.join(folder, "nozzles.csv"),
              BASELINE_COLUMNS if baseline else NOZZLE_COLUMNS,
              [row for usage in nozzles for row in usage["rows"]])
    write_csv(os.path.join(folder, "sections.csv"), SECTION_COLUMNS,
              [row for usage in sections for row in usage["rows"]])
    if dates:
        draw_charts(pyplot, folder, nozzles, sections, dates, rules["warning_percent"])
    index = write_page(folder, args.folder, dates, files, days, nozzles, sections, twice, rules,
                       today, leftover, baseline)

    damaged = [date for date in dates if days[date]["damage"]]
    if dates:
        print("%s: %d day%s, %s to %s, in %s"
              % (PROGRAM, len(dates), "" if len(dates) == 1 else "s", dates[0].isoformat(),
                 dates[-1].isoformat(), folder))
    else:
        print("%s: no complete day yet, in %s" % (PROGRAM, folder))
    if baseline:
        print("%s: the baseline of %d nozzle%s from %s, as of %s"
              % (PROGRAM, len(baseline["entries"]), "" if len(baseline["entries"]) == 1 else "s",
                 args.baseline, ", ".join(baseline_dates(baseline)) or "no date"))
    if today:
        as_of = today["digest"]["as_of"]
        print("%s: the running day %s (%s), shown apart and left out of the totals"
              % (PROGRAM, today["date"].isoformat(), "no record yet" if as_of is None else
                 "so far, to %02d:%02d:%02d" % (as_of // 3600, as_of // 60 % 60, as_of % 60)))
    for date in damaged:
        print("%s: %s is damaged, its blocks before the fault are used: %s"
              % (PROGRAM, files[date]["data"], days[date]["damage"]), file=sys.stderr)
    if today and today["digest"]["damage"]:
        print("%s: %s is damaged, its blocks before the fault are used: %s"
              % (PROGRAM, today["path"], today["digest"]["damage"]), file=sys.stderr)
        damaged.append(today["date"])
    print("%s: index page: %s" % (PROGRAM, index))
    return 2 if damaged else 0


def main(argv):
    return page_support.run(PROGRAM, overview, parse_arguments(argv))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
