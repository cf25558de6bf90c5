#pragma once
// The log's part of the module: Log, read_log, write_log.

#include "log/LogInfoLine.h"
#include "python/bindings/PySupport.h"

#include <pybind11/numpy.h>

// A log read from a file: its records as a structured numpy array and what the file says about them.
struct CPyLog {
    py::array records;
    bool extended = false;
    py::dict info;      // the information line's fields; empty when the file has none
    py::list itemNames; // the settings' 29 item names
};

CPyLog ReadLog(const py::object& path, const py::object& settings);
// `extended` None: the records' own mode (extended when they carry items). `info` None: a Log's own.
void WriteLog(const py::object& path, const py::object& logOrRecords, const py::object& extended,
              const py::object& settings, const py::object& info);
py::object LogToPandas(const CPyLog& log);

// The information line's fields as Log.info gives them; empty without a line.
py::dict InfoDict(const std::optional<LogInfo>& info);
