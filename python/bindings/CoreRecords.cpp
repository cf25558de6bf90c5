/*
 * Converts Python-side records into the core's CLogRecords and parses time arguments.
 * ToCoreRecords takes a Log (using its records array) or a bare array, lets AsRecordArray decide
 * the mode, and picks the row layout to match. AppendRows then converts each row. TimeArgument
 * first tries the log's own text format, then hands the value to numpy.datetime64 at second
 * precision.
 */
#include "python/bindings/CoreRecords.h"

#include "analysis/RecordTime.h"
#include "python/bindings/LogBindings.h"
#include "python/bindings/RecordDtype.h"
#include "python/bindings/RecordRows.h"

#include <string>

namespace {

template <typename Row>
void AppendRows(const py::array& rows, CLogRecords& records) {
    const auto* row = static_cast<const Row*>(rows.data());
    const size_t count = static_cast<size_t>(rows.shape(0));
    for (size_t i = 0; i < count; ++i) {
        // The record is appended zeroed before it is filled. When a conversion fails, the
        // exception discards the whole CoreRecords anyway.
        LOGDATA& r = records.AppendZeroed();
        if (!RowToRecord(row[i], r)) {
            throw py::value_error("record " + std::to_string(i) + ": the time lies outside the years 0 to 9999");
        }
        // ListRow keeps the row's index in the source array; the third row gets 2.
        r.ListRow = static_cast<int32_t>(i);
    }
}

} // namespace

CoreRecords ToCoreRecords(const py::handle& logOrRecords) {
    CoreRecords core;
    py::object records = py::reinterpret_borrow<py::object>(logOrRecords);
    if (py::isinstance<CPyLog>(logOrRecords)) {
        records = logOrRecords.cast<const CPyLog&>().records;
    }
    const py::array rows = AsRecordArray(records, &core.extended);
    if (core.extended) {
        AppendRows<ExtendedRow>(rows, core.records);
    } else {
        AppendRows<NormalRow>(rows, core.records);
    }
    return core;
}

std::optional<int64_t> TimeArgument(const py::handle& value, const char* what) {
    if (value.is_none()) {
        return std::nullopt;
    }
    auto invalid = [&]() -> py::value_error {
        return py::value_error(std::string(what) + " must be a time such as \"2024/03/01 10:00:00\": " +
                               py::repr(value).cast<std::string>());
    };
    // Text that is not in the log's format falls through to numpy, which also accepts ISO 8601.
    if (py::isinstance<py::str>(value)) {
        const QString text = QString::fromStdString(value.cast<std::string>());
        if (const std::optional<int64_t> s = ParseLogTimeS(text)) {
            return s;
        }
    }
    py::module_ np = py::module_::import("numpy");
    py::object stamp;
    try {
        stamp = np.attr("datetime64")(value, "s");
    } catch (py::error_already_set&) {
        throw invalid();
    }
    // datetime64 parses "NaT" without failing, so it is rejected here.
    if (np.attr("isnat")(stamp).cast<bool>()) {
        throw invalid();
    }
    // The int64 of a datetime64 in seconds counts seconds since the epoch; "1970-01-01T00:01:00"
    // gives 60.
    return stamp.attr("astype")("int64").cast<int64_t>();
}
