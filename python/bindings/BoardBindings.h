#pragma once
// SubBoard and its measurement: the sub board (real or simulated) over the same session as
// voltaris-cli. Every wait runs without the GIL; one operation runs at a time.

#include "python/bindings/PySupport.h"
#include "session/BoardCommands.h"
#include "session/BoardSession.h"
#include "session/HeadlessPrompts.h"
#include "session/Simulation.h"
#include "session/Wakeup.h"
#include "settings/IniSetting.h"

#include <pybind11/numpy.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

class ISubBoardTransport;
class CHidDevice;

// Message boxes become the text of the exception the operation raises; nothing is printed.
class CPyPrompts final : public CHeadlessPrompts {
protected:
    void Show(const QString&) override {}
};

class CPyMeasurement;

class CPySubBoard {
public:
    CPySubBoard(const py::object& simulate, const py::object& device, const py::object& settings,
                const py::object& simulateOptions);
    ~CPySubBoard();
    CPySubBoard(const CPySubBoard&) = delete;
    CPySubBoard& operator=(const CPySubBoard&) = delete;

    void Close();
    bool Closed() const { return !m_session; }
    std::string Model();
    bool Measuring() const { return m_measurement != nullptr; }
    // What the information line of a log of this board's records says.
    py::dict Info();

    uint16_t ReadWord(int64_t reg);
    void WriteWord(int64_t reg, int64_t value);
    uint32_t UserId();
    void SetUserId(int64_t id);
    py::dict InitialParameters();
    void WriteInitialParameters(const py::object& valuesOrPath);
    void Flash(const py::object& path, const py::object& id, bool confirm, bool goOnWithoutSnapshot);

    // Starts a measurement (opening the board again when the period or the mode changes).
    void StartMeasurement(CPyMeasurement& measurement, uint16_t periodS, bool extended);
    // Stops it when it is `measurement` that runs.
    void StopMeasurement(CPyMeasurement& measurement);
    // Processes what arrived, waiting up to `maxMs` without the GIL; the outcome of a measurement
    // the board ended.
    BoardOutcome PumpMeasurement(int maxMs);

private:
    CBoardSession& Session(); // raises when closed
    void Open(bool extended);
    template <typename Work>
    BoardOutcome Run(Work&& work);

    QString m_settingsPath;
    CIniSetting m_setting;
    CPyPrompts m_prompts;
    CWakeup m_wakeup;
    std::unique_ptr<CSimulation> m_simulation;
    std::unique_ptr<CHidDevice> m_hid;
    ISubBoardTransport* m_transport = nullptr;
    std::unique_ptr<CBoardSession> m_session;
    std::mutex m_mutex; // one operation at a time, from whichever Python thread
    CPyMeasurement* m_measurement = nullptr;
};

// The iterator measure() returns.
class CPyMeasurement {
public:
    CPyMeasurement(py::object board, std::optional<uint64_t> count, std::optional<double> durationS, bool extended);
    ~CPyMeasurement();

    py::object Next();
    void Close();
    bool Running() const { return m_bRunning; }

    // From the session, as records arrive: on whichever thread pumps it (a register read of another
    // Python thread too), without the GIL. Returns the number of records received.
    uint64_t OnRecord(const LOGDATA& record);
    void Stopped() { m_bRunning = false; }

private:
    void Finish();
    std::optional<LOGDATA> TakePending();
    bool HasPending();

    py::object m_boardObject;
    CPySubBoard& m_board;
    std::optional<uint64_t> m_count;
    std::optional<double> m_durationS;
    bool m_bExtended;
    bool m_bRunning = false;
    uint64_t m_delivered = 0;
    std::mutex m_pendingMutex; // guards the two below
    uint64_t m_received = 0;
    std::deque<LOGDATA> m_pending;
    std::chrono::steady_clock::time_point m_start;

    friend class CPySubBoard;
};

void RegisterBoard(py::module_& m);
