"""A day of the engine's output in Python: the day-data file decoded by dayfile_reader, its
samples as rows or columns, and the task lines of the day report. Standard library only.

    import dayfile
    day, damage = dayfile.read_day("out/brk1_2012_03/brk1_2012_03_07_TolmoT.dat")
    rows = dayfile.records(day, kind="stratification")   # pandas.DataFrame(rows) works
    table = dayfile.columns(day, kind="stratification", task=3)  # {"timestamp": [...], ...}
    feedwater = [r["delta_t_C"] for r in rows if r["task"] == 3]
    row = dayfile.report_row("out/brk1_2012_03/brk1_2012_03_07_TolmoT.tol", "10LAB10FM902_XQ01")
    days = dayfile.list_folder("out")["days"]  # each day's files, by the reader's --list

read_day runs the reader (the project's build/bin/dayfile_reader when it is built, else the
installed one, else tolmo-dayfile-reader or dayfile_reader on PATH) with --json, or with
--summary, which leaves out the samples and gives per block its record count and the extremes
of each value. `damage` is None for a whole file; for a damaged one it is the reader's line
naming the fault, and `day` holds the blocks before it.

A row has the columns of the reader's CSV: timestamp (ISO 8601 local time,
"2012-03-07T23:00:00", from the file's date head and the second), task, tag, kind
("pulsation", "stratification", another kind its number), point (0, or 1 for a second sample of
the task at the same second, and so on: tag, timestamp and point are unique), then the values as
the reader names them: delta_t_C (stratification: the stratification value; the second stored
value is always 0 and is left out), nozzle_temperature_C and stress_equivalent_K (pulsation: the
counted value, a thermal stress given as a temperature difference, in kelvin). A block of another
kind or value count puts its values into value1..valueN, columns that exist only when such a
block is there. A cell that does not apply is None; a stored NaN is
float("nan"). The task titles and units are in the task table (task_catalogue, or the reader's
--tasks). A task number alone names two tasks (a pulsation and a stratification task share it):
records and columns take it only with the kind.

The running day's files ("..._TolmoT.running.dat" and ".running.tol", the day so far, which the
engine keeps beside the day's files while the day runs) have the same layouts and are read the
same way; a decoded day's "files" says whether it is the running day's, where its report is and
where its page goes, list_folder finds each day's files, and last_second (of a decoded day) and
read_last_second (of a file) say how far a day's samples reach. Every name, the report's rows
and the severity rule (levels) come from the reader, which shares them with the engine.
"""

import csv
import datetime
import io
import json
import math
import os
import re
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.realpath(__file__))
ROOT = os.path.dirname(HERE)
BUILT_READER = os.path.join(ROOT, "build", "bin", "dayfile_reader")

PULSATION = 1
STRATIFICATION = 2
KIND_NAMES = {PULSATION: "pulsation", STRATIFICATION: "stratification"}

# The reader's CSV columns that every row has; a block names the column of each of its values
# ("value_names", null for a value the exports leave out), value1..valueN when they are none of
# these.
FIXED_COLUMNS = ("timestamp", "task", "tag", "kind", "point", "delta_t_C",
                 "nozzle_temperature_C", "stress_equivalent_K")

# Where default_reader looks, as the commands' --help says it.
READER_LOOKUP = ("build/bin/dayfile_reader of this project when it is built, else the installed "
                 "one, else tolmo-dayfile-reader or dayfile_reader on PATH")
# The names the reader has on PATH: installed (install_layout.cmake), and as built.
READER_COMMANDS = ("tolmo-dayfile-reader", "dayfile_reader")


class ReaderError(Exception):
    """The reader is missing, failed, or printed something that is not its JSON."""


class ReportError(LookupError):
    """A day report that cannot be read, or a task's line that it does not hold."""


def _installed_file(name):
    """The text of a file the installation writes beside the scripts, or None in the source
    tree."""
    try:
        with open(os.path.join(HERE, name), encoding="utf-8") as installed:
            return installed.read().strip()
    except OSError:
        return None


def system_version():
    """The version: the one written beside the installed scripts, else the one the project's
    CMakeLists.txt declares."""
    installed = _installed_file("version")
    if installed:
        return installed
    try:
        with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake:
            found = re.search(r"^project\(tolmo_engine VERSION ([0-9.]+)", cmake.read(), re.M)
    except OSError:
        found = None
    return found.group(1) if found else "unknown"


def _executable(path):
    return path is not None and os.path.isfile(path) and os.access(path, os.X_OK)


