"""Day-data files and day reports for tests, written byte by byte.

A day-data file is the date head "DD.MM.YYYY" (ten ASCII bytes) and task blocks back to back,
little-endian, without padding:

    int32 kind (1 pulsation, 2 stratification), int32 task number, int32 value count N,
    int32 result count K and K results:
        pulsation point      int32 point kind, int32 second, double value1, double value2
        stratification       int32 second, double value1, double value2, double value3
    uint32 record count R and R records: int32 second, N doubles.

A report line of a task is its tag in 30 bytes, the time in 25, the number in 30, the
permitted value or limit in 30 and the description; widths count bytes of UTF-8.
"""

import struct

PULSATION = 1
STRATIFICATION = 2


def head(day, month, year):
    return ("%02d.%02d.%04d" % (day, month, year)).encode("ascii")


def pulsation_block(task, points, records=()):
    """points: (kind, second, value1); records: (second, nozzle temperature, stress-equivalent
    temperature difference)."""
    data = struct.pack("<iiii", PULSATION, task, 2, len(points))
    for kind, second, value in points:
        data += struct.pack("<iidd", kind, second, value, 0.0)
    data += struct.pack("<I", len(records))
    for second, first, second_value in records:
        data += struct.pack("<idd", second, first, second_value)
    return data


def stratification_block(task, residuals=(), records=()):
    """residuals: (second, value); records: (second, stratification value)."""
    data = struct.pack("<iiii", STRATIFICATION, task, 2, len(residuals))
    for second, value in residuals:
        data += struct.pack("<iddd", second, value, 0.0, value)
    data += struct.pack("<I", len(records))
    for second, value in records:
        data += struct.pack("<idd", second, value, 0.0)
    return data


def block(kind, task, records, value_count):
    """A block of another kind without results: records are (second, [values])."""
    data = struct.pack("<iiiiI", kind, task, value_count, 0, len(records))
    for second, values in records:
        data += struct.pack("<i%dd" % len(values), second, *values)
    return data


def alternating_marks(count, first_kind=0, start_second=60, step=60):
    """`count` cycle marks of alternating kinds, as the engine sends them."""
    return [((first_kind + i) % 2, start_second + i * step, 100.0 + i) for i in range(count)]


def field(text, width):
    return text + " " * max(0, width - len(text.encode("utf-8")))


def report_line(tag, when, number, bound, text="описание"):
    return field(tag, 30) + field(when, 25) + field(number, 30) + field(bound, 30) + text
