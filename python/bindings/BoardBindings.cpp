// SubBoard: voltaris-cli's operations on a sub board for Python, over the same session.

#include "python/bindings/BoardBindings.h"

#include "common/VersionInfo.h"
#include "device/FlashFile.h"
#include "device/InitialParameters.h"
#include "link/HidDevice.h"
#include "measure/IcModel.h"
#include "python/bindings/BoardErrors.h"
#include "python/bindings/LogBindings.h"
#include "python/bindings/RecordDtype.h"
#include "python/bindings/RecordRows.h"
#include "session/BoardCommands.h"
#include "snapshot/FlashWriteGuard.h"
#include "snapshot/SnapshotStore.h"

#include <map>
#include <string>

namespace {

// The longest stretch a wait runs without looking for Ctrl-C.
constexpr int kSignalSliceMs = 100;

// A snapshot of the flash write's guard: nothing is shown; Ctrl-C stops it between two reads.
class CPySnapshotProgress final : public ISnapshotProgress {
public:
    void Begin(int) override {}
    // Latched like the accuracy callback: after one raised signal, every later step returns false.
    bool Step(int) override {
        m_bInterrupted = m_bInterrupted || SignalRaised();
        return !m_bInterrupted;
    }
    void End() override {}

private:
    bool m_bInterrupted = false;
};

// Takes str() of any Python object, so a non-string option key or value is passed on as its text.
QString Text(const py::handle& value) {
    return QString::fromStdString(py::str(value).cast<std::string>());
}

// Example: InRange(256, 0xFF, "reg") raises "reg must be 0 to 0xFF: 256"; InRange(255, 0xFF,
// "reg") returns 255.
uint32_t InRange(int64_t value, int64_t max, const char* what) {
    if (value < 0 || value > max) {
        throw py::value_error(std::string(what) + " must be 0 to 0x" +
                              QString::number(max, 16).toUpper().toStdString() + ": " + std::to_string(value));
    }
    return static_cast<uint32_t>(value);
}

} // namespace

// --- SubBoard --------------------------------------------------------------------------------------

CPySubBoard::CPySubBoard(const py::object& simulate, const py::object& device, const py::object& settings,
                         const py::object& simulateOptions)
    : m_settingsPath(SettingsPathArgument(settings)) {
    // The settings are only loaded here; the path is kept for the flash guard.
    m_setting.Load(m_settingsPath);
    // An empty choice means no particular device.
    const QString deviceChoice = device.is_none() ? QString() : Text(device);
    std::map<QString, QString> options;
    if (!simulateOptions.is_none()) {
        for (const auto& [key, value] : simulateOptions.cast<py::dict>()) {
            options[Text(key)] = Text(value);
        }
    }
    // True gives an empty model string, False and None give no model, and anything else gives its
    // str() as the model. The bool test comes first so that True is never read as the text "True".
    std::optional<QString> model;
    if (py::isinstance<py::bool_>(simulate)) {
        if (simulate.cast<bool>()) {
            model = QString();
        }
    } else if (!simulate.is_none()) {
        model = Text(simulate);
    }
    // Simulator options without a simulator are refused rather than ignored.
    if (!model && !options.empty()) {
        throw py::value_error("simulate_options need simulate");
    }
    QString error;
    // Create can report an error through `error`; Prepare runs only when Create gave a simulation
    // and no error.
    m_simulation = CSimulation::Create(model, options, deviceChoice, &error);
    if (m_simulation && error.isEmpty()) {
        m_simulation->Prepare(&error);
    }
    if (!error.isEmpty()) {
        throw py::value_error(error.toStdString());
    }
    // m_transport only borrows: it points into m_simulation or into m_hid, which own the transport
    // for the board's lifetime.
    if (m_simulation) {
        m_transport = &m_simulation->Board();
    } else {
        m_hid = std::make_unique<CHidDevice>();
        m_hid->SetDeviceChoice(deviceChoice.toStdString());
        m_transport = m_hid.get();
    }
    // Each board opens in the normal mode; StartMeasurement reopens it when an extended
    // measurement is asked for.
    Open(false);
}

