/*
 * Turns a message box into one counted line for Show() and answers it without asking. Ok and
 * OkCancel give Ok; Yes/No gives Yes only when it was chosen beforehand, and otherwise counts a
 * refusal.
 */
#include "session/HeadlessPrompts.h"

#include <QRegularExpression>

// Example: "a\r\n  b" becomes "a b".
QString OneLine(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    QString line = text;
    line.replace(breaks, QStringLiteral(" "));
    return line.trimmed();
}

PromptAnswer CHeadlessPrompts::Message(const QString& text, const QString&, PromptIcon, PromptButtons buttons) {
    ++m_nMessages;
    m_lastMessage = OneLine(text);
    Show(m_lastMessage);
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