def default_reader():
    """The project's built reader, else the installed one (in the programs' folder the
    installation names beside the scripts), else the one on PATH (tolmo-dayfile-reader, the
    installed command, before dayfile_reader, a build folder put on PATH); the built one's
    place when none is there, so that an error names where it was looked for."""
    if _executable(BUILT_READER):
        return BUILT_READER
    programs = _installed_file("programs_folder")
    if programs:
        installed = os.path.join(os.path.normpath(os.path.join(HERE, programs)), "dayfile_reader")
        if _executable(installed):
            return installed
    for command in READER_COMMANDS:
        found = shutil.which(command)
        if found:
            return found
    return BUILT_READER


# The zone every day read is taken in, over the zone file beside its day file (the reader's
# --tz): for files written before the engine wrote its zone. None: the zone file's.
_zone_override = None


def set_zone_override(tz):
    """Reads every day from now on in the zone `tz` (an offset "+03:00" or a zone name
    "Europe/Moscow"), whatever the zone file beside its day file says; None goes back to it."""
    global _zone_override
    _zone_override = tz


def zone_text(day):
    """"UTC+03:00 (Europe/Moscow)" for the zone the reader gives a day, "UTC+03:00" when only
    the offset is known; None when the day's zone is not known."""
    zone = day.get("zone")
    if not zone:
        return None
    offset = "UTC" + zone["utc_offset"]
    return offset if zone["name"] == zone["utc_offset"] else "%s (%s)" % (offset, zone["name"])


def _run_reader(reader, form, path):
    reader = reader or default_reader()
    if not os.path.isfile(reader) or not os.access(reader, os.X_OK):
        raise ReaderError("no day-file reader at %s: build the project first "
                          "(cmake --build build) or name it" % reader)
    zone = ["--tz", _zone_override] if _zone_override else []
    done = subprocess.run([reader, form] + zone + [path], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=False)
    message = done.stderr.decode("utf-8", "replace").strip()
    if done.returncode not in (0, 2):
        raise ReaderError("the reader could not decode %s: %s"
                          % (path, message or "status %d" % done.returncode))
    try:
        day = json.loads(done.stdout.decode("utf-8"))
    except ValueError as error:
        raise ReaderError("the reader's output for %s is no JSON: %s" % (path, error))
    return day, done.returncode, message


def _run_plain(reader, arguments, what, stdin=None):
    """The reader's standard output for `arguments` as text; ReaderError naming `what` when it
    is missing or fails."""
    reader = reader or default_reader()
    if not _executable(reader):
        raise ReaderError("no day-file reader at %s: build the project first "
                          "(cmake --build build) or name it" % reader)
    done = subprocess.run([reader] + arguments, input=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=False)
    if done.returncode != 0:
        raise ReaderError("the reader could not %s: %s"
                          % (what, done.stderr.decode("utf-8", "replace").strip()
                             or "status %d" % done.returncode))
    return done.stdout.decode("utf-8")


def read_day(path, reader=None, summary=False):
    """(day, damage): the decoded day-data file and, for a damaged one, the reader's line
    naming the fault (None for a whole file). With summary=True the blocks carry
    record_count and extremes instead of records."""
    day, status, message = _run_reader(reader, "--summary" if summary else "--json", path)
    damage = None
    if status == 2 or day.get("error"):
        damage = message or json.dumps(day.get("error"), ensure_ascii=False)
    return day, damage


def task_catalogue(reader=None):
    """The engine's tasks as the reader's task table gives them (dayfile_reader --tasks): one
    dict per task (kind, task, title, tag, alarm_tag, limit, permitted), in the table's order,
    pulsation tasks first, each kind by task number. The facts keep their one owner."""
    table = _run_plain(reader, ["--tasks"], "list the tasks")
    kinds = {name: kind for kind, name in KIND_NAMES.items()}
    tasks = []
    for row in csv.DictReader(io.StringIO(table)):
        tasks.append({"kind": kinds.get(row["kind"], row["kind"]), "task": int(row["task"]),
                      "title": row["title"], "tag": row["tag"], "alarm_tag": row["alarm_tag"],
                      "limit": float(row["limit_C"]) if row["limit_C"] else None,
                      "permitted": int(row["permitted"]) if row["permitted"] else None})
    return tasks


def day_date(day):
    """The date of the day file's head ("07.03.2012") as a datetime.date, or None."""
    text = day.get("date")
    try:
        return datetime.datetime.strptime(text, "%d.%m.%Y").date() if text else None
    except ValueError:
        return None


