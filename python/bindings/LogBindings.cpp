// read_log, write_log and the Log object: the core's log file loader and writer over numpy arrays.

#include "python/bindings/LogBindings.h"

#include "common/VersionInfo.h"
#include "log/LogFileLoader.h"
#include "log/LogFileWriter.h"
#include "log/LogInfoLine.h"
#include "python/bindings/MappedRows.h"
#include "python/bindings/RecordDtype.h"
#include "python/bindings/RecordRows.h"

#include <memory>
#include <new>
#include <optional>
#include <string>

namespace {

// The loader's records straight into the rows of the array to be: no record is kept twice. The layout
// follows the file: normal rows, or extended rows (with the items) once an extended-mode marker has
// been read before the first data line.
class CRowSink final : public ILogRecordSink {
public:
    // `forceExtended`: extended rows whatever the file says (the second reading of a file whose marker
    // came after data lines).
    CRowSink(qint64 fileLength, bool forceExtended) : m_fileLength(fileLength), m_bForceExtended(forceExtended) {}

    LOGDATA& NextRecord() override {
        m_scratch = LOGDATA{};
        return m_scratch;
    }

    void RecordRead(LOGDATA& record, bool extendedFile) override {
        if (!m_rows) {
            m_bExtended = extendedFile || m_bForceExtended;
            m_rows.emplace(m_bExtended ? sizeof(ExtendedRow) : sizeof(NormalRow));
            // A first guess from the file's length (normal lines take about 60 bytes, extended ones
            // about 150); the mapping grows past it when needed.
            m_rows->Reserve(static_cast<size_t>(m_fileLength / (m_bExtended ? 128 : 48)));
        }
        if (extendedFile && !m_bExtended) {
            m_bNeedsExtended = true; // the rows so far lack their items: the load is read again
            return;
        }
        if (m_bExtended) {
            RecordToRow(record, *static_cast<ExtendedRow*>(m_rows->Append()), m_clock);
        } else {
            RecordToRow(record, *static_cast<NormalRow*>(m_rows->Append()), m_clock);
        }
    }

    bool NeedsExtended() const { return m_bNeedsExtended; }

    // The array of the rows read (holding the GIL). `extendedFile` decides the layout of an empty one.
    py::array TakeArray(bool extendedFile) {
        if (!m_rows || m_rows->size() == 0) {
            return py::array(RecordDtype(extendedFile || m_bForceExtended), std::vector<py::ssize_t>{0});
        }
        const auto count = static_cast<py::ssize_t>(m_rows->size());
        const auto rowBytes = static_cast<py::ssize_t>(m_rows->RowBytes());
        auto mapping = std::make_unique<CMappedRows::Released>(m_rows->Release());
        void* data = mapping->data;
        py::capsule owner(mapping.get(), [](void* p) {
            std::unique_ptr<CMappedRows::Released> m(static_cast<CMappedRows::Released*>(p));
            CMappedRows::Unmap(*m);
        });
        mapping.release();
        return py::array(RecordDtype(m_bExtended), {count}, {rowBytes}, data, owner);
    }

private:
    qint64 m_fileLength;
    bool m_bForceExtended;
    bool m_bExtended = false;
    bool m_bNeedsExtended = false;
    LOGDATA m_scratch{};
    std::optional<CMappedRows> m_rows;
    CRowClock m_clock;
};

struct LoadedRows {
    py::array records;
    bool extendedFile = false;
};

LoadedRows LoadRows(const QString& path, bool forceExtended) {
    CLogFileLoader loader;
    if (const LogFileResult opened = loader.Open(path); !opened.ok) {
        RaiseFileError(path, opened.error);
    }
    CRowSink sink(loader.FileLength(), forceExtended);
    bool interrupted = false;
    LogLoadCallbacks callbacks;
    callbacks.aborted = [&] { return interrupted || sink.NeedsExtended(); };
    callbacks.letEventsThrough = [&] { interrupted = interrupted || SignalRaised(); };
    LogLoadResult result;
    {
        py::gil_scoped_release release;
        result = loader.Load(sink, true, callbacks);
    }
    if (interrupted) {
        throw py::error_already_set();
    }
    if (result.readError) {
        RaiseFileError(path, result.error);
    }
    if (sink.NeedsExtended()) {
        return LoadRows(path, true);
    }
    return {sink.TakeArray(result.extendedFile), result.extendedFile};
}

} // namespace

py::dict InfoDict(const std::optional<LogInfo>& info) {
    py::dict d;
    if (!info) {
        return d;
    }
    d["model"] = ToPy(info->modelName);
    d["period_s"] = info->receiveInterval;
    d["comm_type"] = info->commType == 0 ? "I2C" : "SOLO";
    if (info->i2cClock) {
        d["i2c_clock_khz"] = *info->i2cClock;
    }
    d["gui"] = ToPy(info->guiText);
    return d;
}