// A destructor must not throw, so a failure of Close here, such as the simulator's record file not
// being saved, is dropped.
CPySubBoard::~CPySubBoard() {
    try {
        Close();
    } catch (...) { // a failed record file of the simulator cannot be told from here
    }
}

// Every locked section here first releases the GIL and then takes m_mutex, always in that order.
// The session is used under the mutex, while Python exceptions are raised only after the GIL is
// back.
void CPySubBoard::Open(bool extended) {
    BoardOutcome opened;
    {
        py::gil_scoped_release release;
        std::lock_guard<std::mutex> lock(m_mutex);
        // The old session is destroyed before the new one is made, so it closes the device before
        // the new session opens it on the same transport.
        m_session.reset();
        m_session = std::make_unique<CBoardSession>(*m_transport, m_setting, m_prompts, m_wakeup, extended);
        m_session->SetStopRequest([] { return SignalRaised(); });
        opened = OpenBoard(*m_session, m_simulation.get());
        // A failed open leaves no session, so any later call raises "the SubBoard is closed".
        if (!opened.Ok()) {
            m_session.reset();
        }
    }
    RaiseIfFailed(opened);
}

// The running measurement is told first that it has stopped and is then forgotten, so its iterator
// ends. Only then is the session destroyed.
void CPySubBoard::Close() {
    if (m_measurement) {
        m_measurement->Stopped();
        m_measurement = nullptr;
    }
    {
        py::gil_scoped_release release;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_session.reset(); // stops a measurement, ends the receive thread, closes the device
    }
    if (m_simulation) {
        QString error;
        if (!m_simulation->SaveRecord(&error)) {
            // The simulation is dropped before raising. A second Close, for example from __exit__
            // and then the destructor, then skips the save instead of failing again.
            m_simulation.reset();
            PyErr_SetString(PyExc_OSError, error.toStdString().c_str());
            throw py::error_already_set();
        }
    }
}

CBoardSession& CPySubBoard::Session() {
    if (!m_session) {
        throw py::value_error("the SubBoard is closed");
    }
    return *m_session;
}

// The closed check runs while the GIL is held, so its ValueError can be raised. `work` then runs
// without the GIL and must not touch Python objects. Its failed outcome is raised only after the
// GIL is back.
template <typename Work>
BoardOutcome CPySubBoard::Run(Work&& work) {
    CBoardSession& s = Session();
    BoardOutcome outcome;
    {
        py::gil_scoped_release release;
        std::lock_guard<std::mutex> lock(m_mutex);
        outcome = work(s);
    }
    RaiseIfFailed(outcome);
    return outcome;
}

std::string CPySubBoard::Model() {
    return ModelName(Session().Model()).toStdString();
}

py::dict CPySubBoard::Info() {
    LogInfo info;
    info.modelName = ModelName(Session().Model());
    info.receiveInterval = m_setting.ReceiveInterval;
    // Any non-zero CommType is reported as 1, and only type 0 carries an I2C clock.
    info.commType = m_setting.CommType == 0 ? 0 : 1;
    if (info.commType == 0) {
        info.i2cClock = m_setting.I2cClock;
    }
    info.guiText = GetVersionText(kVersionText);
    return InfoDict(info);
}

uint16_t CPySubBoard::ReadWord(int64_t reg) {
    const uint32_t r = InRange(reg, 0xFF, "reg");
    uint16_t value = 0;
    Run([&](CBoardSession& s) { return ::ReadWord(s, static_cast<uint8_t>(r), &value); });
    return value;
}

void CPySubBoard::WriteWord(int64_t reg, int64_t value) {
    const uint32_t r = InRange(reg, 0xFF, "reg");
    const uint32_t v = InRange(value, 0xFFFF, "value");
    Run([&](CBoardSession& s) { return ::WriteWord(s, static_cast<uint8_t>(r), static_cast<uint16_t>(v)); });
}

uint32_t CPySubBoard::UserId() {
    uint32_t id = 0;
    Run([&](CBoardSession& s) { return ReadUserId(s, &id); });
    return id;
}

