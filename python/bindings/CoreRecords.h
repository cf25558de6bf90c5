#pragma once
// A log's records for the parts of the core that work on the record array (the analysis): a Log or a
// structured array of records, converted row by row.

#include "python/bindings/PySupport.h"
#include "log/LogRecords.h"

#include <cstdint>
#include <optional>

struct CoreRecords {
    CLogRecords records;
    bool extended = false; // the log is in the extended mode: the analysis takes the current from its item
};

// Raises ValueError for records that are not log records, or for a time outside the years 0 to 9999.
CoreRecords ToCoreRecords(const py::handle& logOrRecords);

// A time argument as seconds on the log's clock: None, "YYYY/MM/DD HH:MM:SS" as the log writes it, an
// ISO 8601 text, a datetime.datetime or a numpy.datetime64. Raises ValueError naming `what`.
std::optional<int64_t> TimeArgument(const py::handle& value, const char* what);
