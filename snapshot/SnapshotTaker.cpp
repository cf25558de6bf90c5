/*
 * Takes a snapshot through the device operations. Take resets its state, checks the sub board,
 * loads the register range and fills the header from the settings and the detected model. It then
 * reads the user ID, the initial parameters of a QX81C, and each register in the range, advancing
 * the progress after each. Unread and Answered share the count of unanswered values in a row and
 * the flag for the one-time question. Every return after progress.Begin goes through finish, so
 * End is called.
 */
#include "snapshot/SnapshotTaker.h"

#include "common/Prompts.h"
#include "common/TextFormat.h"
#include "device/DeviceOperations.h"
#include "device/InitialParameters.h"
#include "settings/IniSetting.h"

QString SnapshotTimeText(const QDateTime& time) {
    // With its offset, so that snapshots taken in other time zones (or across a change of summer
    // time) still say when they were taken.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

CSnapshotTaker::CSnapshotTaker(CDeviceOperations& ops, IPrompts& prompts, const CIniSetting& setting,
                               QString settingsPath)
    : m_ops(ops), m_prompts(prompts), m_setting(setting), m_settingsPath(std::move(settingsPath)) {}

bool CSnapshotTaker::Answered() {
    // Any answered read ends a run of unanswered ones. The return of true lets it sit in the user
    // ID condition in Take.
    m_nUnansweredRun = 0;
    return true;
}

bool CSnapshotTaker::Unread(const QString& what, uint8_t reg, bool reported) {
    // The checks come in this order: a lost sub board, then a silent run, then the question. So a
    // lost board ends the snapshot even after the user chose to go on.
    if (!m_ops.Context().SubBoardOpen()) {
        m_taking.outcome = SnapshotOutcome::SubBoardLost;
        m_taking.reason = QStringLiteral("The sub board went away during the snapshot.");
        return false;
    }
    // With kSilentRun at 4, the fourth unanswered value in a row ends the snapshot; one answer in
    // between resets the count.
    if (++m_nUnansweredRun >= kSilentRun) {
        m_taking.outcome = SnapshotOutcome::Silent;
        m_taking.reason =
            QFormat("The sub board answered none of the last %d reads (the last one: register 0x%02X): it has "
                    "stopped answering, and the snapshot ends there. Registers that this IC does not have can "
                    "be left out with FirstRegister and LastRegister in [Snapshot] of the settings file.",
                    kSilentRun, static_cast<unsigned>(reg));
        return false;
    }
    if (m_bGoOnAsked) {
        return true;
    }
    // The user ID read reports its own failure, so reported is true only for it. The other reads
    // are reported here, and only before the question has been answered.
    if (!reported) {
        m_ops.Registers().ReportNoAnswer(reg);
    }
    const QString question = QStringLiteral("%1 is recorded as unread in the snapshot.\nGo on with the snapshot?\n\n"
                                            "Yes: go on; values that do not come later are recorded as unread "
                                            "without asking again.\nNo: stop the snapshot.")
                                 .arg(what);
    if (m_prompts.Message(question, QString(), PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes) {
        m_taking.outcome = SnapshotOutcome::Stopped;
        m_taking.reason = QStringLiteral("The snapshot was stopped.");
        return false;
    }
    m_bGoOnAsked = true;
    return true;
}

SnapshotTaking CSnapshotTaker::Take(ISnapshotProgress& progress) {
    // State is reset on each Take, so one taker can take several snapshots.
    m_taking = SnapshotTaking{};
    m_bGoOnAsked = false;
    m_nUnansweredRun = 0;
    if (m_ops.Context().demoMode || !m_ops.Context().SubBoardOpen()) {
        m_taking.outcome = SnapshotOutcome::NoSubBoard;
        m_taking.reason = QStringLiteral("Sub board was not found");
        return m_taking;
    }
    const SnapshotRangeSetting range = LoadSnapshotRange(m_settingsPath);
    if (!range.problem.isEmpty()) {
        // A bad range is only warned about: the snapshot goes on with the default range that
        // ReadSnapshotRange left.
        m_prompts.Message(range.problem, QString(), PromptIcon::Warning);
    }

    IcSnapshot& s = m_taking.snapshot;
    s.time = SnapshotTimeText(now());
    s.model = m_ops.Context().view.DetectedIcModel();
    s.period = m_setting.ReceiveInterval;
    s.commType = m_setting.CommType;
    s.i2cClock = m_setting.I2cClock;
    s.firstRegister = range.range.first;
    s.lastRegister = range.range.last;
    s.hasInitial = s.model == IC_QX81C;

    const auto& fields = InitialFields();
    // One step for the user ID, one per initial parameter on a QX81C, and one per register.
    // Example: a QX81C with 14 parameters and the full range takes 1 + 14 + 256 = 271 steps.
    const int steps = 1 + (s.hasInitial ? static_cast<int>(fields.size()) : 0) + range.range.Count();
    int done = 0;
    progress.Begin(steps);
    auto finish = [&](SnapshotOutcome outcome) {
        // Only Taken is set here. Every other outcome was already set by Unread or step, so
        // passing it back leaves it unchanged.
        if (outcome == SnapshotOutcome::Taken) {
            m_taking.outcome = outcome;
        }
        progress.End();
        return m_taking;
    };
    auto step = [&] {
        // done is advanced before Step sees it, so the last step reports the full count.
        if (progress.Step(++done)) {
            return true;
        }
        m_taking.outcome = SnapshotOutcome::Cancelled;
        m_taking.reason = QStringLiteral("The snapshot was cancelled.");
        return false;
    };

    s.userId = m_ops.UserIds().TryReadUserId(); // reports a read without an answer itself
    if (s.userId ? !Answered() : !Unread(QStringLiteral("The user ID"), kRegisterUserIdHigh, true)) {
        return finish(m_taking.outcome);
    }
    if (!step()) {
        return finish(m_taking.outcome);
    }

    if (s.hasInitial) {
        for (size_t i = 0; i < fields.size(); ++i) {
            const auto outcome = m_ops.InitialData().ReadInitialRegister(fields[i].reg);
            if (outcome == CRegisterAccess::ReadOutcome::Answered) {
                // ReadInitialRegister leaves the value in the table entry for this field; its low
                // 16 bits are recorded.
                s.initial[i] = static_cast<uint16_t>(m_ops.InitialParameters()[i] & 0xFFFF);
                Answered();
            } else if (!Unread(QStringLiteral("Initial parameter \"%1\"").arg(QLatin1String(fields[i].label)),
                               fields[i].reg, false)) {
                return finish(m_taking.outcome);
            }
            if (!step()) {
                return finish(m_taking.outcome);
            }
        }
    }

    CRegisterAccess& registers = m_ops.Registers();
    // reg is an int so that the loop ends when last is 0xFF; a uint8_t counter would wrap to 0.
    for (int reg = range.range.first; reg <= range.range.last; ++reg) {
        const auto r = static_cast<uint8_t>(reg);
        if (registers.ReadRegisterWaiting(r, kRequestUserId) == CRegisterAccess::ReadOutcome::Answered) {
            s.registers.emplace_back(registers.m_wRegisterValue);
            Answered();
        } else {
            // The register's empty entry is added before asking, so the vector stays one entry per
            // address read so far.
            s.registers.emplace_back();
            if (!Unread(QFormat("Register 0x%02X", static_cast<unsigned>(r)), r, false)) {
                return finish(m_taking.outcome);
            }
        }
        if (!step()) {
            return finish(m_taking.outcome);
        }
    }
    return finish(SnapshotOutcome::Taken);
}
