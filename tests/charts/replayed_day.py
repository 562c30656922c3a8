"""A short synthetic day replayed through the real engine over its two queues.

The day is 7 March 2012, one record every 72 seconds from 00:00:00 (1199 records, the last at
23:57:36), so that a day's charts span the whole time axis with few records. Every channel holds
a steady plant value except for these events:

- spray nozzle (stratification task 1): channel 63, the upper sector, is 60 degrees warmer than
  channel 62 from 12:00:00 until 14:00:00, so the value exceeds the limit of 40;
- feedwater line 1 (stratification task 3): channel 56, the lower sector, is 50 degrees warmer
  than channel 52 from 08:00:00 until 09:12:00, an exceedance below -40;
- surge line (stratification task 2): channel 69, the upper sector, is 30 degrees warmer than
  channel 68 from 21:00:00 until 23:00:00, a stratification below its limit of 60;
- the connecting line under the pressurizer (pulsation task 3, channel 60) swings between 280
  and 100 degrees in half-periods of 8 records from 06:00:00 on, 15 full periods;
- the four emergency boron-injection channels 74 to 77 are absent (NaN) all day, so their three
  pulsation tasks are never calculated and have no block in the day-data file.

The engine is ended with SIGTERM once it has answered every record; it writes the running day's
report and data as it stops.
"""

import calendar
import ctypes
import ctypes.util
import errno
import math
import os
import select
import signal
import struct
import subprocess
import time

INPUT_QUEUE = b"/vornakel_input_mq_t"
OUTPUT_QUEUE = b"/vornakel_output_mq_t"
INPUT_SIZE = 640
OUTPUT_SIZE = 304
CHANNELS = 78

DAY = (2012, 3, 7)
STEP = 72  # seconds between records
RECORDS = 1199  # below 1200, the shortest window of the pulsation integrators that swing here
START = calendar.timegm(DAY + (0, 0, 0))

PULSE_START = 300  # record index of 06:00:00
PULSE_HALF_PERIOD = 8  # records per level
PULSE_PERIODS = 15
SPRAY_EVENT = (600, 700)  # 12:00:00 to 14:00:00
FEEDWATER_EVENT = (400, 460)  # 08:00:00 to 09:12:00
SURGE_EVENT = (1050, 1150)  # 21:00:00 to 23:00:00


def record_values(index):
    """The 78 channel values of record `index`."""
    v = [0.0] * CHANNELS
    for c in range(0, 24):
        v[c] = 300.0  # hot legs of the four loops
    for c in range(24, 48):
        v[c] = 280.0  # cold legs
    for c in range(48, 52):
        v[c] = 16.0  # loop pressures
    for c in range(52, 60):
        v[c] = 220.0  # feedwater nozzles, top (52..55) and bottom (56..59)
    v[60] = 280.0  # connecting line under the pressurizer
    v[61] = 280.0  # connecting line at the main coolant line
    v[62] = v[63] = 280.0  # spray nozzle, lower and upper sector
    for c in range(64, 68):
        v[c] = 250.0  # make-up nozzles
    v[68] = v[69] = 300.0  # surge line, lower and upper sector
    for c in range(70, 74):
        v[c] = 220.0  # steam-generator lines
    for c in range(74, 78):
        v[c] = math.nan  # boron-injection lines: absent

    pulse_end = PULSE_START + 2 * PULSE_PERIODS * PULSE_HALF_PERIOD
    if PULSE_START <= index < pulse_end:
        half = (index - PULSE_START) // PULSE_HALF_PERIOD
        v[60] = 100.0 if half % 2 == 0 else 280.0
    if SPRAY_EVENT[0] <= index < SPRAY_EVENT[1]:
        v[63] = 340.0
    if FEEDWATER_EVENT[0] <= index < FEEDWATER_EVENT[1]:
        v[56] = 270.0
    if SURGE_EVENT[0] <= index < SURGE_EVENT[1]:
        v[69] = 330.0
    return v


def record_bytes(index):
    return struct.pack("<qq78d", START + STEP * index, 0, *record_values(index))


