// stats: the range statistics of the analysis core, as `voltaris-cli stats --json` gives them.

#include "python/bindings/AnalysisBindings.h"

#include "analysis/AnalysisSetting.h"
#include "analysis/RangeStats.h"
#include "analysis/StatsReport.h"
#include "python/bindings/CoreRecords.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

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

} // namespace

py::object Stats(const py::object& log, const py::object& start, const py::object& end, double rsenseMohm,
                 bool dischargeNegative) {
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
        py::gil_scoped_release release;
        const RecordRange range = RangeByTime(core.records, fromS, toS);
        json = StatsJson(ComputeRangeStats(core.records, range, options), options);
    }
    return FromJson(json);
}
