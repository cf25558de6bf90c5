/*
 * Restores a snapshot's user ID and, on a QX81C, its initial parameters. Plan checks the sub board
 * and the snapshot's values, reads what the IC holds now, and keeps only what differs, with notes
 * on what is left alone. PlanText turns the plan into the text of the confirmation. Execute writes
 * the user ID first and then the initial data block. Restore ties these steps together with the
 * prompts. Execute writes the table that Plan's ReadInitialData filled, so Plan runs first.
 */
#include "snapshot/SnapshotRestore.h"

#include "common/Prompts.h"
#include "common/TextFormat.h"
#include "device/DeviceOperations.h"
#include "device/InitialParameters.h"

namespace {

QString InitialValueText(size_t entry, uint32_t value) {
    // Masks the value to 16 bits and formats it the way the dialog shows that field. Example: a
    // hex field holding 48 gives "0x0030".
    return InitialFields()[entry].hex ? QFormat("0x%04x", value & 0xFFFF) : QFormat("%u", value & 0xFFFF);
}

} // namespace

CSnapshotRestore::CSnapshotRestore(CDeviceOperations& ops, IPrompts& prompts) : m_ops(ops), m_prompts(prompts) {}

std::optional<RestorePlan> CSnapshotRestore::Plan(const IcSnapshot& snapshot) {
    DeviceContext& ctx = m_ops.Context();
    // A demo mode is treated like a missing sub board: nothing is read.
    if (ctx.demoMode || !ctx.SubBoardOpen()) {
        m_prompts.Message(QStringLiteral("Sub board was not found"), QString(), PromptIcon::Warning);
        return std::nullopt;
    }
    RestorePlan plan;
    const IcModel model = ctx.view.DetectedIcModel();
    // A different model is only noted. It does not stop the restore.
    if (model != snapshot.model) {
        plan.notes << QStringLiteral("The snapshot was taken of a %1; the IC now is a %2.")
                          .arg(SnapshotModelName(snapshot.model), SnapshotModelName(model));
    }

    // The values the dialog would refuse are refused first, before anything is read or written.
    const auto& fields = InitialFields();
    // Initial parameters are planned only when the snapshot holds them and the IC now is a QX81C.
    const bool initialWanted = snapshot.hasInitial && model == IC_QX81C;
    bool initialWhole = initialWanted;
    if (initialWanted) {
        QStringList unread;
        // Unread entries are collected, but the first value the dialog would refuse ends the plan
        // with that field's message. This happens even when other entries are unread, and before
        // anything is read from the IC.
        for (size_t i = 0; i < fields.size(); ++i) {
            if (!snapshot.initial[i]) {
                unread << QString::fromLatin1(fields[i].label);
            } else if (!InitialValueAccepted(static_cast<int>(i), *snapshot.initial[i])) {
                m_prompts.Message(QString::fromUtf8(fields[i].message), QString(), PromptIcon::Information);
                return std::nullopt;
            }
        }
        // A partial set is never written in part: the whole table is left alone.
        if (!unread.isEmpty()) {
            initialWhole = false;
            plan.notes << QStringLiteral("The snapshot did not read every initial parameter (%1), so the initial "
                                         "parameters are left as they are.")
                              .arg(unread.join(QStringLiteral(", ")));
        }
    } else if (snapshot.hasInitial) {
        plan.notes << QStringLiteral("The IC is not a QX81C: its initial parameters are left as they are.");
    } else if (model == IC_QX81C) {
        plan.notes << QStringLiteral("The snapshot holds no initial parameters: they are left as they are.");
    }

    if (snapshot.userId) {
        const std::optional<uint32_t> current = m_ops.UserIds().TryReadUserId(); // reports a failed read
        // The failed read has already been reported, so the plan just ends.
        if (!current) {
            return std::nullopt;
        }
        // An equal ID gives neither a write nor a listed change.
        if (*current != *snapshot.userId) {
            plan.userId = *snapshot.userId;
            plan.changes.push_back({QStringLiteral("user id"), UserIdText(*current), UserIdText(*snapshot.userId)});
        }
    } else {
        plan.notes << QStringLiteral("The snapshot did not read the user ID: it is left as it is.");
    }

    if (initialWhole) {
        // ReadInitialData fills the table that InitialParameters returns, which is read on the
        // next line.
        if (!m_ops.InitialData().ReadInitialData()) { // reports the register that did not answer
            return std::nullopt;
        }
        const InitialParameterTable current = m_ops.InitialParameters();
        InitialParameterTable wanted{};
        for (size_t i = 0; i < fields.size(); ++i) {
            wanted[i] = *snapshot.initial[i];
            // Current entries are compared through their low 16 bits. Each entry that differs
            // there is listed as a change.
            if ((current[i] & 0xFFFF) != wanted[i]) {
                plan.changes.push_back({QString::fromLatin1(fields[i].label), InitialValueText(i, current[i]),
                                        InitialValueText(i, wanted[i])});
            }
        }
        // The table goes out as one block, so it is planned whole as soon as it differs anywhere.
        if (wanted != current) {
            plan.initial = wanted;
        }
    }
    return plan;
}

