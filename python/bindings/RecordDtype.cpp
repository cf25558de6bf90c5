/*
 * Builds numpy structured dtypes whose field offsets and item sizes mirror NormalRow and
 * ExtendedRow, so an array of them lines up row for row with those C++ structs. kFields lists the
 * shared fields. MakeDtype turns that list into the names/formats/offsets/itemsize dict that numpy
 * accepts, and RecordDtype caches the two results. IsRecordDtype and AsRecordArray compare
 * incoming arrays against those cached dtypes, then either pass an array through or copy it field
 * by field into a fresh zeroed array.
 */
#include "python/bindings/RecordDtype.h"

#include "python/bindings/RecordRows.h"

#include <cstddef>
#include <string>

namespace {

// One dtype field: its numpy name, its format string and its byte offset within NormalRow. The
// same offset holds in ExtendedRow, whose figures member comes first.
struct Field {
    const char* name;
    const char* format;
    size_t offset;
};

// Little-endian formats, as the rows are laid out on the machines the module builds for.
const Field kFields[] = {
    {"time", "<M8[s]", offsetof(NormalRow, time)},
    {"rsoc", "<u4", offsetof(NormalRow, rsoc)},
    {"temp", "<f8", offsetof(NormalRow, temp)},
    {"volt", "<u2", offsetof(NormalRow, volt)},
    {"ite", "<i4", offsetof(NormalRow, ite)},
    {"temp2", "<f8", offsetof(NormalRow, temp2)},
    {"acurrent", "<i2", offsetof(NormalRow, acurrent)},
    {"max_cell_volt", "<i4", offsetof(NormalRow, maxCellVolt)},
    {"min_cell_volt", "<i4", offsetof(NormalRow, minCellVolt)},
    {"min_dcurrent", "<i2", offsetof(NormalRow, minDcurrent)},
};

py::dtype MakeDtype(bool extended) {
    py::list names;
    py::list formats;
    py::list offsets;
    for (const Field& f : kFields) {
        names.append(f.name);
        formats.append(f.format);
        offsets.append(f.offset);
    }
    if (extended) {
        names.append("items");
        // With the 29 items of the extended layout this gives "(29,)<u4", one subarray field of 29
        // little-endian uint32.
        formats.append(std::string("(") + std::to_string(kLogItemCount) + ",)<u4");
        offsets.append(offsetof(ExtendedRow, items));
    }
    py::dict fields;
    fields["names"] = names;
    fields["formats"] = formats;
    fields["offsets"] = offsets;
    // The explicit itemsize keeps the struct's trailing padding, so numpy's row stride equals
    // sizeof of the C++ row.
    fields["itemsize"] = extended ? sizeof(ExtendedRow) : sizeof(NormalRow);
    return py::dtype::from_args(fields);
}

} // namespace

py::dtype RecordDtype(bool extended) {
    // Made once per interpreter; the module's own references keep them alive.
    static py::dtype* dtypes[2] = {new py::dtype(MakeDtype(false)), new py::dtype(MakeDtype(true))};
    return *dtypes[extended ? 1 : 0];
}

bool IsRecordDtype(const py::dtype& dtype, bool* extended) {
    // Tries the normal dtype first, then the extended one; `extended` is written only on a match.
    for (bool wide : {false, true}) {
        if (dtype.equal(RecordDtype(wide))) {
            *extended = wide;
            return true;
        }
    }
    return false;
}

py::array AsRecordArray(const py::handle& records, bool* extended) {
    py::module_ np = py::module_::import("numpy");
    py::array in = np.attr("asanyarray")(records);
    if (IsRecordDtype(in.dtype(), extended)) {
        // The dtype already matches, so only the memory layout may need a copy, and
        // ascontiguousarray copies only when the array is not contiguous.
        return np.attr("ascontiguousarray")(in);
    }
    const py::object names = in.dtype().attr("names");
    if (names.is_none() || in.ndim() != 1) {
        throw py::value_error("records must be a one-dimensional structured array with the fields of "
                              "voltaris.RECORD_DTYPE (or EXTENDED_RECORD_DTYPE)");
    }
    const py::tuple have = names;
    auto has = [&have](const char* name) {
        for (const py::handle h : have) {
            if (py::str(h).cast<std::string>() == name) {
                return true;
            }
        }
        return false;
    };
    *extended = has("items");
    // The target is zero-filled and has exactly the record layout, so extra source fields are
    // ignored. Whether the source has an items field decides between the normal and extended
    // layouts.
    py::array out = np.attr("zeros")(in.shape(0), RecordDtype(*extended));
    for (const Field& f : kFields) {
        if (!has(f.name)) {
            throw py::value_error(std::string("records lack the field \"") + f.name + "\"");
        }
        // Assigning one field view to another casts with numpy's rules; for example, a float rsoc
        // column holding 12.0 becomes uint32 12.
        out[py::str(f.name)] = in[py::str(f.name)];
    }
    if (*extended) {
        out[py::str("items")] = in[py::str("items")];
    }
    return out;
}
