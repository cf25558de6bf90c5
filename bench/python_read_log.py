#!/usr/bin/env python3
"""voltaris.read_log against pandas.read_csv on the same million-record log file, in one process, and
the memory a read takes against the size of the array it returns.

Usage: PYTHONPATH=<build>/python python3 bench/python_read_log.py [records]   (default 1000000)

Prints "RESULT <key> <value>" lines for bench/run, per mode: py_read_s_<mode>, py_read_cpu_s_<mode>,
py_pandas_s_<mode>, py_pandas_cpu_s_<mode>, py_memory_ratio_<mode>.
"""

import os
import subprocess
import sys
import tempfile
import time

import numpy as np
import pandas

import voltaris

# Run in a fresh interpreter: the rise of the peak resident memory over a read_log, against the
# array's own size.
MEMORY_PROBE = r"""
import sys, numpy, voltaris
def status(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) * 1024
before = status("VmRSS")
records = voltaris.read_log(sys.argv[1], settings=sys.argv[2]).records
print(status("VmHWM") - before, records.nbytes)
"""


def make_log(path, extended, count, settings):
    rng = np.random.default_rng(42)
    records = np.zeros(count, dtype=voltaris.EXTENDED_RECORD_DTYPE if extended else voltaris.RECORD_DTYPE)
    records["time"] = np.datetime64("2024-01-01T00:00:00") + np.arange(count)
    records["rsoc"] = rng.integers(0, 101, count)
    records["temp"] = rng.integers(-200, 601, count) / 10
    records["volt"] = rng.integers(3000, 4201, count)
    records["ite"] = rng.integers(0, 1001, count)
    records["temp2"] = (rng.integers(2500, 3301, count) - 2732) / 10
    records["acurrent"] = rng.integers(-3000, 3001, count)
    records["max_cell_volt"] = rng.integers(3000, 4201, count)
    records["min_cell_volt"] = rng.integers(3000, 4201, count)
    records["min_dcurrent"] = rng.integers(-3000, 1, count)
    if extended:
        records["items"] = rng.integers(0, 65536, (count, 29))
    voltaris.write_log(path, records, settings=settings)


def timed(work):
    wall, cpu = time.perf_counter(), time.process_time()
    result = work()
    return result, time.perf_counter() - wall, time.process_time() - cpu


def bench(mode, count, folder):
    extended = mode == "extended"
    settings = os.path.join(folder, "Voltaris.ini")
    open(settings, "w").close()  # empty: the default item names and modes
    path = os.path.join(folder, f"{mode}.txt")
    make_log(path, extended, count, settings)
    voltaris.read_log(path, settings=settings)  # the file in the page cache for both readers

    probe = subprocess.run([sys.executable, "-c", MEMORY_PROBE, path, settings], capture_output=True, text=True,
                           check=True)
    rise, nbytes = map(int, probe.stdout.split())

    log, read, read_cpu = timed(lambda: voltaris.read_log(path, settings=settings))
    skip = 3 if extended else 2
    frame, csv, csv_cpu = timed(lambda: pandas.read_csv(path, sep=",", header=None, skiprows=skip))
    assert len(log) == len(frame) == count, (len(log), len(frame))

    print(f"\n{mode} mode, {count} records, file {os.path.getsize(path) / 1e6:.1f} MB")
    print(f"  read_log         {read:8.3f} s  cpu {read_cpu:7.3f} s  ({read / csv:.3f}x pandas by wall, "
          f"{read_cpu / csv_cpu:.3f}x by cpu)")
    print(f"  pandas.read_csv  {csv:8.3f} s  cpu {csv_cpu:7.3f} s")
    print(f"  memory: peak rise {rise / 1e6:.1f} MB for an array of {nbytes / 1e6:.1f} MB ({rise / nbytes:.3f}x)")
    for key, value in (("py_read_s", read), ("py_read_cpu_s", read_cpu), ("py_pandas_s", csv),
                       ("py_pandas_cpu_s", csv_cpu), ("py_memory_ratio", rise / nbytes)):
        print(f"RESULT {key}_{mode} {value:.6f}")


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    with tempfile.TemporaryDirectory() as folder:
        for mode in ("normal", "extended"):
            bench(mode, count, folder)


if __name__ == "__main__":
    main()