// Lists the changes first, then the notes, one per line. trimmed drops the trailing line break.
QString CSnapshotRestore::PlanText(const RestorePlan& plan) {
    QString text;
    if (!plan.changes.empty()) {
        text = QStringLiteral("These values of the IC change:\n");
        for (const RestoreChange& c : plan.changes) {
            text += QStringLiteral("%1: %2 -> %3\n").arg(c.name, c.from, c.to);
        }
    }
    for (const QString& note : plan.notes) {
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + note;
    }
    return text.trimmed();
}

CSnapshotRestore::Result CSnapshotRestore::Execute(const RestorePlan& plan) {
    // ok starts true, so a plan with nothing to write gives ok with no texts.
    Result result;
    if (plan.userId) {
        // The user ID dialog's write: the block write, then the ID read back whatever it gave.
        const int written = m_ops.WriteUserId(*plan.userId);
        const std::optional<uint32_t> readBack = m_ops.UserIds().TryReadUserId();
        // WriteUserId's result must be 0, and the ID read back must equal the planned one. A
        // read-back with no answer is nullopt, so it counts as a failure.
        const bool changed = written == 0 && readBack == plan.userId;
        result.texts << (changed ? QStringLiteral("User ID Changed.") : QStringLiteral("User ID Write Failed."));
        result.ok = result.ok && changed;
    }
    if (plan.initial) {
        // The initial parameter dialog's write: the table, written as the initial data block.
        m_ops.InitialParameters() = *plan.initial;
        const bool written = m_ops.WriteInitialData() == 0;
        result.texts << (written ? QStringLiteral("Flash Write Done.") : QStringLiteral("Flash Write Error!!!"));
        result.ok = result.ok && written;
    }
    return result;
}

RestoreOutcome CSnapshotRestore::Restore(const IcSnapshot& snapshot) {
    const std::optional<RestorePlan> plan = Plan(snapshot);
    // Plan has already reported why it failed.
    if (!plan) {
        return RestoreOutcome::Failed;
    }
    // With nothing to write, the notes still say what was left alone and why.
    if (plan->Empty()) {
        QString text = QStringLiteral("Nothing to restore: the IC holds the values the snapshot can give back.");
        if (!plan->notes.isEmpty()) {
            text += QLatin1Char('\n') + plan->notes.join(QLatin1Char('\n'));
        }
        m_prompts.Message(text, QString(), PromptIcon::Information);
        return RestoreOutcome::NothingToDo;
    }
    const QString question = QStringLiteral("Restore the IC from the snapshot?\n\n%1").arg(PlanText(*plan));
    // Any answer other than Yes writes nothing.
    if (m_prompts.Message(question, QString(), PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes) {
        return RestoreOutcome::Refused;
    }
    const Result result = Execute(*plan);
    // The warning icon appears only when a write failed.
    m_prompts.Message(result.texts.join(QLatin1Char('\n')), QString(),
                      result.ok ? PromptIcon::None : PromptIcon::Warning);
    return result.ok ? RestoreOutcome::Restored : RestoreOutcome::Failed;
}
