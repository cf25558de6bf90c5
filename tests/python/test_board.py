"""SubBoard against the simulated sub board: registers, user ID, initial parameters, flash writes,
measurements, the exceptions of each failure and Ctrl-C."""

import os
import signal
import subprocess
import sys
import textwrap
import threading
import time

import numpy as np
import pytest

import voltaris
from conftest import CMD_START, CMD_STOP, STOP_START_KEY, XFER_WRITE, flash_file_text, simulator_record

QUICK = {"interval": "50"}  # the simulated board sends a block every 50 ms (records still come once a period)


def board(settings, model="QX81A", **options):
    return voltaris.SubBoard(simulate=model, settings=settings, simulate_options={**QUICK, **options})


def test_registers_and_the_user_id(settings):
    with board(settings, **{"user-id": "CAFE0001"}) as b:
        assert b.model == "QX81A" and not b.closed and not b.measuring
        assert b.read_word(0x1B) == 0x0151  # the model register
        b.write_word(0x20, 0xBEEF)
        assert b.read_word(0x20) == 0xBEEF
        assert b.user_id == 0xCAFE0001
        b.user_id = 0x12345678
        assert b.user_id == 0x12345678
        for call in (lambda: b.read_word(0x100), lambda: b.read_word(-1), lambda: b.write_word(0x20, 0x10000)):
            with pytest.raises(ValueError):
                call()
    assert b.closed
    with pytest.raises(ValueError, match="closed"):
        b.read_word(0x1B)


def test_initial_parameters_of_a_qx81c(settings, tmp_path):
    with board(settings, "QX81C") as b:
        values = b.initial_parameters()
        assert len(values) == 14 and values["APT"] == 1000
        values["APT"] = 1234
        b.write_initial_parameters(values)
        assert b.initial_parameters()["APT"] == 1234
        b.write_initial_parameters(list(values.values()))
        values["Termination Current Rate"] = 31
        with pytest.raises(ValueError, match="Input Range Error : 2 <= Termination Current Rate <= 30"):
            b.write_initial_parameters(values)
        with pytest.raises(ValueError, match="lack"):
            b.write_initial_parameters({"APT": 1})
        (tmp_path / "short.bin").write_bytes(b"\0" * 100)
        with pytest.raises(voltaris.Error, match="An initial data file holds 128 bytes"):
            b.write_initial_parameters(tmp_path / "short.bin")
        assert b.initial_parameters()["APT"] == 1234
    with board(settings, "QX81A") as b, pytest.raises(voltaris.Error, match=r"needs a QX81C \(detected: QX81A\)"):
        b.initial_parameters()


def snapshot_folder(tmp_path):
    return tmp_path / "data" / "Voltaris" / "snapshots"


def flash_history(tmp_path):
    """The flash-write history's lines as column lists, without the header."""
    lines = (snapshot_folder(tmp_path) / "flash-history.txt").read_bytes().decode("utf-8").split("\r\n")
    return [line.split("\t") for line in lines[1:] if line]


def test_a_flash_write_and_a_refused_one(settings, tmp_path, caplog):
    profile = tmp_path / "profile.txt"
    profile.write_bytes(flash_file_text(0x0151, 62, 0x1234, 0))
    caplog.set_level("INFO", logger="voltaris")
    with board(settings) as b:
        b.flash(profile)
        # A new ID is a change the user must confirm; without it nothing is written.
        with pytest.raises(voltaris.Error, match="Flash write not started: the ID change needs confirm=True"):
            b.flash(profile, id=0x1234ABCD)
        assert b.user_id == 0
        b.flash(profile, id=0x1234ABCD, confirm=True)
        assert b.user_id == 0x1234ABCD
    # Guarded as the window's and voltaris-cli's writes are: a snapshot before each attempt (taken before
    # the question about the ID) and after each write, and every attempt in the flash-write history (the
    # refused one too, though it does not count as a write).
    folder = snapshot_folder(tmp_path)
    assert len(list(folder.glob("*_before-flash*.txt"))) == 3 and len(list(folder.glob("*_after-flash*.txt"))) == 2
    history = flash_history(tmp_path)
    assert [line[6] for line in history] == ["Flash write success", "not started: ID change not confirmed",
                                             "Flash write success"]
    assert [line[5] for line in history] == ["0x00000000", "-", "0x1234ABCD"]
    assert all((folder / name).is_file() for name in (history[2][7], history[2][8]))
    notes = [r.getMessage() for r in caplog.records if r.name == "voltaris"]
    assert notes[0].startswith(f"Snapshot before the write: {folder}")
    assert "The flash-write history holds 1 write for user ID 0x00000000." in notes
    assert notes[-1].startswith(f"Snapshot after the write: {folder}")

    with board(settings, "QX81B") as b, pytest.raises(voltaris.Error, match="Flash Write Disabled"):
        b.flash(profile)
    with board(settings) as b, pytest.raises(voltaris.Error, match="open file error"):
        b.flash(tmp_path / "missing.txt")