void CPySubBoard::SetUserId(int64_t id) {
    // 0xFFFFFFFF fits in the int64 argument, so the whole 32-bit range is accepted.
    const uint32_t wanted = InRange(id, 0xFFFFFFFF, "user_id");
    if (m_measurement) {
        throw std::runtime_error("the user ID is not written while a measurement runs");
    }
    Run([&](CBoardSession& s) { return WriteUserId(s, wanted); });
    // As the dialog does: read back what the IC holds now.
    const uint32_t readBack = UserId();
    if (readBack != wanted) {
        RaiseBoardError(kExitVerifyError, QStringLiteral("Verify error: the user ID reads back as %1, not %2")
                                              .arg(IdText(readBack), IdText(wanted)));
    }
}

py::dict CPySubBoard::InitialParameters() {
    // Zero-initialised, so a failed read leaves no leftover values.
    InitialParameterTable table{};
    Run([&](CBoardSession& s) { return ReadInitialParameters(s, &table); });
    py::dict values;
    const auto& fields = InitialFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        // The i-th label names the i-th table entry, the same order the write uses.
        values[py::str(fields[i].label)] = table[i];
    }
    return values;
}

void CPySubBoard::WriteInitialParameters(const py::object& valuesOrPath) {
    if (m_measurement) {
        throw std::runtime_error("the initial parameters are not written while a measurement runs");
    }
    InitialParameterTable table{};
    const auto& fields = InitialFields();
    // Every label must be present, and the count check then rejects extra keys. Example: all 14
    // names plus one more pass the loop but fail the length check.
    if (py::isinstance<py::dict>(valuesOrPath)) {
        const py::dict values = valuesOrPath;
        for (size_t i = 0; i < fields.size(); ++i) {
            const py::str label(fields[i].label);
            if (!values.contains(label)) {
                throw py::value_error(std::string("initial parameters lack \"") + fields[i].label + "\"");
            }
            table[i] = InRange(values[label].cast<int64_t>(), 0xFFFF, fields[i].label);
        }
        if (py::len(values) != fields.size()) {
            throw py::value_error("initial parameters are the 14 of initial_parameters(), by the same names");
        }
    } else if (py::isinstance<py::str>(valuesOrPath) || py::isinstance<py::bytes>(valuesOrPath) ||
               py::hasattr(valuesOrPath, "__fspath__")) {
        const BoardOutcome loaded = LoadInitialDataFile(PathArgument(valuesOrPath), &table);
        if (!loaded.Ok()) {
            RaiseBoardError(loaded.status, loaded.message);
        }
    } else {
        const py::sequence values = valuesOrPath;
        if (py::len(values) != fields.size()) {
            throw py::value_error("initial parameters are 14 values, in the order of initial_parameters()");
        }
        for (size_t i = 0; i < fields.size(); ++i) {
            table[i] = InRange(values[i].cast<int64_t>(), 0xFFFF, fields[i].label);
        }
    }
    // This check runs for every source, including a loaded file, before anything is written.
    if (const BoardOutcome checked = CheckInitialParameters(table); !checked.Ok()) {
        throw py::value_error(checked.message.toStdString());
    }
    Run([&](CBoardSession& s) { return ::WriteInitialParameters(s, table); });
}