def iso_time(date, second):
    """"2012-03-07T23:00:00" for the second of the day (negative: the day before)."""
    if date is None:
        return None
    moment = datetime.datetime.combine(date, datetime.time()) + datetime.timedelta(seconds=second)
    return moment.isoformat()


def kind_name(kind):
    return KIND_NAMES.get(kind, kind)


def _value_columns(block):
    """The column of each value of the block's records (None: left out), as the reader names
    them."""
    names = block.get("value_names")
    if names is None:
        return ["value%d" % (i + 1) for i in range(block.get("value_count", 0))]
    return names


def _chosen(day, kind, task):
    if task is not None and kind is None:
        raise ValueError("task %r alone is ambiguous: a pulsation and a stratification task can "
                         "share the number; name the kind too (kind=\"pulsation\" or "
                         "kind=\"stratification\")" % (task,))
    if isinstance(kind, str):
        names = {name: number for number, name in KIND_NAMES.items()}
        if kind not in names:
            raise ValueError("no kind %r: pulsation, stratification or a number" % kind)
        kind = names[kind]
    for block in day.get("blocks", []):
        if (kind is None or block["kind"] == kind) and (task is None or block["task"] == task):
            if "records" not in block:
                raise ValueError("a summary holds no records: read the day with summary=False")
            yield block


def _column_names(blocks):
    """The fixed columns, then the extra value columns of the blocks, value1..valueN."""
    extra = {name for block in blocks for name in _value_columns(block)
             if name is not None and name not in FIXED_COLUMNS}
    return list(FIXED_COLUMNS) + sorted(extra, key=lambda name: (len(name), name))


def _number(value):
    return math.nan if value is None else value


def records(day, kind=None, task=None):
    """The samples of the day as one dict per record, every dict with the same columns, in the
    order of the file. `kind` is 1, 2, "pulsation" or "stratification"; `task` a number, which
    needs the kind (ValueError without it): the two kinds number their tasks each from 1."""
    blocks = list(_chosen(day, kind, task))
    names = _column_names(blocks)
    date = day_date(day)
    points = {}  # (kind, task, second): the rows so far, as the reader counts its point column
    rows = []
    for block in blocks:
        targets = _value_columns(block)
        head = {"task": block["task"], "tag": block.get("tag"), "kind": kind_name(block["kind"])}
        for record in block["records"]:
            row = dict.fromkeys(names)
            row.update(head)
            row["timestamp"] = iso_time(date, record["second"])
            key = (block["kind"], block["task"], record["second"])
            row["point"] = points.get(key, 0)
            points[key] = row["point"] + 1
            for target, value in zip(targets, record["values"]):
                if target is not None:
                    row[target] = _number(value)
            rows.append(row)
    return rows


def columns(day, kind=None, task=None):
    """The samples of the day as plain lists, one per column: {"timestamp": [...], ...}; `kind`
    and `task` as for records."""
    blocks = list(_chosen(day, kind, task))
    rows = records(day, kind, task)
    return {name: [row[name] for row in rows] for name in _column_names(blocks)}


def last_second(day):
    """The largest second among the records of a decoded day (read_day without summary): how far
    the day's samples reach. None when the file holds no record. For the day so far of a running
    day this is the time it stands at."""
    seconds = [record["second"] for block in _chosen(day, None, None)
               for record in block["records"]]
    return max(seconds) if seconds else None


def _clock_second(row):
    """The second of the day of a CSV row, from the time in its timestamp, which opens the row:
    "2012-03-07T23:00:00,..." gives 82800."""
    hours, minutes, seconds = row[11:13], row[14:16], row[17:19]
    return int(hours) * 3600 + int(minutes) * 60 + int(seconds)


def read_last_second(path, reader=None):
    """last_second of the day-data file at `path`, read from the reader's CSV as it streams by,
    without holding the day (a whole day's JSON takes hundreds of megabytes). A damaged file
    gives the largest second of the blocks before the fault; a reader that fails raises
    ReaderError."""
    reader = reader or default_reader()
    if not _executable(reader):
        raise ReaderError("no day-file reader at %s: build the project first "
                          "(cmake --build build) or name it" % reader)
    last = None
    with tempfile.TemporaryFile() as errors:
        with subprocess.Popen([reader, "--csv", path], stdout=subprocess.PIPE,
                              stderr=errors) as done:
            lines = io.TextIOWrapper(done.stdout, encoding="utf-8", newline="")
            next(lines, None)  # the header
            for line in lines:
                second = _clock_second(line)
                last = second if last is None or second > last else last
        if done.returncode not in (0, 2):
            errors.seek(0)
            message = errors.read().decode("utf-8", "replace").strip()
            raise ReaderError("the reader could not decode %s: %s"
                              % (path, message or "status %d" % done.returncode))
    return last


