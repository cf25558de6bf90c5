#pragma once
// Taking an IC snapshot through the device operations, the way the dialogs read: the user ID through
// its two waiting register reads, the initial parameters of a QX81C through the initial parameter
// reads (which also fill the dialog's table), then the register range of the settings file, one
// waiting read at a time. Every bound and message of those reads holds: a read that gets no answer
// gives up after two seconds with its own message.
//
// A value that does not come is recorded as unread. At the first one the user chooses whether the
// snapshot goes on (later ones are then recorded without asking) or stops. A sub board that answers
// none of kSilentRun reads in a row has stopped answering, and the snapshot ends there rather than
// wait out every register. The caller shows the progress and may stop it between two reads.

#include "snapshot/Snapshot.h"
#include "snapshot/SnapshotRange.h"

#include <QDateTime>

#include <functional>

class CDeviceOperations;
class CIniSetting;
class IPrompts;

class ISnapshotProgress {
public:
    virtual ~ISnapshotProgress() = default;
    // The snapshot takes `steps` steps (the user ID, each initial parameter, each register).
    virtual void Begin(int steps) = 0;
    // `done` steps are done; false when the user asked to stop.
    virtual bool Step(int done) = 0;
    // The snapshot has ended, however.
    virtual void End() = 0;
};

enum class SnapshotOutcome {
    Taken,        // every value read or recorded as unread
    Stopped,      // the user chose to stop at a value that did not come
    Cancelled,    // the user cancelled it (the progress asked to stop)
    NoSubBoard,   // no sub board open, or a demo mode: nothing was read
    SubBoardLost, // the sub board went away on the way
    Silent,       // the sub board stopped answering
};

struct SnapshotTaking {
    SnapshotOutcome outcome = SnapshotOutcome::NoSubBoard;
    IcSnapshot snapshot; // whole only when Taken
    QString reason;      // why it was not taken, for the user
};

// Reads in a row without an answer after which the sub board counts as no longer answering.
inline constexpr int kSilentRun = 4;

class CSnapshotTaker {
public:
    // `settingsPath`: the settings file whose [Snapshot] section gives the register range.
    CSnapshotTaker(CDeviceOperations& ops, IPrompts& prompts, const CIniSetting& setting, QString settingsPath);

    SnapshotTaking Take(ISnapshotProgress& progress);

    // The clock that stamps the snapshot (tests replace it).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

private:
    // A value did not come: false when the snapshot ends here (m_taking says why).
    bool Unread(const QString& what, uint8_t reg, bool reported);
    bool Answered();

    CDeviceOperations& m_ops;
    IPrompts& m_prompts;
    const CIniSetting& m_setting;
    QString m_settingsPath;
    SnapshotTaking m_taking;
    bool m_bGoOnAsked = false;
    int m_nUnansweredRun = 0; // values in a row that did not come
};

// The local time with its offset, as a snapshot and the flash-write history record it.
QString SnapshotTimeText(const QDateTime& time);