class _MqAttr(ctypes.Structure):
    _fields_ = [("mq_flags", ctypes.c_long), ("mq_maxmsg", ctypes.c_long),
                ("mq_msgsize", ctypes.c_long), ("mq_curmsgs", ctypes.c_long),
                ("reserved", ctypes.c_long * 4)]


def _librt():
    lib = ctypes.CDLL(ctypes.util.find_library("rt") or "librt.so.1", use_errno=True)
    lib.mq_open.restype = ctypes.c_int
    lib.mq_send.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint]
    lib.mq_receive.restype = ctypes.c_ssize_t
    lib.mq_receive.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_void_p]
    lib.mq_close.argtypes = [ctypes.c_int]
    lib.mq_unlink.argtypes = [ctypes.c_char_p]
    return lib


class Queues:
    """Both engine queues, opened without blocking as the engine's peers."""

    def __init__(self):
        self.rt = _librt()
        self.input = self._open(INPUT_QUEUE, os.O_WRONLY, INPUT_SIZE)
        self.output = self._open(OUTPUT_QUEUE, os.O_RDONLY, OUTPUT_SIZE)

    def _open(self, name, flags, size):
        attr = _MqAttr(0, 10, size, 0)
        mq = self.rt.mq_open(name, ctypes.c_int(flags | os.O_CREAT | os.O_NONBLOCK),
                             ctypes.c_uint(0o660), ctypes.byref(attr))
        if mq == -1:
            raise OSError(ctypes.get_errno(), "mq_open " + name.decode())
        return mq

    def try_send(self, data):
        if self.rt.mq_send(self.input, data, len(data), 0) == 0:
            return True
        if ctypes.get_errno() == errno.EAGAIN:
            return False
        raise OSError(ctypes.get_errno(), "mq_send")

    def try_receive(self):
        buffer = ctypes.create_string_buffer(8192)
        size = self.rt.mq_receive(self.output, buffer, 8192, None)
        if size >= 0:
            return buffer.raw[:size]
        if ctypes.get_errno() == errno.EAGAIN:
            return None
        raise OSError(ctypes.get_errno(), "mq_receive")

    def close(self):
        self.rt.mq_close(self.input)
        self.rt.mq_close(self.output)


def remove_queues():
    rt = _librt()
    rt.mq_unlink(INPUT_QUEUE)
    rt.mq_unlink(OUTPUT_QUEUE)


def replay(engine, settings, work, out, guard_seconds=300):
    """Runs the engine in `work` (with a copy of `settings`) writing day files into `out`, feeds
    the day and ends the engine. Returns the engine's log text. A guard of `guard_seconds` only
    keeps a hung engine from hanging the test."""
    os.makedirs(work, exist_ok=True)
    os.makedirs(out, exist_ok=True)
    with open(settings, "rb") as src, open(os.path.join(work, "settings.xml"), "wb") as dst:
        dst.write(src.read())
    log_path = os.path.join(work, "engine.log")
    remove_queues()
    queues = Queues()
    env = dict(os.environ, TZ="UTC")
    with open(log_path, "wb") as log:
        process = subprocess.Popen([engine, out], cwd=work, env=env, stdout=log,
                                   stderr=subprocess.STDOUT)
    try:
        sent = 0
        received = 0
        deadline = time.monotonic() + guard_seconds
        poller = select.poll()  # a queue descriptor is a file descriptor on Linux
        poller.register(queues.output, select.POLLIN)
        # The engine withholds the output of its first cycle: one answer fewer than records.
        while received < RECORDS - 1:
            if process.poll() is not None:
                raise RuntimeError("the engine ended early with status %d, see %s"
                                   % (process.returncode, log_path))
            if time.monotonic() > deadline:
                raise RuntimeError("the engine took %d of %d records before the guard ran out"
                                   % (received + 1, RECORDS))
            progressed = False
            while sent < RECORDS and queues.try_send(record_bytes(sent)):
                sent += 1
                progressed = True
            while queues.try_receive() is not None:
                received += 1
                progressed = True
            if not progressed:
                poller.poll(20)
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=guard_seconds)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        queues.close()
        remove_queues()
    with open(log_path, encoding="utf-8", errors="replace") as log:
        return log.read()
