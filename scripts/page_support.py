"""What the page commands (day_charts.py, fatigue_overview.py) share: their usage errors and
one-line failures, matplotlib as they draw with it, relative links, number texts and how far a
running day reaches. Where a day's files and pages are, the day-file reader says (dayfile.py)."""

import argparse
import math
import os
import sys
import urllib.parse


class Failure(Exception):
    """An error that ends the command with a one-line message."""


class ArgumentParser(argparse.ArgumentParser):
    """A wrong command line: the usage and "PROGRAM: message" on standard error, status 1."""

    def __init__(self, program, **options):
        super().__init__(**options)
        self.program = program

    def error(self, message):
        self.print_usage(sys.stderr)
        print("%s: %s" % (self.program, message), file=sys.stderr)
        sys.exit(1)


def run(program, work, args):
    """work(args)'s exit status; a Failure, or a file or folder that cannot be used, ends the
    command with one line on standard error and status 1."""
    try:
        return work(args)
    except (Failure, OSError) as failure:
        print("%s: %s" % (program, failure), file=sys.stderr)
        return 1


def load_matplotlib():
    """pyplot, drawing into files, with a font that has the Cyrillic letters of the titles."""
    try:
        import matplotlib
        matplotlib.use("Agg")
        from matplotlib import pyplot
    except ImportError:
        hint = "install the Debian package python3-matplotlib"
        if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
            hint += ", and run this script with /usr/bin/python3, not with %s" % sys.executable
        raise Failure("matplotlib is missing: " + hint)
    matplotlib.rcParams["font.family"] = "DejaVu Sans"
    matplotlib.rcParams["axes.unicode_minus"] = True
    return pyplot


def so_far_text(second):
    """What a running day's page says of how far the day's files reach: "по состоянию на
    13:00:00" for the largest second of its samples, "записей пока нет" without one."""
    if second is None:
        return "записей пока нет"
    second = int(second)
    return "по состоянию на %02d:%02d:%02d" % (second // 3600, second // 60 % 60, second % 60)


def link(target, folder):
    """The relative link from a page in `folder` to `target`."""
    return urllib.parse.quote(os.path.relpath(target, folder).replace(os.sep, "/"))


def percent_text(percent):
    """A share of a limit or permitted number as both pages write it, to one decimal:
    "270.2 %", "80.0 %"; "—" for none."""
    return "—" if percent is None else "%.1f %%" % percent


def number_text(value):
    """A number in its short form, "—" for none or NaN."""
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return "—"
    return "%g" % value