def test_a_flash_write_without_a_snapshot_needs_its_option(settings, tmp_path):
    profile = tmp_path / "profile.txt"
    profile.write_bytes(flash_file_text(0x0151, 62, 0x1234, 0))
    # Where the snapshot folder should be stands a file: no snapshot can be kept.
    snapshot_folder(tmp_path).parent.mkdir(parents=True)
    snapshot_folder(tmp_path).write_text("in the way")
    record = tmp_path / "record.txt"
    with board(settings, record=str(record)) as b:
        with pytest.raises(voltaris.Error, match=r"^Flash write not started: no snapshot could be kept before it "
                                                 r"\(go_on_without_snapshot=True writes without one\)$"):
            b.flash(profile, id=0x0000ABCD, confirm=True)
        assert b.user_id == 0
    assert not any(r[1] == XFER_WRITE for r in simulator_record(record))
    with board(settings) as b:
        b.flash(profile, id=0x0000ABCD, confirm=True, go_on_without_snapshot=True)
        assert b.user_id == 0x0000ABCD


@pytest.mark.parametrize("fault, error, text", [
    ("verify", voltaris.VerifyError, "Verify error"),
    # The I2C error the write never recovered from is the cause of the end the window shows.
    ("i2c", voltaris.I2cError, "Flash write aborted."),
    ("step-silent", voltaris.FlashWriteAborted, "Flash write aborted."),
    ("unplug", voltaris.Disconnected, "USB communication error"),
])
def test_each_failed_flash_write_raises_its_exception(settings, tmp_path, fault, error, text):
    profile = tmp_path / "profile.txt"
    profile.write_bytes(flash_file_text(0x0151, 62, 0x1234, 0))
    with board(settings, fault=fault) as b:
        with pytest.raises(error) as raised:
            b.flash(profile)
    assert str(raised.value) == text and raised.value.status == error.status
    assert issubclass(error, voltaris.Error)


def test_the_board_cannot_be_opened(settings):
    with pytest.raises(voltaris.NotFound, match="^Sub board was not found$") as raised:
        voltaris.SubBoard(simulate="QX81A", device="some other board", settings=settings)
    assert raised.value.status == 3
    with pytest.raises(voltaris.NoAnswer, match="^No answer from the sub board$"):
        board(settings, fault="silent")
    with pytest.raises(ValueError, match="unknown model"):
        voltaris.SubBoard(simulate="QX99", settings=settings)
    with pytest.raises(ValueError, match="unknown --simulate-fault"):
        board(settings, fault="gremlins")
    with pytest.raises(ValueError, match="need simulate"):
        voltaris.SubBoard(settings=settings, simulate_options={"fault": "silent"})


def test_a_register_without_answer(settings):
    with board(settings, fault="silent-later") as b:
        with pytest.raises(voltaris.NoAnswer, match="No answer from the sub board for register 0x1B"):
            b.read_word(0x1B)


