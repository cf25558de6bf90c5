"""stats (and accuracy) give what voltaris-cli gives for the same log: the same core, as Python objects."""

import datetime
import json

import numpy as np
import pytest

import voltaris
from conftest import extended_line, log_text

# A discharge at 2 s steps with a gap, a Standby row and a current that changes.
NORMAL_LINES = [
    "2024/03/01 10:00:00,100,25.0,4180,1000,25.0,-1000,4180,4180,-1000",
    "2024/03/01 10:00:02,99,25.1,4170,990,25.0,-1000,4170,4170,-1000",
    "2024/03/01 10:00:04,Standby,25.2,4160,980,25.0,-2000,4160,4160,-2000",
    "2024/03/01 10:00:06,97,25.3,4150,970,25.0,-2000,4150,4150,-2000",
    "2024/03/01 10:01:06,96,25.4,4140,960,25.0,-500,4140,4140,-500",
    "2024/03/01 10:01:08,95,25.5,4130,950,25.0,-500,4130,4130,-500",
]


def extended_lines():
    lines = []
    for i, line in enumerate(NORMAL_LINES):
        f = line.split(",")
        items = [str(k) for k in range(29)]
        items[17] = str(int(f[6]) * 2)  # item 18, Acurrent's mirror, is what extended-mode stats read
        lines.append(extended_line(f[0], f[1], f[2], f[3], items))
    return lines


@pytest.mark.parametrize("extended", [False, True])
def test_stats_equal_the_cli_json(tmp_path, cli, extended):
    path = tmp_path / "log.txt"
    path.write_bytes(log_text(extended_lines() if extended else NORMAL_LINES, extended=extended))
    log = voltaris.read_log(path, settings=cli.settings)
    for bounds, args in (((None, None), []),
                         (("2024/03/01 10:00:02", "2024/03/01 10:01:06"),
                          ["--from", "2024/03/01 10:00:02", "--to", "2024/03/01 10:01:06"])):
        want = json.loads(cli("stats", path, "--json", "--rsense", "2.5", *args).stdout)
        got = voltaris.stats(log, *bounds, rsense_mohm=2.5)
        assert got == want
    assert got["records"] == 4 and got["standby_records"] == 1 and got["gaps"] == 1
    assert got["charge_mAh"] < 0  # a discharge, negative by default


def test_stats_take_times_of_every_kind_and_bare_records(tmp_path, settings):
    path = tmp_path / "log.txt"
    path.write_bytes(log_text(NORMAL_LINES))
    log = voltaris.read_log(path, settings=settings)
    want = voltaris.stats(log, "2024/03/01 10:00:02", "2024/03/01 10:00:06")
    for start, end in (("2024-03-01T10:00:02", "2024-03-01 10:00:06"),
                       (datetime.datetime(2024, 3, 1, 10, 0, 2), datetime.datetime(2024, 3, 1, 10, 0, 6)),
                       (np.datetime64("2024-03-01T10:00:02"), np.datetime64("2024-03-01T10:00:06"))):
        assert voltaris.stats(log, start, end) == want
    assert voltaris.stats(log.records, "2024/03/01 10:00:02", "2024/03/01 10:00:06") == want
    assert want["records"] == 3 and want["rsoc"]["count"] == 2

    flipped = voltaris.stats(log, discharge_negative=False)
    assert flipped["charge_mAh"] == voltaris.stats(log)["charge_mAh"]
    assert flipped["charged_mAh"] == voltaris.stats(log)["discharged_mAh"]


def test_stats_of_nothing_and_refused_arguments(tmp_path, settings):
    empty = np.zeros(0, dtype=voltaris.RECORD_DTYPE)
    nothing = voltaris.stats(empty)
    assert nothing["records"] == 0 and nothing["first_time"] is None and nothing["charge_mAh"] is None
    log = np.zeros(2, dtype=voltaris.RECORD_DTYPE)
    log["time"] = np.datetime64("2024-01-01T00:00:00") + np.arange(2)
    assert voltaris.stats(log, "2030/01/01 00:00:00")["records"] == 0
    for bad in (0, -1, float("nan"), 2e6):
        with pytest.raises(ValueError, match="rsense_mohm must be"):
            voltaris.stats(log, rsense_mohm=bad)
    for bad in ("yesterday", "2024/02/30 00:00:00", 12.5):
        with pytest.raises(ValueError, match="start must be a time"):
            voltaris.stats(log, start=bad)
    with pytest.raises(ValueError, match="structured array"):
        voltaris.stats([1, 2, 3])


@pytest.fixture
def discharge(tmp_path, cli):
    """A simulated bench run: a full discharge at 10 s steps, the gauge taking the cell 5 % smaller."""
    path = tmp_path / "discharge.txt"
    cli("simulate-log", "--out", path, "--period", "10", "--gauge-capacity", "-5")
    return path


def test_accuracy_equals_the_cli_json_with_the_curves_added(discharge, cli):
    want = json.loads(cli("accuracy", discharge, "--json", "--rsense", "10", "--terminate", "3000").stdout)
    got = voltaris.accuracy(voltaris.read_log(discharge, settings=cli.settings), rsense_mohm=10, terminate_mv=3000)
    curves = [run.pop("curves") for run in got["runs"]]
    assert got == want
    run, c = got["runs"][0], curves[0]
    assert run["complete"] and run["analysed"] and run["max_abs_error"] > 1
    n = run["records"]
    assert all(len(c[k]) == n for k in ("time", "passed_mAh", "rsoc", "ite", "reference_soc", "rsoc_error"))
    assert c["time"].dtype == np.dtype("datetime64[s]") and str(c["time"][0]).replace("T", " ") == \
        run["start"].replace("/", "-")
    assert c["passed_mAh"][0] == 0 and (np.diff(c["passed_mAh"]) >= 0).all()
    assert c["reference_soc"][0] == 100 and c["reference_soc"][-1] == pytest.approx(0, abs=1e-9)
    assert c["passed_mAh"][-1] == pytest.approx(run["charge_mAh"])
    shown = ~np.isnan(c["rsoc"])
    assert np.allclose(c["rsoc_error"][shown], c["rsoc"][shown] - c["reference_soc"][shown])
    assert np.nanmax(np.abs(c["rsoc_error"])) == pytest.approx(run["max_abs_error"])


def test_accuracy_without_an_analysed_run_warns_why(discharge, cli):
    done = cli("accuracy", discharge, "--json", "--terminate", "2000", check=False)
    assert done.returncode == 1
    reason = done.stderr.strip().removeprefix("voltaris-cli: ")
    with pytest.warns(RuntimeWarning) as warned:
        report = voltaris.accuracy(voltaris.read_log(discharge, settings=cli.settings), terminate_mv=2000)
    assert str(warned[0].message) == reason and "2000 mV" in reason
    assert report["runs"] and not report["runs"][0]["complete"]
    assert report["runs"][0]["curves"]["reference_soc"] is None
    for bad in (999, 5001):
        with pytest.raises(ValueError, match="terminate_mv must be 1000 to 5000"):
            voltaris.accuracy(np.zeros(1, dtype=voltaris.RECORD_DTYPE), terminate_mv=bad)
    with pytest.raises(ValueError, match="rsense_mohm"):
        voltaris.accuracy(np.zeros(1, dtype=voltaris.RECORD_DTYPE), rsense_mohm=0)
