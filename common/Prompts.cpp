#include "common/Prompts.h"

#include <QStringList>

QString QtFilterFromMfc(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) {
            break;
        }
        QString name = parts[i];
        const QString& patterns = parts[i + 1];
        // Qt reads the patterns from the parentheses of the name; add them when the name lacks them.
        if (!name.contains(QLatin1Char('('))) {
            name += QStringLiteral(" (") + QString(patterns).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                    QLatin1Char(')');
        }
        entries << name;
    }
    return entries.join(QStringLiteral(";;"));
}
