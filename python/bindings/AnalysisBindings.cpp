// stats and accuracy: the range statistics and the accuracy report of the analysis core, as
// `voltaris-cli stats --json` and `voltaris-cli accuracy --json` give them.

#include "python/bindings/AnalysisBindings.h"

#include "analysis/Accuracy.h"
#include "analysis/AccuracyReportText.h"
#include "analysis/AnalysisSetting.h"
#include "analysis/RangeStats.h"
#include "analysis/StatsReport.h"
#include "python/bindings/CoreRecords.h"

#include <pybind11/numpy.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Serialises the object to compact JSON text and parses it with Python's json.loads, so the caller
// gets plain dicts, lists, numbers and strings, the same as the CLI's --json output.
py::object FromJson(const QJsonObject& object) {
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return py::module_::import("json").attr("loads")(py::bytes(text.constData(), static_cast<size_t>(text.size())));
}

void CheckSenseResistor(double rsenseMohm) {
    if (!IsValidSenseResistor(rsenseMohm)) {
        throw py::value_error("rsense_mohm must be a resistance in milliohms above 0 and at most " +
                              SenseResistorText(kMaxSenseResistorMohm).toStdString() + ": " +
                              py::repr(py::float_(rsenseMohm)).cast<std::string>());
    }
}

template <typename T>
py::array_t<T> Array(const std::vector<T>& values) {
    // Builds a one-dimensional numpy array with as many elements as the vector, read from its
    // data.
    return py::array_t<T>(static_cast<py::ssize_t>(values.size()), values.data());
}

// A run's per-record curves as numpy arrays; the reference and the errors exist for an analysed run.
py::dict CurvesDict(const AccuracyCurves& c, bool analysed) {
    py::dict d;
    // The per-record times are turned into numpy datetime64 values in whole seconds.
    d["time"] = Array(c.timeS).attr("astype")("datetime64[s]");
    d["passed_mAh"] = Array(c.passedMah);
    d["rsoc"] = Array(c.rsoc);
    d["ite"] = Array(c.ite);
    // For a run that was not analysed, the three reference and error entries are None rather than
    // missing keys, so every run's dict has the same keys.
    d["reference_soc"] = analysed ? py::object(Array(c.referenceSoc)) : py::none();
    d["rsoc_error"] = analysed ? py::object(Array(c.rsocError)) : py::none();
    d["ite_error"] = analysed ? py::object(Array(c.iteError)) : py::none();
    return d;
}

} // namespace

py::object Stats(const py::object& log, const py::object& start, const py::object& end, double rsenseMohm,
                 bool dischargeNegative) {
    // The arguments are checked before the log is converted, so a bad resistor or time fails
    // without that work.
    CheckSenseResistor(rsenseMohm);
    const std::optional<int64_t> fromS = TimeArgument(start, "start");
    const std::optional<int64_t> toS = TimeArgument(end, "end");
    const CoreRecords core = ToCoreRecords(log);
    StatsOptions options;
    options.extended = core.extended;
    options.senseResistorMohm = rsenseMohm;
    options.dischargeNegative = dischargeNegative;
    QJsonObject json;
    {
        // The GIL is released only around the C++ range selection and statistics, which use no
        // Python objects; other Python threads run meanwhile.
        py::gil_scoped_release release;
        const RecordRange range = RangeByTime(core.records, fromS, toS);
        json = StatsJson(ComputeRangeStats(core.records, range, options), options);
    }
    return FromJson(json);
}

py::object Accuracy(const py::object& log, double rsenseMohm, int64_t terminateMv, bool dischargeNegative) {
    CheckSenseResistor(rsenseMohm);
    // As voltaris-cli accuracy --terminate takes it.
    constexpr int64_t kMinTerminateMv = 1000;
    constexpr int64_t kMaxTerminateMv = 5000;
    // Example: terminate_mv=900 or 5001 raises ValueError; 1000 and 5000 are accepted.
    if (terminateMv < kMinTerminateMv || terminateMv > kMaxTerminateMv) {
        throw py::value_error("terminate_mv must be 1000 to 5000 mV: " + std::to_string(terminateMv));
    }
    const CoreRecords core = ToCoreRecords(log);
    AccuracyOptions options = AccuracyOptionsFrom(CAnalysisSetting(), core.extended);
    options.senseResistorMohm = rsenseMohm;
    options.terminateMv = static_cast<int32_t>(terminateMv);
    options.dischargeNegative = dischargeNegative;
    bool interrupted = false;
    AccuracyReport report;
    {
        py::gil_scoped_release release;
        // The progress callback latches an interruption. Once SignalRaised() is seen, every later
        // call returns false as well, which asks the analysis to stop.
        report = AnalyseAccuracy(core.records, options, [&interrupted](double) {
            interrupted = interrupted || SignalRaised();
            return !interrupted;
        });
    }
    // Raised only after the GIL is back, outside the released block.
    if (interrupted) {
        throw py::error_already_set();
    }
    py::object result = FromJson(AccuracyJson(report, options));
    py::list runs = result["runs"];
    // Bounded by both lengths, so a JSON "runs" list shorter than report.runs is never indexed
    // past its end.
    for (size_t i = 0; i < report.runs.size() && i < py::len(runs); ++i) {
        py::dict run = runs[i];
        run["curves"] = CurvesDict(report.runs[i].curves, report.runs[i].analysed);
    }
    // No analysed run is a warning, not an error: the result is still returned. PyErr_WarnEx
    // returns non-zero when a warnings filter turns the warning into an exception.
    if (report.AnalysedRuns() == 0) {
        const std::string why = NoAnalysedRunText(report, options).toStdString();
        if (PyErr_WarnEx(PyExc_RuntimeWarning, why.c_str(), 1) != 0) {
            throw py::error_already_set(); // warnings turned into errors
        }
    }
    return result;
}