// The arguments are checked before the measurement check, so a bad id raises ValueError even while
// measuring.
void CPySubBoard::Flash(const py::object& path, const py::object& id, bool confirm, bool goOnWithoutSnapshot) {
    const QString file = PathArgument(path);
    std::optional<uint32_t> wantedId;
    if (!id.is_none()) {
        wantedId = InRange(id.cast<int64_t>(), 0xFFFFFFFF, "id");
    }
    if (m_measurement) {
        throw std::runtime_error("a flash write is not possible while a measurement runs");
    }
    // `confirm` answers the prompt about changing the IC's ID; it is set back to false after the
    // write.
    m_prompts.SetAssumeYes(confirm);
    // Guarded as voltaris-cli guards it: a snapshot before the write (kept in the snapshot store), the
    // flash-write history, and a snapshot after a successful write. The call is the confirmation.
    FlashGuardOptions options;
    options.askConfirmation = false;
    options.goOnWithoutSnapshot = goOnWithoutSnapshot;
    QStringList notes;
    BoardOutcome written;
    bool noSnapshot = false;
    {
        // Session() is called while the GIL is still held, so a closed board raises ValueError
        // rather than failing without the GIL.
        CBoardSession& s = Session();
        py::gil_scoped_release release;
        std::lock_guard<std::mutex> lock(m_mutex);
        CFlashWriteGuard guard(s.Operations(), m_prompts, m_setting, m_settingsPath, CSnapshotStore(), options);
        // The notes are gathered while the GIL is released and sent to the logger only after it is
        // back, since logging needs Python.
        guard.onNote = [&notes](const QString& note) { notes << note; };
        CPySnapshotProgress progress;
        // A transfer is never cut in the middle: Ctrl-C stops a snapshot, or takes effect when the
        // write has ended.
        written = FlashWrite(s, file, wantedId, m_simulation.get(), &guard, &progress);
        // Read while the guard still exists, so the next lines know why a refused write had no
        // snapshot.
        noSnapshot = guard.LastStart() == FlashGuardStart::NoSnapshot;
    }
    m_prompts.SetAssumeYes(false);
    // What the command line prints on stderr besides the result (where the snapshots went) goes to
    // the logger "voltaris".
    const py::object logger = py::module_::import("logging").attr("getLogger")("voltaris");
    for (const QString& note : notes) {
        logger.attr("info")(ToPy(note));
    }
    // A refused write, meaning an ID change without confirm=True, is reported before any other
    // failure.
    if (written.refused) {
        RaiseBoardError(kExitFailed, QStringLiteral("Flash write not started: the ID change needs confirm=True"));
    }
    // The hint is appended to the message, and RaiseIfFailed then raises it.
    if (noSnapshot) {
        written.message += QStringLiteral(" (go_on_without_snapshot=True writes without one)");
    }
    RaiseIfFailed(written);
    if (PyErr_Occurred()) {
        throw py::error_already_set(); // Ctrl-C during the snapshot after the write
    }
}

// One measurement per board at a time.
void CPySubBoard::StartMeasurement(CPyMeasurement& measurement, uint16_t periodS, bool extended) {
    if (m_measurement) {
        throw std::runtime_error("a measurement runs already: end its loop (or close it) first");
    }
    // Open replaces the session, so the session reference is taken only after the possible reopen.
    if (periodS != m_setting.ReceiveInterval || extended != Session().Extended()) {
        // The period and the mode go to the board with the communication settings when it is opened.
        m_setting.ReceiveInterval = periodS;
        Open(extended);
    }
    CBoardSession& s = Session();
    {
        py::gil_scoped_release release;
        std::lock_guard<std::mutex> lock(m_mutex);
        // The callback runs inside the session while records are received, during Pump under
        // m_mutex. The measurement reference stays valid because its destructor calls Close, and
        // Close clears onRecord through StopMeasurement before the measurement is gone.
        s.onRecord = [this, &measurement](const LOGDATA& record) {
            const uint64_t received = measurement.OnRecord(record);
            // The simulator learns the running total of records, including those past the count.
            if (m_simulation) {
                m_simulation->AfterRecord(received);
            }
        };
        ::StartMeasurement(s, m_simulation.get());
    }
    // The duration starts counting here, once the board has been told to measure.
    m_measurement = &measurement;
    measurement.m_bRunning = true;
    measurement.m_start = std::chrono::steady_clock::now();
}

// Calls for another measurement, or repeated calls, return at once, because m_measurement is null
// after the first call.
void CPySubBoard::StopMeasurement(CPyMeasurement& measurement) {
    if (m_measurement != &measurement) {
        return;
    }
    m_measurement = nullptr;
    measurement.Stopped();
    // After Close the session is gone, and there is nothing left to stop on the board.
    if (!m_session) {
        return;
    }
    py::gil_scoped_release release;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The callback is cleared under the mutex, so no record reaches the measurement after this.
    m_session->onRecord = nullptr;
    if (m_session->IsMeasuring()) {
        m_session->StopMeasure();
    }
}

