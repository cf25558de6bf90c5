"""read_log and write_log against the C++ loader and writer (voltaris-cli convert runs both)."""

import numpy as np
import pytest

import voltaris
from conftest import ITEM_NAMES, extended_line, log_text, write_settings

NORMAL_LINES = [
    "2024/03/01 10:00:00,100,25.3,4180,1000,24.9,-1200,4181,4179,-1250",
    "2024/03/01 10:00:02,Standby,25.4,4179,999,25.0,-1201,4180,4178,-1251",
    "2024/03/01 10:00:04,99,-3.5,4170,995,-0.1,32767,4171,4169,-32768",
]
# Damaged lines, read field by field as far as they go: doubled separators, blanks, a cut line, text
# inside numbers (the seconds too), a value beyond 16 bits for Acurrent, fields past the last.
DAMAGED_LINES = [
    "2024/03/01 10:00:06,,98,, 25.5 ,4160,990,25.1,-1210,4161,4159,-1260",
    "2024/03/01 10:00:08,97,25.6",
    "2024/03/01 10:00:1x,96abc,25.7z,41x0,985,25.2,70000,4151,4149,-1270,55,66",
]
# Time stamps that name no real time: February 30, 24:00:00, month 13.
TIMELESS_LINES = [
    "2024/02/30 10:00:12,95,25.8,4140,980,25.3,-1220,4141,4139,-1280",
    "2024/03/01 24:00:00,94,25.9,4130,975,25.4,-1230,4131,4129,-1290",
    "2024/13/01 10:00:00,93,26.0,4120,970,25.5,-1240,4121,4119,-1300",
]


def items_of(rsoc):
    items = [str(1000 - rsoc)] + [str(k) for k in range(2, 30)]
    items[4] = "24.9"  # a temperature item
    items[10] = "0x1A2B"
    items[12] = "0x12345678"  # a Hex32 pair: item 14 stands on its own too
    items[13] = "0x1234"
    items[17] = "-1200"  # Acurrent's mirror
    return items


EXTENDED_LINES = [
    extended_line("2024/03/01 10:00:00", 100, "25.3", 4180, items_of(100)),
    extended_line("2024/03/01 10:00:02", "Standby", "25.4", 4179, items_of(99)),
]


def write(tmp_path, name, data):
    path = tmp_path / name
    path.write_bytes(data)
    return path


def test_normal_log_reads_every_figure_and_the_information_line(tmp_path, settings):
    log = voltaris.read_log(write(tmp_path, "n.txt", log_text(NORMAL_LINES)), settings=settings)
    assert not log.extended and len(log) == 3
    assert log.records.dtype == voltaris.RECORD_DTYPE
    assert log.info == {"model": "QX81A", "period_s": 2, "comm_type": "I2C", "i2c_clock_khz": 100,
                        "gui": "Version 1.0.0.0"}
    r = log.records
    assert list(r["time"]) == [np.datetime64("2024-03-01T10:00:00"), np.datetime64("2024-03-01T10:00:02"),
                               np.datetime64("2024-03-01T10:00:04")]
    assert list(r["rsoc"]) == [100, voltaris.STANDBY, 99]
    assert list(r["temp"]) == [25.3, 25.4, -3.5]
    assert list(r["volt"]) == [4180, 4179, 4170]
    assert list(r["ite"]) == [1000, 999, 995]
    assert list(r["temp2"]) == [24.9, 25.0, -0.1]
    assert list(r["acurrent"]) == [-1200, -1201, 32767]
    assert list(r["max_cell_volt"]) == [4181, 4180, 4171]
    assert list(r["min_cell_volt"]) == [4179, 4178, 4169]
    assert list(r["min_dcurrent"]) == [-1250, -1251, -32768]
    assert log.item_names == ITEM_NAMES


def test_extended_log_reads_the_items_and_their_mirrored_figures(tmp_path, settings):
    log = voltaris.read_log(write(tmp_path, "e.txt", log_text(EXTENDED_LINES, extended=True)), settings=settings)
    assert log.extended and log.records.dtype == voltaris.EXTENDED_RECORD_DTYPE
    items = log.records["items"]
    assert items.shape == (2, 29) and items.dtype == np.uint32
    assert list(items[0, :4]) == [900, 2, 3, 4]
    assert items[0, 4] == 2981  # 24.9 C back into 0.1 K
    assert items[0, 10] == 0x1A2B and items[0, 12] == 0x12345678 and items[0, 13] == 0x1234
    assert items[0, 17] == 2**32 - 1200
    # The normal figures are the items that mirror them.
    assert list(log.records["ite"]) == [900, 901]
    assert log.records["temp2"][0] == pytest.approx(24.9)
    assert log.records["acurrent"][0] == -1200
    assert log.records["rsoc"][1] == voltaris.STANDBY