namespace {

py::list ItemNames(const CIniSetting& setting) {
    py::list names;
    for (const tagLOGITEM& item : setting.LogItem) {
        names.append(ToPy(item.ItemName));
    }
    return names;
}

// The run's information of an info dict (Log.info, SubBoard.info) over a header made from the
// settings, as a conversion keeps it. The version is always this program's.
void ApplyInfo(const py::dict& info, LogFileHeader& header) {
    auto number = [&info](const char* key) {
        const int64_t v = info[key].cast<int64_t>();
        if (v < 0 || v > 0xFFFF) {
            throw py::value_error(std::string("info[\"") + key + "\"] must be 0 to 65535: " + std::to_string(v));
        }
        return static_cast<uint16_t>(v);
    };
    if (info.contains("model")) {
        header.modelName = QString::fromStdString(py::str(info["model"]).cast<std::string>());
    }
    if (info.contains("period_s")) {
        header.receiveInterval = number("period_s");
    }
    if (info.contains("comm_type")) {
        const std::string type = py::str(info["comm_type"]).cast<std::string>();
        if (type != "I2C" && type != "SOLO") {
            throw py::value_error("info[\"comm_type\"] must be \"I2C\" or \"SOLO\": " + type);
        }
        header.commType = type == "I2C" ? 0 : 1;
    }
    if (info.contains("i2c_clock_khz")) {
        header.i2cClock = number("i2c_clock_khz");
    }
}

template <typename Row>
void WriteRows(const QString& path, const py::array& records, const LogFileHeader& header) {
    const auto* rows = static_cast<const Row*>(records.data());
    const size_t count = static_cast<size_t>(records.shape(0));
    // A row whose time cannot be written stops the write before anything is replaced.
    for (size_t i = 0; i < count; ++i) {
        LOGDATA probe{};
        if (!RowToRecord(rows[i], probe)) {
            throw py::value_error("record " + std::to_string(i) + ": the time lies outside the years 0 to 9999");
        }
    }
    LogFileResult written;
    {
        py::gil_scoped_release release;
        LOGDATA record{};
        written = WriteLogFile(
            path, count,
            [&](size_t i) -> const LOGDATA& {
                record = LOGDATA{};
                RowToRecord(rows[i], record);
                return record;
            },
            header);
    }
    if (!written.ok) {
        PyErr_SetString(PyExc_OSError, written.error.toStdString().c_str());
        throw py::error_already_set();
    }
}

} // namespace

CPyLog ReadLog(const py::object& pathArgument, const py::object& settings) {
    const QString path = PathArgument(pathArgument);
    const CIniSetting setting = SettingsArgument(settings);
    LoadedRows loaded = LoadRows(path, false);
    CPyLog log;
    log.records = loaded.records;
    log.extended = loaded.extendedFile;
    log.info = InfoDict(ReadLogInfo(path));
    log.itemNames = ItemNames(setting);
    return log;
}

void WriteLog(const py::object& pathArgument, const py::object& logOrRecords, const py::object& extendedArgument,
              const py::object& settings, const py::object& infoArgument) {
    const QString path = PathArgument(pathArgument);
    const CIniSetting setting = SettingsArgument(settings);
    py::dict info;
    py::object records = logOrRecords;
    if (py::isinstance<CPyLog>(logOrRecords)) {
        const CPyLog& log = logOrRecords.cast<const CPyLog&>();
        records = log.records;
        info = log.info;
    }
    if (!infoArgument.is_none()) {
        info = infoArgument.cast<py::dict>();
    }
    bool wide = false;
    const py::array rows = AsRecordArray(records, &wide);
    const bool extended = extendedArgument.is_none() ? wide : extendedArgument.cast<bool>();
    LogFileHeader header = MakeLogFileHeader(setting, extended, QString(), GetVersionText(kVersionText));
    ApplyInfo(info, header);
    if (wide) {
        WriteRows<ExtendedRow>(path, rows, header);
    } else {
        WriteRows<NormalRow>(path, rows, header);
    }
}

py::object LogToPandas(const CPyLog& log) {
    py::module_ pandas;
    try {
        pandas = py::module_::import("pandas");
    } catch (py::error_already_set& e) {
        if (!e.matches(PyExc_ImportError)) {
            throw;
        }
        throw py::import_error("Log.to_pandas() needs pandas (Debian package python3-pandas)");
    }
    py::dict columns;
    const py::tuple names = log.records.dtype().attr("names");
    for (const py::handle name : names) {
        if (py::str(name).cast<std::string>() != "items") {
            columns[name] = log.records[name];
        }
    }
    if (log.extended && names.size() > 10) {
        const py::object items = log.records[py::str("items")];
        // Item names are the user's own; one that repeats (or collides with a figure's) gets its number.
        for (size_t k = 0; k < log.itemNames.size(); ++k) {
            py::str name = log.itemNames[k];
            if (columns.contains(name) || py::len(name) == 0) {
                name = py::str("{} ({})").format(name, k + 1);
            }
            columns[name] = items[py::make_tuple(py::slice(py::none(), py::none(), py::none()), k)];
        }
    }
    return pandas.attr("DataFrame")(columns);
}
