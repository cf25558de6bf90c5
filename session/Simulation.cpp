/*
 * Builds a simulated sub board from the --simulate options, then drives its faults. Create checks
 * each option and returns null on the first bad one, with the reason in `error`. Prepare must run
 * next, before the board is used: it loads the initial flash and arms the faults that act from the
 * start. The After* hooks run at detection, at measurement start, at each record and at flash
 * start, and fire the timed faults. SaveRecord writes out the reports the board received.
 */
#include "session/Simulation.h"

#include "app/OperatingMode.h"
#include "common/StrictNumbers.h"
#include "device/InitialParameters.h"
#include "link/SubBoardId.h"

#include <QFile>
#include <QSaveFile>

std::unique_ptr<CSimulation> CSimulation::Create(const std::optional<QString>& model,
                                                 const std::map<QString, QString>& simulateOptions,
                                                 const QString& device, QString* error) {
    // Without --simulate no simulation is made. Stray --simulate-* options are then an error; a
    // null result with `error` untouched means a run on a real board.
    if (!model) {
        if (!simulateOptions.empty()) {
            *error = QStringLiteral("--simulate-%1 needs --simulate").arg(simulateOptions.begin()->first);
        }
        return nullptr;
    }
    SimOptions options;
    // An empty model name leaves options.Model as SimOptions sets it.
    if (!model->isEmpty()) {
        const std::optional<uint16_t> value = SimulatedModelValue(*model);
        if (!value) {
            *error = QStringLiteral("unknown model for --simulate: %1 (use QX81A, QX81B, QX81C or UNKNOWN)")
                         .arg(*model);
            return nullptr;
        }
        options.Model = *value;
    }
    std::unique_ptr<CSimulation> sim(new CSimulation);
    // The map is ordered by key, so when several options are bad, the alphabetically first one is
    // reported.
    for (const auto& [key, value] : simulateOptions) {
        if (key == QLatin1String("interval")) {
            const auto ms = ParseDecimal(value, 1, 60000);
            if (!ms) {
                *error = QStringLiteral("--simulate-interval must be 1 to 60000 ms: %1").arg(value);
                return nullptr;
            }
            options.MeasureIntervalMs = *ms;
        } else if (key == QLatin1String("user-id")) {
            const auto id = ParseHexValue(value, 0xFFFFFFFF);
            if (!id) {
                *error = QStringLiteral("--simulate-user-id must be hexadecimal: %1").arg(value);
                return nullptr;
            }
            options.UserId = *id;
        } else if (key == QLatin1String("initial")) {
            sim->m_initialPath = value;
        } else if (key == QLatin1String("unanswered")) {
            // Registers are kept in the given order, duplicates included.
            for (const QString& reg : value.split(QLatin1Char(','))) {
                const auto r = ParseHexValue(reg, 0xFF);
                if (!r) {
                    *error = QStringLiteral("--simulate-unanswered takes registers 00 to FF: %1").arg(value);
                    return nullptr;
                }
                sim->m_unanswered.push_back(static_cast<uint8_t>(*r));
            }
        } else if (key == QLatin1String("record")) {
            sim->m_recordPath = value;
        } else if (key == QLatin1String("fault")) {
            // Without a colon, colon is -1 and left(-1) gives the whole value as the name.
            const qsizetype colon = value.indexOf(QLatin1Char(':'));
            const QString name = value.left(colon);
            const struct {
                const char* name;
                Fault fault;
                bool timed;
            } faults[] = {
                {"silent", Fault::Silent, false},          {"silent-later", Fault::SilentLater, false},
                {"verify", Fault::Verify, false},          {"i2c", Fault::I2c, false},
                {"i2c-recover", Fault::I2cRecover, false}, {"step-silent", Fault::StepSilent, false},
                {"comm-error", Fault::CommError, true},    {"unplug", Fault::Unplug, true}};
            bool known = false;
            for (const auto& f : faults) {
                // Only the timed faults accept a count: "unplug:5" is known, "verify:5" is not.
                if (name == QLatin1String(f.name) && (colon < 0 || f.timed)) {
                    sim->m_fault = f.fault;
                    known = true;
                }
            }
            // Without a colon the count is 0, which means at once; with a colon it must be 0 to
            // 1000000 records.
            const auto after =
                colon < 0 ? std::optional<uint32_t>(0) : ParseDecimal(value.mid(colon + 1), 0, 1000000);
            if (!known || !after) {
                *error = QStringLiteral("unknown --simulate-fault: %1").arg(value);
                return nullptr;
            }
            sim->m_faultAfter = *after;
        } else {
            *error = QStringLiteral("unknown simulator option: --simulate-%1").arg(key);
            return nullptr;
        }
    }
    // --device chooses among attached boards; the simulated one answers only to its own path.
    const QString path =
        QStringLiteral("sim:") + QLatin1String(kSubBoardIdentity.data(), kSubBoardIdentity.size());
    // Example: with no --device, or with --device equal to the sim: path, the board is plugged in;
    // any other device leaves it unplugged, as if it were absent.
    options.PluggedIn = device.isEmpty() || device == path;
    sim->m_board = std::make_unique<CSimSubBoard>(options);
    return sim;
}