def test_damaged_lines_read_as_the_window_reads_them(tmp_path, cli):
    """Both readings written by the same C++ writer must give the same bytes."""
    cut = DAMAGED_LINES[1]
    cases = [
        (False, NORMAL_LINES + DAMAGED_LINES, "--normal"),
        # A normal-mode record's items are made from its figures; a line cut before Temp2 has the
        # figure 0.0 C, which the extended-mode window shows as -273.2 C (its raw item stays 0).
        (False, [line for line in NORMAL_LINES + DAMAGED_LINES if line != cut], "--extended"),
        (True, EXTENDED_LINES + ["2024/03/01 10:00:04,93,,x,0x,1.,-,0xZZ,,,5"], "--normal"),
        (True, EXTENDED_LINES + ["2024/03/01 10:00:04,93,,x,0x,1.,-,0xZZ,,,5"], "--extended"),
    ]
    for extended, lines, mode in cases:
        src = write(tmp_path, "damaged.txt", log_text(lines, extended=extended))
        cli("convert", src, "--out", tmp_path / "cpp.txt", mode)
        voltaris.write_log(tmp_path / "py.txt", voltaris.read_log(src, settings=cli.settings),
                           extended=mode == "--extended", settings=cli.settings)
        assert (tmp_path / "py.txt").read_bytes() == (tmp_path / "cpp.txt").read_bytes(), (extended, mode)


def test_times_that_name_no_real_time_are_nat_and_written_as_zeros(tmp_path, settings):
    log = voltaris.read_log(write(tmp_path, "d.txt", log_text(DAMAGED_LINES + TIMELESS_LINES)), settings=settings)
    times = log.records["time"]
    assert times[2] == np.datetime64("2024-03-01T10:00:01")  # "1x" seconds read as far as they go
    assert np.isnat(times[3:]).all()
    assert log.records["rsoc"][3:].tolist() == [95, 94, 93]
    voltaris.write_log(tmp_path / "out.txt", log, settings=settings)
    lines = (tmp_path / "out.txt").read_bytes().split(b"\r\n")
    assert lines[2 + 3].startswith(b"0000/00/00 00:00:00,95,25.8,4140,")


def test_a_marker_after_data_lines_gives_every_row_its_items(tmp_path, settings, cli):
    text = log_text(NORMAL_LINES[:2]) + log_text(EXTENDED_LINES, extended=True)
    src = write(tmp_path, "mixed.txt", text)
    log = voltaris.read_log(src, settings=settings)
    assert log.extended and len(log) == 4
    assert log.records["items"][0, 0] == 1000  # ITE mirrored from the normal line
    cli("convert", src, "--out", tmp_path / "cpp.txt", "--extended")
    voltaris.write_log(tmp_path / "py.txt", log, settings=settings)
    assert (tmp_path / "py.txt").read_bytes() == (tmp_path / "cpp.txt").read_bytes()


@pytest.mark.parametrize("extended", [False, True])
def test_files_of_the_cpp_writer_come_back_byte_for_byte(tmp_path, cli, extended):
    hand = write(tmp_path, "hand.txt",
                 log_text(EXTENDED_LINES if extended else NORMAL_LINES, extended=extended))
    original = tmp_path / "original.txt"
    cli("convert", hand, "--out", original, "--extended" if extended else "--normal")
    log = voltaris.read_log(original, settings=cli.settings)
    voltaris.write_log(tmp_path / "again.txt", log, settings=cli.settings)
    assert (tmp_path / "again.txt").read_bytes() == original.read_bytes()
    # And across the modes, as voltaris-cli converts.
    other = "--normal" if extended else "--extended"
    cli("convert", original, "--out", tmp_path / "cpp_other.txt", other)
    voltaris.write_log(tmp_path / "py_other.txt", log, extended=not extended, settings=cli.settings)
    assert (tmp_path / "py_other.txt").read_bytes() == (tmp_path / "cpp_other.txt").read_bytes()