// Receives for at most maxMs milliseconds, then returns the session's verdict on whether the
// measurement has ended.
BoardOutcome CPySubBoard::PumpMeasurement(int maxMs) {
    CBoardSession& s = Session();
    py::gil_scoped_release release;
    std::lock_guard<std::mutex> lock(m_mutex);
    s.Pump(maxMs);
    return MeasurementEnded(s);
}

// --- Measurement -------------------------------------------------------------------------------------

CPyMeasurement::CPyMeasurement(py::object board, std::optional<uint64_t> count, std::optional<double> durationS,
                               bool extended)
    : m_boardObject(std::move(board)), m_board(m_boardObject.cast<CPySubBoard&>()), m_count(count),
      m_durationS(durationS), m_bExtended(extended) {}

CPyMeasurement::~CPyMeasurement() {
    Close();
}

// Every record is counted, but only the first `count` are queued. The total is returned so that
// the simulator sees records past the count too.
uint64_t CPyMeasurement::OnRecord(const LOGDATA& record) {
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    ++m_received;
    if (!m_count || m_received <= *m_count) {
        m_pending.push_back(record);
    }
    return m_received;
}

// Records come out in the order they arrived.
std::optional<LOGDATA> CPyMeasurement::TakePending() {
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    if (m_pending.empty()) {
        return std::nullopt;
    }
    const LOGDATA record = m_pending.front();
    m_pending.pop_front();
    return record;
}

bool CPyMeasurement::HasPending() {
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    return !m_pending.empty();
}

// The board is stopped first, then records not yet taken are dropped.
void CPyMeasurement::Close() {
    m_board.StopMeasurement(*this);
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    m_pending.clear();
}

void CPyMeasurement::Finish() {
    Close();
    throw py::stop_iteration();
}

// Each call returns one queued record or waits for one. It pumps the board in slices of at most
// kSignalSliceMs, so Ctrl-C and the duration are checked between slices.
py::object CPyMeasurement::Next() {
    using Clock = std::chrono::steady_clock;
    for (;;) {
        if (const std::optional<LOGDATA> taken = TakePending()) {
            const LOGDATA& record = *taken;
            ++m_delivered;
            // Example: with count=3, the third record closes the measurement and is still
            // returned. The next call finds nothing queued and stops the iteration.
            if (m_count && m_delivered >= *m_count) {
                Close(); // the board stops at once, not when the loop asks for more
            }
            // A one-element structured array is filled in place; indexing element 0 yields the
            // numpy.void record.
            py::array row(RecordDtype(m_bExtended), std::vector<py::ssize_t>{1});
            CRowClock clock;
            if (m_bExtended) {
                RecordToRow(record, *static_cast<ExtendedRow*>(row.mutable_data()), clock);
            } else {
                RecordToRow(record, *static_cast<NormalRow*>(row.mutable_data()), clock);
            }
            return row[py::int_(0)];
        }
        if (!m_bRunning) {
            throw py::stop_iteration();
        }
        // Example: 0.05 s left gives min(100, 50 + 1) = 51 ms. The +1 keeps the slice at 1 ms or
        // more even when under 1 ms is left.
        int slice = kSignalSliceMs;
        if (m_durationS) {
            const double left = *m_durationS - std::chrono::duration<double>(Clock::now() - m_start).count();
            if (left <= 0) {
                Finish();
            }
            slice = std::min(slice, static_cast<int>(left * 1000) + 1);
        }
        const BoardOutcome ended = m_board.PumpMeasurement(slice);
        // A failure or end is raised only once the queue is empty, so the records received before
        // it are still delivered.
        if (!ended.Ok()) {
            if (HasPending()) {
                continue; // the records that came before the end are taken first; the end is told after them
            }
            Close();
            RaiseIfFailed(ended);
        }
        // The GIL is held here, so Python's signal handlers run and a Ctrl-C becomes the pending
        // KeyboardInterrupt.
        if (PyErr_CheckSignals() != 0) {
            Close(); // Ctrl-C: "Stop measure", then the KeyboardInterrupt
            throw py::error_already_set();
        }
    }
}

