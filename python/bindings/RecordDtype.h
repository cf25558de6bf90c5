#pragma once
// The structured numpy dtype of a log's records, laid out as NormalRow / ExtendedRow.

#include "python/bindings/PySupport.h"

#include <pybind11/numpy.h>

// One row per record: time (datetime64[s]), rsoc (uint32), temp, volt, ite, temp2, acurrent,
// max_cell_volt, min_cell_volt, min_dcurrent, and with `extended` items (uint32, 29 columns).
py::dtype RecordDtype(bool extended);

// Whether `dtype` is exactly one of the two record dtypes, and which.
bool IsRecordDtype(const py::dtype& dtype, bool* extended);

// The array as one of the record dtypes, contiguous: the array itself when it is one already, else a
// copy with each field of the record dtype taken from the field of the same name (numpy converts the
// values). A field it lacks raises ValueError; `items` decides the extended layout.
py::array AsRecordArray(const py::handle& records, bool* extended);
