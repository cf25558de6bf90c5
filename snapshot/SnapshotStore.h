#pragma once
// Where IC snapshots and the flash-write history are kept: "$XDG_DATA_HOME/Voltaris/snapshots/"
// (~/.local/share/Voltaris/snapshots/ by default). A snapshot is stored under a name that says when
// it was taken, of what and why - "20250304-101112_QX81C_00C0FFEE_before-flash.txt" - and never
// replaces another.

#include "snapshot/Snapshot.h"

#include <QString>

class CSnapshotStore {
public:
    // `folder`: empty for the default.
    explicit CSnapshotStore(QString folder = QString());

    static QString DefaultFolder();
    const QString& Folder() const { return m_folder; }
    QString HistoryPath() const;

    // Stores the snapshot under a new name ending in `purpose` ("snapshot", "before-flash", ...); the
    // path, or an empty text with the reason in *error.
    QString Store(const IcSnapshot& snapshot, const QString& purpose, QString* error) const;

private:
    QString m_folder;
};

// The file name a snapshot is stored under, before a number is added to keep it new.
QString SnapshotFileStem(const IcSnapshot& snapshot, const QString& purpose);