// --- Registration ------------------------------------------------------------------------------------

namespace {

// Accepts a timedelta, through total_seconds(), or a plain number.
std::optional<double> DurationSeconds(const py::object& duration) {
    if (duration.is_none()) {
        return std::nullopt;
    }
    const double seconds = py::hasattr(duration, "total_seconds") ? duration.attr("total_seconds")().cast<double>()
                                                                  : duration.cast<double>();
    // Written as !(seconds > 0) so that NaN is rejected as well as zero and negatives.
    if (!(seconds > 0)) {
        throw py::value_error("duration must be a positive number of seconds: " + py::repr(duration).cast<std::string>());
    }
    return seconds;
}

std::unique_ptr<CPyMeasurement> Measure(const py::object& boardObject, int64_t period, const py::object& count,
                                        const py::object& duration, bool extended) {
    // Example: period=0 or 301 raises ValueError; 1 and 300 are accepted.
    if (period < 1 || period > 300) {
        throw py::value_error("period must be 1 to 300 seconds: " + std::to_string(period));
    }
    if (!count.is_none() && !duration.is_none()) {
        throw py::value_error("count and duration exclude each other");
    }
    std::optional<uint64_t> records;
    if (!count.is_none()) {
        const int64_t n = count.cast<int64_t>();
        if (n < 1) {
            throw py::value_error("count must be a positive number: " + std::to_string(n));
        }
        records = static_cast<uint64_t>(n);
    }
    // The measurement keeps a reference to the board's Python object, so the board stays alive as
    // long as the measurement does.
    auto measurement = std::make_unique<CPyMeasurement>(boardObject, records, DurationSeconds(duration), extended);
    // If starting fails, the unique_ptr destroys the measurement. Its Close then finds it is not
    // the board's measurement and returns at once.
    boardObject.cast<CPySubBoard&>().StartMeasurement(*measurement, static_cast<uint16_t>(period), extended);
    return measurement;
}

} // namespace

