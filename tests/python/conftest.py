"""Fixtures of the Python package's tests: a settings file of the test's own, log texts, and the
voltaris-cli program of the same build (the C++ writer and loader the package must agree with)."""

import os
import subprocess

import pytest

CLI = os.environ.get("VOLTARIS_CLI", "")

ITEM_NAMES = [f"Item{k}" for k in range(1, 30)]
ITEM_NAMES[0] = "ITE"
ITEM_NAMES[4] = "AmbientTemp"
# Item modes: Dec, except a temperature (item 5), a Hex16 (item 11) and a Hex32 pair (items 13-14).
ITEM_MODES = [0] * 29
ITEM_MODES[4] = 2
ITEM_MODES[10] = 1
ITEM_MODES[12] = 3


def write_settings(path, period=1, names=ITEM_NAMES, modes=ITEM_MODES):
    lines = ["[Comm]", f"ReceiveInterval={period}", "I2cClock=100", "CommType=0", "[LogItem]"]
    for k, (name, mode) in enumerate(zip(names, modes), start=1):
        lines += [f"ItemName{k}={name}", f"ItemMode{k}={mode}"]
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")
    return str(path)


@pytest.fixture(autouse=True)
def own_config_folder(tmp_path, monkeypatch):
    """No test reads or writes the developer's own settings file, snapshots or flash-write history."""
    monkeypatch.setenv("XDG_CONFIG_HOME", str(tmp_path / "config"))
    monkeypatch.setenv("XDG_DATA_HOME", str(tmp_path / "data"))


@pytest.fixture
def settings(tmp_path):
    return write_settings(tmp_path / "Voltaris.ini")


@pytest.fixture
def cli(settings):
    """Runs voltaris-cli with the test's settings file; returns the finished process."""
    if not CLI:
        pytest.skip("VOLTARIS_CLI is not set (ctest sets it)")

    def run(*args, check=True):
        done = subprocess.run([CLI, "--settings", settings, *map(str, args)], capture_output=True, text=True,
                              timeout=120)
        if check and done.returncode != 0:
            raise AssertionError(f"voltaris-cli {args} ended with {done.returncode}: {done.stderr}")
        return done

    run.settings = settings
    return run


INFO_LINE = ("<<Information>> Detect IC : QX81A    Period of measure : 2s    I2C clock frequency : 100kHz"
             "    GUI : Version 1.0.0.0")
NORMAL_TITLE = ("<<Title>> Date/Time,RSOC[%],Temp[C],Volt[mV],ITE[(x10)%],Temp2[C],Acurrent[uV],"
                "MaxCellVolt[mV],MinCellVolt[mV],MinDcurrent[uV]")


def log_text(lines, extended=False, info=INFO_LINE):
    head = ["<<Extended Mode LogData>>"] if extended else []
    head.append(info)
    head.append(("<<Title>> Date/Time,RSOC[%],Temp[C],Volt[mV]," + ",".join(ITEM_NAMES)) if extended
                else NORMAL_TITLE)
    return ("\r\n".join(head + list(lines)) + "\r\n").encode("cp1252")


def extended_line(time, rsoc, temp, volt, items):
    return f"{time},{rsoc},{temp},{volt}," + ",".join(items)


def flash_file_text(profile_id, blocks, file_id, id32):
    """A flash-write file: `blocks` blocks of 128 bytes, erased except the profile ID (word 0), the file
    ID (word 1) and the 32-bit ID (words 64 and 65), as upper-case hexadecimal in lines of 256."""
    image = bytearray(b"\xff" * (blocks * 128))

    def put(word, value):
        stored = (value - 0x55AA) & 0xFFFF
        image[2 * word:2 * word + 2] = bytes((stored & 0xFF, stored >> 8))

    put(0, profile_id)
    put(1, file_id)
    put(64, id32 & 0xFFFF)
    put(65, id32 >> 16)
    text = image.hex().upper()
    return "".join(text[i:i + 256] + "\r\n" for i in range(0, len(text), 256)).encode("ascii")


def simulator_record(path):
    """The reports the simulated board received (simulate_options "record"), as bytes each."""
    with open(path) as f:
        return [bytes.fromhex(line.strip()) for line in f if line.strip()]


CMD_STOP, CMD_START, STOP_START_KEY = 0x00, 0x03, 0x5A
XFER_WRITE = 0x09  # a block of a flash write
