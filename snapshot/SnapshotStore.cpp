/*
 * Stores snapshot files in one folder, the default data folder unless another is given, and names
 * the flash-write history file there. Each name is built from the snapshot's time, model, user ID
 * and purpose. "-2", "-3" and so on are added until the name is free, so an existing file is not
 * overwritten.
 */
#include "snapshot/SnapshotStore.h"

#include "common/TextFormat.h"
#include "common/UserFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

CSnapshotStore::CSnapshotStore(QString folder) : m_folder(folder.isEmpty() ? DefaultFolder() : std::move(folder)) {}

QString CSnapshotStore::DefaultFolder() {
    return UserDataFolder() + QStringLiteral("/snapshots");
}

QString CSnapshotStore::HistoryPath() const {
    return m_folder + QStringLiteral("/flash-history.txt");
}

QString SnapshotFileStem(const IcSnapshot& snapshot, const QString& purpose) {
    const QDateTime time = QDateTime::fromString(snapshot.time, Qt::ISODate);
    // The time is parsed back from the snapshot's ISO text; text that does not parse gives
    // "undated".
    const QString stamp = time.isValid() ? time.toString(QStringLiteral("yyyyMMdd-HHmmss")) : QStringLiteral("undated");
    QString model = SnapshotModelName(snapshot.model);
    // Spaces are removed from the model name. The user ID becomes eight uppercase hex digits, or
    // "unread". Example: "20250304-101112_QX81C_00C0FFEE_before-flash".
    model.remove(QLatin1Char(' '));
    const QString id = snapshot.userId ? QFormat("%08X", *snapshot.userId) : QStringLiteral("unread");
    return QStringLiteral("%1_%2_%3_%4").arg(stamp, model, id, purpose);
}

QString CSnapshotStore::Store(const IcSnapshot& snapshot, const QString& purpose, QString* error) const {
    if (!QDir().mkpath(m_folder)) {
        if (error) {
            *error = QStringLiteral("The folder %1 cannot be created.").arg(m_folder);
        }
        return {};
    }
    const QString stem = SnapshotFileStem(snapshot, purpose);
    QString path = QDir(m_folder).filePath(stem + QStringLiteral(".txt"));
    // If "stem.txt" exists, "stem-2.txt", "stem-3.txt" and so on are tried until one is free.
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = QDir(m_folder).filePath(QStringLiteral("%1-%2.txt").arg(stem).arg(n));
    }
    QString reason;
    // The reason from SaveSnapshotFile is reported with the path it was writing.
    if (!SaveSnapshotFile(path, snapshot, &reason)) {
        if (error) {
            *error = QStringLiteral("%1: %2").arg(path, reason);
        }
        return {};
    }
    return path;
}