void RegisterBoard(py::module_& m) {
    RegisterBoardErrors(m);

    // The measurement is its own iterator, and leaving a with block closes it just as close()
    // does.
    py::class_<CPyMeasurement>(m, "Measurement", R"(The records of a running measurement, as SubBoard.measure()
returns it: an iterator of records (numpy.void of RECORD_DTYPE, or EXTENDED_RECORD_DTYPE when
extended). The board stops measuring when the count or the duration is reached, when the loop over it
ends or raises, when it is closed, and on Ctrl-C (which then raises KeyboardInterrupt). A failure
raises the exception of its kind (Disconnected, CommunicationError).)")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &CPyMeasurement::Next)
        .def("close", &CPyMeasurement::Close, "Stops the measurement; records not yet taken are dropped.")
        .def("__enter__", [](py::object self) { return self; })
        .def("__exit__", [](CPyMeasurement& self, py::args) { self.Close(); })
        .def_property_readonly("running", &CPyMeasurement::Running, "True while the board measures for it.");

    // kw_only() makes simulate_options keyword-only, while simulate, device and settings can also
    // be given by position.
    py::class_<CPySubBoard>(m, "SubBoard", R"(The sub board with the fuel-gauge IC behind it: a real one (USB), or the
simulated one. Opening connects, sends the communication settings and waits for the IC detection;
close() (or leaving a with block) stops a measurement and disconnects.

simulate: None for a real sub board; a model ("QX81A", "QX81B", "QX81C", "UNKNOWN") or True (QX81A)
    for the simulated one.
device: which real sub board, as `voltaris-cli list` names it (default: the last one found).
settings: the settings file whose communication settings (period, I2C clock, I2C or SOLO) are sent
    (default: the user's own settings file). Never written.
simulate_options: for tests and trying things without hardware, the simulator's options by the
    names of voltaris-cli's --simulate-* options: {"fault": "verify", "user-id": "12345678", ...}.

Raises NotFound, NoAnswer or Disconnected when the board cannot be opened.)")
        .def(py::init<const py::object&, const py::object&, const py::object&, const py::object&>(),
             py::arg("simulate") = py::none(), py::arg("device") = py::none(), py::arg("settings") = py::none(),
             py::kw_only(), py::arg("simulate_options") = py::none())
        .def("__enter__", [](py::object self) { return self; })
        .def("__exit__", [](CPySubBoard& self, py::args) { self.Close(); })
        .def("close", &CPySubBoard::Close, "Stops a measurement and disconnects; the board cannot be used after it.")
        .def_property_readonly("closed", &CPySubBoard::Closed)
        .def_property_readonly("model", &CPySubBoard::Model,
                               "The detected IC: \"QX81A\", \"QX81B\", \"QX81C\" or \"Unknown IC\".")
        .def_property_readonly("measuring", &CPySubBoard::Measuring, "True while a measurement runs.")
        .def_property_readonly("info", &CPySubBoard::Info,
                               R"(The information line of a log of this board's records, as Log.info gives it: model,
period_s (of the latest measure()), comm_type, i2c_clock_khz, gui. For write_log(..., info=board.info).)")
        .def("measure", &Measure, py::arg("period") = 1, py::arg("count") = py::none(),
             py::arg("duration") = py::none(), py::arg("extended") = false,
             R"(Starts measuring and returns the Measurement, an iterator of records.

period: seconds between records, 1 to 300 (the board is opened again with it when it differs).
count: stop after this many records; duration: stop after this many seconds (a number or a
    timedelta); neither: until the loop ends. They exclude each other.
extended: the extended mode (the 29 log items, EXTENDED_RECORD_DTYPE).)")
        .def("read_word", &CPySubBoard::ReadWord, py::arg("reg"),
             "The 16-bit value of register reg (0 to 0xFF). Raises NoAnswer when none comes.")
        .def("write_word", &CPySubBoard::WriteWord, py::arg("reg"), py::arg("value"),
             "Writes value (0 to 0xFFFF) to register reg (0 to 0xFF); no answer is expected.")
        .def_property("user_id", &CPySubBoard::UserId, &CPySubBoard::SetUserId,
                      R"(The IC's 32-bit user ID. Setting it writes it to flash and reads it back (VerifyError
when it reads back otherwise).)")
        .def("initial_parameters", &CPySubBoard::InitialParameters,
             "The 14 initial parameters of a QX81C, by the initial data dialog's names.")
        .def("write_initial_parameters", &CPySubBoard::WriteInitialParameters, py::arg("values_or_path"),
             R"(Writes the 14 initial parameters of a QX81C to flash: a dict by the names of
initial_parameters(), a sequence of 14 values in that order, or the path of a 128-byte initial data
file. A value out of its range raises ValueError with the dialog's message.)")
        .def("flash", &CPySubBoard::Flash, py::arg("path"), py::arg("id") = py::none(), py::arg("confirm") = false,
             py::kw_only(), py::arg("go_on_without_snapshot") = false,
             R"(Writes a flash-write file (a parameter profile) to the IC's flash and verifies it, as the
window's Flash write does, guarded as voltaris-cli flash guards it: a snapshot of the IC before the
write and one after a successful write, kept with the flash-write history in the snapshot folder
($XDG_DATA_HOME/Voltaris/snapshots; where they went is logged to the logger "voltaris").

id: the 32-bit ID to write instead of the file's. confirm: the answer to the question whether the
IC's ID may change (without it such a write is not started and raises Error).
go_on_without_snapshot: write even when no snapshot could be kept before it (else Error).
Raises Error (the file, the profile, a refused write), VerifyError, FlashWriteAborted, I2cError or
Disconnected. Ctrl-C stops the snapshot before the write (and with it the write), or takes effect
once the write has ended: a transfer is never cut.)");
}
