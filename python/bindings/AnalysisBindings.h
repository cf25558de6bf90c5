#pragma once
// The analysis' part of the module: stats and accuracy, the CLI's JSON objects as Python objects.

#include "python/bindings/PySupport.h"

py::object Stats(const py::object& log, const py::object& start, const py::object& end, double rsenseMohm,
                 bool dischargeNegative);
py::object Accuracy(const py::object& log, double rsenseMohm, int64_t terminateMv, bool dischargeNegative);
