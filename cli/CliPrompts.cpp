#include "cli/CliPrompts.h"

#include <QRegularExpression>

QString OneLine(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    QString line = text;
    line.replace(breaks, QStringLiteral(" "));
    return line.trimmed();
}

void CCliPrompts::Print(const QString& text) {
    if (m_beforeLine) {
        m_beforeLine();
    }
    std::fprintf(m_out, "voltaris-cli: %s\n", OneLine(text).toLocal8Bit().constData());
    std::fflush(m_out);
}

PromptAnswer CCliPrompts::Message(const QString& text, const QString&, PromptIcon, PromptButtons buttons) {
    ++m_nMessages;
    Print(text);
    switch (buttons) {
    case PromptButtons::Ok:
        return PromptAnswer::Ok;
    case PromptButtons::OkCancel:
        return PromptAnswer::Ok;
    case PromptButtons::YesNo:
        if (m_bAssumeYes) {
            return PromptAnswer::Yes;
        }
        ++m_nRefused;
        return PromptAnswer::No;
    }
    return PromptAnswer::Ok;
}