# The output folder -----------------------------------------------------------------------------

def list_folder(folder, reader=None):
    """The days of an output folder as the reader lists them (dayfile_reader --list --json),
    which knows the names the engine writes by: {"days": [{"date": "2012-03-07", "report",
    "data", "copies": [...], "running_report", "running_data", "page", "running_page"}, ...],
    "overview"}, oldest day first, every path joined to `folder` and None for a file that is not
    there. "page" and "running_page" are the days' index pages, "overview" the overview's. A day
    file found both in its month folder and in the folder itself is the month folder's, the
    other among the copies."""
    try:
        listing = json.loads(_run_plain(reader, ["--list", "--json", folder],
                                        "list the output folder %s" % folder))
    except ValueError as error:
        raise ReaderError("the reader's listing of %s is no JSON: %s" % (folder, error))

    def joined(path):
        return None if path is None else os.path.join(folder, path)

    for day in listing["days"]:
        for role, path in day.items():
            if role == "copies":
                day[role] = [joined(copy) for copy in path]
            elif role != "date":
                day[role] = joined(path)
        day["date"] = datetime.date.fromisoformat(day["date"])
    listing["overview"] = joined(listing.get("overview"))
    return listing


# The day report --------------------------------------------------------------------------------

def report_rows(report, reader=None):
    """{tag: {"time", "number"}} of a day report, given as its path (a str or os.PathLike) or
    its lines (any iterable of str), as the reader reads it (dayfile_reader --report): a task's
    row is its tag, a time ("2012.03.07_23:39:06", None for the report's words for no data) and a
    number; the last row of a tag counts (a report written again after a restart follows the
    earlier one). ReportError when the report cannot be read."""
    if isinstance(report, (str, bytes, os.PathLike)):
        path, given = os.fsdecode(report), None
        try:
            open(path, "rb").close()
        except OSError as error:
            raise ReportError("the day report %s cannot be read: %s"
                              % (path, error.strerror or error)) from error
    else:
        path, given = "-", "".join(line if line.endswith("\n") else line + "\n"
                                   for line in report).encode("utf-8")
    try:
        text = _run_plain(reader, ["--report", path], "read the day report %s" % path, given)
        return json.loads(text)["rows"]
    except (ReaderError, ValueError, KeyError) as error:
        raise ReportError("the day report %s cannot be read: %s" % (path, error)) from error


_MISSING = object()


def report_row(report, tag, default=_MISSING, reader=None):
    """{"time", "number"} of the task's row of a day report (report_rows): pulsation, the time of
    the last registration and the full cycles since the engine started; stratification, the time
    of the day maximum and the maximum. `report` is the report's path or its lines.

    A report that cannot be read raises ReportError naming it. When the report has no row of the
    tag (a task the report does not list, an alarm tag's line, no tag at all), the default is
    returned when one is given (None, for a task that may be missing), else ReportError names
    the tag and the report."""
    rows = report_rows(report, reader)
    if tag and tag in rows:
        return rows[tag]
    if default is not _MISSING:
        return default
    where = ("the day report %s" % os.fsdecode(report)
             if isinstance(report, (str, bytes, os.PathLike)) else "the report lines given")
    if not tag:
        raise ReportError("no tag to look for in %s" % where)
    raise ReportError("no line of tag %s with a time and a number in %s" % (tag, where))


# The severity rule -----------------------------------------------------------------------------

def levels(figures, reader=None):
    """The severity rule of every page, applied by the reader (dayfile_reader --levels) to
    figures a page adds up itself: `figures` is a list of (used, whole, registered), whole None
    for none. Gives {"warning_percent": 80, "no_data_text": ..., "levels": [{"percent",
    "level"}, ...]}, a level ("ok", "warning", "alarm") and percentage per figure."""
    lines = "".join("%s %s %d\n" % (repr(float(used)) if used is not None else "-",
                                     repr(float(whole)) if whole is not None else "-",
                                     1 if registered else 0)
                    for used, whole, registered in figures)
    try:
        return json.loads(_run_plain(reader, ["--levels"], "apply the severity rule",
                                     lines.encode("ascii")))
    except ValueError as error:
        raise ReaderError("the reader's levels are no JSON: %s" % error)