def test_measure_records_in_both_modes(settings, tmp_path):
    record = tmp_path / "record.txt"
    with board(settings, record=str(record)) as b:
        records = list(b.measure(count=3))
        assert not b.measuring
        extended = list(b.measure(count=2, extended=True, period=2))
        info = b.info
    assert info["model"] == "QX81A" and info["period_s"] == 2 and info["comm_type"] == "I2C"
    voltaris.write_log(tmp_path / "run.txt", np.array(extended), info=info, settings=settings)
    log = voltaris.read_log(tmp_path / "run.txt", settings=settings)
    assert log.extended and log.info == info
    back, sent = log.records, np.array(extended)
    assert all((back[name] == sent[name]).all() for name in voltaris.RECORD_DTYPE.names)
    # Item 13 is shown as Hex32 by the test's settings: its field holds item 14 too.
    assert (np.delete(back["items"], 12, axis=1) == np.delete(sent["items"], 12, axis=1)).all()
    assert [r.dtype for r in records] == [voltaris.RECORD_DTYPE] * 3
    array = np.array(records, dtype=voltaris.RECORD_DTYPE)
    assert (np.diff(array["time"]) >= np.timedelta64(0, "s")).all()
    assert ((array["rsoc"] <= 100) & (array["volt"] > 2500) & (array["volt"] < 4500)).all()
    assert extended[0].dtype == voltaris.EXTENDED_RECORD_DTYPE and extended[0]["items"].shape == (29,)
    # Each measurement ended with "Stop measure"; the extended one was opened with the mode.
    reports = simulator_record(record)
    starts = [i for i, r in enumerate(reports) if r[1] == CMD_START]
    assert reports[-1][1] == CMD_STOP and reports[-1][2] == STOP_START_KEY
    assert any(r[1] == CMD_STOP for r in reports[starts[0]:starts[-1]])


def test_leaving_the_loop_stops_the_board(settings):
    with board(settings) as b:
        for _ in b.measure():
            assert b.measuring
            break
        assert not b.measuring
        with pytest.raises(ZeroDivisionError):
            for _ in b.measure():
                1 / 0
        assert not b.measuring
        started = time.monotonic()
        assert len(list(b.measure(duration=1.5))) in (1, 2)
        assert time.monotonic() - started < 10
        # A register read inside the loop goes to the same board.
        for _ in b.measure(count=1):
            assert b.read_word(0x1B) == 0x0151
        with pytest.raises(ValueError, match="exclude each other"):
            b.measure(count=1, duration=1)
        with pytest.raises(ValueError, match="period must be 1 to 300"):
            b.measure(period=0)


def test_waits_let_other_threads_run(settings):
    """A record takes a period to come; the wait for it must not hold the GIL, or a thread that only
    sleeps and counts gets no turn until the measurement ends."""
    ticks, stop = [0], threading.Event()

    def count():
        while not stop.is_set():
            ticks[0] += 1
            time.sleep(0.01)

    with board(settings) as b:
        counter = threading.Thread(target=count)
        counter.start()
        try:
            before = ticks[0]
            assert len(list(b.measure(period=1, count=3))) == 3  # two periods at least
            during = ticks[0] - before
        finally:
            stop.set()
            counter.join()
    assert during >= 10, during


def test_a_measurement_the_board_ends(settings):
    with board(settings, fault="comm-error:1") as b:
        got = []
        with pytest.raises(voltaris.CommunicationError, match="^Communication error$"):
            for r in b.measure():
                got.append(r)
        assert len(got) == 1 and not b.measuring
    with board(settings, fault="unplug:2") as b:
        with pytest.raises(voltaris.Disconnected, match="^Disconnect the USB device$"):
            for _ in b.measure():
                pass


def test_ctrl_c_stops_the_measurement(settings, tmp_path):
    record = tmp_path / "record.txt"
    script = textwrap.dedent(f"""
        import sys, voltaris
        board = voltaris.SubBoard(simulate="QX81A", settings={settings!r},
                                  simulate_options={{"interval": "50", "record": {str(record)!r}}})
        try:
            for r in board.measure():
                print("record", flush=True)
        except KeyboardInterrupt:
            print("interrupted", board.measuring, flush=True)
        board.close()
    """)
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True, env=os.environ)
    try:
        assert child.stdout.readline().strip() == "record"
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=60)
    finally:
        child.kill()
    assert child.returncode == 0
    assert out.splitlines()[-1] == "interrupted False"
    reports = simulator_record(record)
    assert reports[-1][1] == CMD_STOP and any(r[1] == CMD_START for r in reports)
