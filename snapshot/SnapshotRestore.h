#pragma once
// Restoring an IC from a snapshot: the user ID and, on a QX81C, the initial parameters are written back
// through the requests of the user ID and initial parameter dialogs (the same block writes, bounds and
// messages), after a confirmation that lists what changes. Only what differs from the IC is written,
// since each block is a write of the IC's flash. Values the dialog would refuse are refused with its
// message, and nothing is written.

#include "device/DeviceRequests.h"
#include "snapshot/Snapshot.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class CDeviceOperations;
class IPrompts;

struct RestoreChange {
    QString name; // "user id" or the initial parameter's label
    QString from; // what the IC holds
    QString to;   // what the snapshot holds
};

struct RestorePlan {
    std::optional<uint32_t> userId;                 // the user ID to write
    std::optional<InitialParameterTable> initial;   // the initial parameters to write
    std::vector<RestoreChange> changes;
    QStringList notes; // what is left as it is, and why
    bool Empty() const { return !userId && !initial; }
};

enum class RestoreOutcome {
    Restored,
    NothingToDo, // the IC holds the snapshot's values already (or the snapshot has none to give)
    Refused,     // the user did not confirm
    Failed,      // no sub board, a read without an answer, a value out of range, a write that failed
};

class CSnapshotRestore {
public:
    CSnapshotRestore(CDeviceOperations& ops, IPrompts& prompts);

    // Plans (reading the IC), asks with the list of changes, writes and tells the result.
    RestoreOutcome Restore(const IcSnapshot& snapshot);

    // What a restore would write, read from the IC; nothing after a failure that has been reported.
    std::optional<RestorePlan> Plan(const IcSnapshot& snapshot);
    static QString PlanText(const RestorePlan& plan);
    // Writes the plan. The result in the dialogs' own texts ("User ID Changed.", "Flash Write Done.", or
    // their failures), one per write; `ok` when every write succeeded.
    struct Result {
        bool ok = true;
        QStringList texts;
    };
    Result Execute(const RestorePlan& plan);

private:
    CDeviceOperations& m_ops;
    IPrompts& m_prompts;
};
