/*
 * Builds the per-user folder paths from an XDG variable or from its fallback under home.
 */
#include "common/UserFolders.h"

#include <QDir>

namespace {

QString ProgramFolderIn(const char* variable, const char* fallbackUnderHome) {
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        base = QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackUnderHome);
    }
    // cleanPath drops doubled or trailing slashes, so "/data/" gives "/data/Voltaris".
    return QDir::cleanPath(base + QStringLiteral("/Voltaris"));
}

} // namespace

QString UserDataFolder() {
    return ProgramFolderIn("XDG_DATA_HOME", ".local/share");
}

QString UserStateFolder() {
    return ProgramFolderIn("XDG_STATE_HOME", ".local/state");
}