def test_bare_records_written_and_read_back(tmp_path, settings):
    records = np.zeros(3, dtype=[("time", "M8[ms]"), ("rsoc", "i8"), ("temp", "f4"), ("volt", "i4"),
                                 ("ite", "i4"), ("temp2", "f8"), ("acurrent", "i4"), ("max_cell_volt", "i4"),
                                 ("min_cell_volt", "i4"), ("min_dcurrent", "i4"), ("extra", "f8")])
    records["time"] = np.datetime64("1999-12-31T23:59:59") + np.arange(3) * np.timedelta64(1, "s")
    records["rsoc"] = [50, 49, 4294967295]
    records["temp"] = [20.5, 20.25, -1]
    records["volt"] = 3700
    path = tmp_path / "bare.txt"
    voltaris.write_log(path, records, settings=settings)
    text = path.read_bytes().decode("cp1252").split("\r\n")
    # The header of bare records: no model, the settings' period and clock.
    assert text[0] == ("<<Information>> Detect IC :     Period of measure : 1s    I2C clock frequency : 100kHz"
                       "    GUI : Version 1.0.0.0")
    assert text[2].startswith("1999/12/31 23:59:59,50,20.5,3700,")
    voltaris.write_log(path, records, settings=settings, info={"model": "QX81C", "period_s": 300,
                                                                "comm_type": "SOLO"})
    assert path.read_bytes().decode("cp1252").split("\r\n")[0] == (
        "<<Information>> Detect IC : QX81C    Period of measure : 300s    CommType : SOLO    GUI : Version 1.0.0.0")
    for bad in ({"comm_type": "SPI"}, {"period_s": 70000}):
        with pytest.raises(ValueError, match="info"):
            voltaris.write_log(path, records, settings=settings, info=bad)
    voltaris.write_log(path, records, settings=settings)
    back = voltaris.read_log(path, settings=settings).records
    assert list(back["time"]) == list(records["time"].astype("M8[s]"))
    assert list(back["rsoc"]) == [50, 49, voltaris.STANDBY]


def test_records_the_writer_cannot_take(tmp_path, settings):
    path = tmp_path / "keep.txt"
    path.write_bytes(b"older file")
    with pytest.raises(ValueError, match="lack the field \"temp\""):
        voltaris.write_log(path, np.zeros(2, dtype=[("time", "M8[s]"), ("rsoc", "u4")]), settings=settings)
    with pytest.raises(ValueError, match="structured array"):
        voltaris.write_log(path, np.zeros(2), settings=settings)
    far = np.zeros(1, dtype=voltaris.RECORD_DTYPE)
    far["time"] = np.datetime64("12000-01-01T00:00:00")
    with pytest.raises(ValueError, match="record 0: the time lies outside"):
        voltaris.write_log(path, far, settings=settings)
    assert path.read_bytes() == b"older file"


def test_files_that_cannot_be_read_or_written(tmp_path, settings):
    with pytest.raises(FileNotFoundError, match="missing.txt"):
        voltaris.read_log(tmp_path / "missing.txt", settings=settings)
    with pytest.raises(OSError):
        voltaris.read_log(tmp_path, settings=settings)
    with pytest.raises(FileNotFoundError, match="settings file"):
        voltaris.read_log(tmp_path / "x.txt", settings=tmp_path / "nope.ini")
    log = voltaris.read_log(write(tmp_path, "n.txt", log_text(NORMAL_LINES)), settings=settings)
    with pytest.raises(OSError, match="no_such_folder"):
        voltaris.write_log(tmp_path / "no_such_folder" / "x.txt", log, settings=settings)


def test_a_log_without_records(tmp_path, settings):
    for extended in (False, True):
        log = voltaris.read_log(write(tmp_path, "empty.txt", log_text([], extended=extended)), settings=settings)
        assert len(log) == 0 and log.extended == extended
        assert log.records.dtype == (voltaris.EXTENDED_RECORD_DTYPE if extended else voltaris.RECORD_DTYPE)
    log = voltaris.read_log(write(tmp_path, "nothing.txt", b""), settings=settings)
    assert len(log) == 0 and log.info == {}


def test_without_settings_the_users_own_file_names_the_items(tmp_path):
    # XDG_CONFIG_HOME points into tmp_path (conftest): nothing there gives the default names.
    log = voltaris.read_log(write(tmp_path, "e.txt", log_text(EXTENDED_LINES, extended=True)))
    assert log.item_names[1] == "TimeToEmpty"
    (tmp_path / "config" / "Voltaris").mkdir(parents=True)
    write_settings(tmp_path / "config" / "Voltaris" / "Voltaris.ini", names=[f"N{k}" for k in range(29)])
    assert voltaris.read_log(tmp_path / "e.txt").item_names[1] == "N1"


def test_to_pandas(tmp_path, settings):
    pandas = pytest.importorskip("pandas")
    normal = voltaris.read_log(write(tmp_path, "n.txt", log_text(NORMAL_LINES)), settings=settings).to_pandas()
    assert isinstance(normal, pandas.DataFrame)
    assert list(normal.columns) == list(voltaris.RECORD_DTYPE.names)
    assert normal["rsoc"].tolist() == [100, voltaris.STANDBY, 99]
    assert str(normal["time"].dtype).startswith("datetime64")

    names = list(ITEM_NAMES)
    names[2] = "ITE"  # the same name twice keeps both columns
    dup = write_settings(tmp_path / "dup.ini", names=names)
    ext = voltaris.read_log(write(tmp_path, "e.txt", log_text(EXTENDED_LINES, extended=True)), settings=dup)
    frame = ext.to_pandas()
    assert "ITE" in frame.columns and "ITE (3)" in frame.columns and "Item2" in frame.columns
    assert frame.shape == (2, 10 + 29)
    assert frame["ITE"].tolist() == [900, 901]
