// The extension module voltaris._voltaris; the package voltaris re-exports it (see voltaris/__init__.py).

#include "python/bindings/AnalysisBindings.h"
#include "python/bindings/BoardBindings.h"
#include "python/bindings/LogBindings.h"
#include "python/bindings/RecordDtype.h"

namespace {

// Exposes the record dtypes and the Log class. Log's attributes are read-only views of the CPyLog
// fields that ReadLog fills.
void RegisterLog(py::module_& m) {
    // These are the same dtypes RecordDtype gives the arrays ReadLog returns, so Python code can
    // build arrays that write_log and the analysis accept.
    m.attr("RECORD_DTYPE") = RecordDtype(false);
    m.attr("EXTENDED_RECORD_DTYPE") = RecordDtype(true);
    // 4294967295 is 2^32 - 1, the largest unsigned 32-bit value, which marks a Standby record's
    // rsoc.
    m.attr("STANDBY") = py::int_(4294967295u);

    py::class_<CPyLog>(m, "Log", R"(A log read from a file with read_log().

records: numpy structured array, one row per record (RECORD_DTYPE, or EXTENDED_RECORD_DTYPE with the
    29 log items in column "items"). rsoc is STANDBY (4294967295) for a "Standby" record; time is
    the record's local date and time, NaT where a damaged line names no real time.
extended: True when the file is an extended-mode log.
info: the information line's fields: model, period_s, comm_type ("I2C" or "SOLO"), i2c_clock_khz
    (I2C only), gui (the writing program's version); empty when the file has none.
item_names: the 29 item names of the settings file, for the columns of "items".)")
        .def_readonly("records", &CPyLog::records)
        .def_readonly("extended", &CPyLog::extended)
        .def_readonly("info", &CPyLog::info)
        .def_readonly("item_names", &CPyLog::itemNames)
        .def("__len__", [](const CPyLog& log) { return log.records.shape(0); })
        .def("__repr__",
             [](const CPyLog& log) {
                 // For example, "<voltaris.Log: 120 records, extended mode>". The count is the
                 // array's first dimension, the same as __len__.
                 return py::str("<voltaris.Log: {} records, {} mode>")
                     .format(log.records.shape(0), log.extended ? "extended" : "normal");
             })
        .def("to_pandas", &LogToPandas, R"(The records as a pandas DataFrame: one column per field and, in
extended mode, one per item, named by the settings' item names. Needs pandas.)");

    // settings defaults to None, which ReadLog passes on to SettingsArgument. Settings affect only
    // item_names, not the records read.
    m.def("read_log", &ReadLog, py::arg("path"), py::arg("settings") = py::none(),
          R"(Reads a log text file of either mode, by the rules the window's Load LogFile reads it with
(damaged lines are read as far as they go, "Standby" as STANDBY). settings: the settings file whose
item names describe the items (default: the user's own settings file). Raises FileNotFoundError or
OSError when the file cannot be read.)");
    // kw_only makes info keyword-only: write_log(path, log, None, None, info=board.info) works,
    // while a fifth positional argument is refused.
    m.def("write_log", &WriteLog, py::arg("path"), py::arg("log_or_records"), py::arg("extended") = py::none(),
          py::arg("settings") = py::none(), py::kw_only(), py::arg("info") = py::none(),
          R"(Writes records as a log text file, exactly as the window's "Store log..." writes the same
records: the header, then one line per record. log_or_records: a Log, whose information line is kept,
or a structured array with the fields of RECORD_DTYPE (and "items" for extended mode). extended: the
file's mode; None writes the records' own mode. settings: the settings file whose item names and modes
the extended-mode header and items follow, and whose period and clock stand in the header of bare
records (default: the user's own settings file). info: the information line's fields (model, period_s,
comm_type, i2c_clock_khz) instead of a Log's own, for example SubBoard.info of the board that
measured the records. The file is replaced only when it was written
whole; raises OSError when it cannot be written, ValueError for a time outside the years 0 to 9999.)");
}

// Binds Stats and Accuracy with their defaults: a 10 mOhm sense resistor, a 3000 mV terminate
// voltage, and negative current counted as discharge.
void RegisterAnalysis(py::module_& m) {
    // With the default rsense_mohm, an Acurrent of 5000 uV reads as 5000 / 10 = 500 mA.
    m.def("stats", &Stats, py::arg("log"), py::arg("start") = py::none(), py::arg("end") = py::none(),
          py::arg("rsense_mohm") = 10.0, py::arg("discharge_negative") = true,
          R"(The statistics of the records from start to end, as `voltaris-cli stats --json` gives them: a
dict with records, standby_records, first_time, last_time, duration_s, period_s, gaps, gap_s, gap_list,
integrated_s, sense_resistor_mOhm, discharge_negative, charge_mAh, discharged_mAh, charged_mAh,
mean_current_mA, energy_mWh, and rsoc, temp, volt, current_mA (each a dict of count, first, last, min,
max, mean). A figure that does not exist is None.

log: a Log or a structured array of records (extended mode when it has "items": the current is then
    taken from item 18).
start, end: the first record stamped at or after start, the last one stamped at or before end; None
    is the start or the end of the log. A time is "YYYY/MM/DD HH:MM:SS" as the log writes it, an ISO
    8601 text, a datetime or a numpy.datetime64.
rsense_mohm: the sense resistor in milliohms (current [mA] = Acurrent [uV] / rsense_mohm).
discharge_negative: a negative current is a discharge (the [Analysis] DischargeNegative setting).)");
    // The terminate_mv default of 3000 is the voltage the docstring's warning example names when
    // no run reaches it.
    m.def("accuracy", &Accuracy, py::arg("log"), py::arg("rsense_mohm") = 10.0, py::arg("terminate_mv") = 3000,
          py::arg("discharge_negative") = true,
          R"(The gauge accuracy report of a log, as `voltaris-cli accuracy --json` gives it: a dict with
records, period_s, sense_resistor_mOhm, discharge_negative, terminate_mV, rest_threshold_mA,
capacity_mAh, standby_records, gaps, phases (discharge, charge, rest, gap) and runs. Each run (a
discharge from full down to the terminate voltage) has start, end, duration_s, complete, analysed,
reason, charge_mAh, mean_current_mA, max_abs_error, max_error_at_soc, rms_error, error_at (at the
reference 50, 20, 10, 5 %), ite, empty_early_min, jumps, ..., and "curves": numpy arrays with one
value per record of the run: time, passed_mAh, rsoc, ite (%), and for an analysed run reference_soc,
rsoc_error, ite_error (None otherwise). Method and formulas: docs/ANALYSIS.md.

When no run could be analysed, a RuntimeWarning says why ("no discharge reaches 3000 mV; ...").
rsense_mohm: the sense resistor in milliohms; terminate_mv: where a run ends (1000 to 5000);
discharge_negative: a negative current is a discharge. Ctrl-C stops the analysis.)");
}

} // namespace

// The name _voltaris must match the extension's file name for Python to import it. The three
// Register calls each add their own part of the module.
PYBIND11_MODULE(_voltaris, m) {
    m.doc() = "Voltaris: logs, analysis and the sub board of the QX81x fuel-gauge evaluation tool.";
    RegisterLog(m);
    RegisterAnalysis(m);
    RegisterBoard(m);
}