bool CSimulation::Prepare(QString* error) {
    if (!m_initialPath.isEmpty()) {
        QFile file(m_initialPath);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot open %1: %2").arg(m_initialPath, file.errorString());
            return false;
        }
        const QByteArray bytes = file.readAll();
        // The file must be exactly one flash block, and it is written at the board's initial data
        // address.
        if (bytes.size() != static_cast<qsizetype>(kFlashBlockSize)) {
            *error = QStringLiteral("--simulate-initial needs a 128-byte file: %1").arg(m_initialPath);
            return false;
        }
        m_board->WriteFlash(CSimSubBoard::kInitialDataAddress,
                            std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    if (!m_unanswered.empty()) {
        m_board->SetUnansweredRegisters(m_unanswered);
    }
    // Only the faults that act from the start are armed here; SilentLater, CommError and Unplug
    // wait for the After* hooks. The three transfer faults each hit the XFER_WRITE step.
    switch (m_fault) {
    case Fault::Silent:
        m_board->SetSilent(true);
        break;
    case Fault::Verify:
        m_board->InjectVerifyMismatch();
        break;
    case Fault::I2c:
        m_board->FailTransferStep(XFER_WRITE, SimStepFault::I2cError);
        break;
    case Fault::I2cRecover:
        m_board->FailTransferStep(XFER_WRITE, SimStepFault::I2cErrorThenDone);
        break;
    case Fault::StepSilent:
        m_board->FailTransferStep(XFER_WRITE, SimStepFault::NoAnswer);
        break;
    default:
        break;
    }
    return true;
}

namespace {

// Enough consecutive errors for one to reach the program (every 33rd does).
constexpr int kCommErrorBurst = 33;

} // namespace

void CSimulation::AfterDetection() {
    // The detection still gets its answer, and only afterwards does the board go silent.
    if (m_fault == Fault::SilentLater) {
        m_board->SetSilent(true);
    }
}

void CSimulation::AfterMeasureStart() {
    // A timed fault with count 0 fires as the measurement starts, as if zero records had arrived.
    if (m_faultAfter == 0) {
        AfterRecord(0);
    }
}

void CSimulation::AfterRecord(uint64_t records) {
    // Fires only on an exact match: with comm-error:3 it fires when called with records == 3 and
    // on no other call.
    if (records != m_faultAfter) {
        return;
    }
    if (m_fault == Fault::CommError) {
        m_board->InjectCommErrors(kCommErrorBurst);
    } else if (m_fault == Fault::Unplug) {
        m_board->Unplug();
    }
}

// Only unplug with count 0, or plain unplug, acts at flash start; a comm-error or a counted unplug
// waits for records.
void CSimulation::AfterFlashStart() {
    if (m_fault == Fault::Unplug && m_faultAfter == 0) {
        m_board->Unplug();
    }
}

bool CSimulation::SaveRecord(QString* error) const {
    if (m_recordPath.isEmpty()) {
        return true;
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier record
    // file as it was.
    QSaveFile file(m_recordPath);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(m_recordPath, file.errorString());
        return false;
    }
    for (const CSimSubBoard::WrittenReport& w : m_board->WrittenReports()) {
        // Each report becomes one line of lowercase hexadecimal bytes.
        const QByteArray bytes(reinterpret_cast<const char*>(w.Report.data()),
                               static_cast<qsizetype>(w.Report.size()));
        file.write(bytes.toHex() + '\n');
    }
    if (!file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(m_recordPath, file.errorString());
        return false;
    }
    return true;
}
