/*
 * Answers message boxes and file dialogs from queues that a test fills in advance, and records
 * every request. Message stores the text with its effective caption, runs the next queued action
 * while the message counts as shown, then returns the next queued answer; when no answer is left,
 * a Yes/No question gets Yes and anything else gets Ok. The file requests go through NextFile,
 * which returns no path when the queue is empty or the answer is a cancel.
 */
#include "tests/support/ScriptedPrompts.h"

PromptAnswer CScriptedPrompts::Message(const QString& text, const QString& caption, PromptIcon icon,
                                       PromptButtons buttons) {
    m_shown.push_back({text, EffectiveCaption(caption), icon, buttons});
    if (!m_whileShown.empty()) {
        auto action = std::move(m_whileShown.front());
        m_whileShown.pop_front();
        action();
    }
    if (!m_answers.empty()) {
        const PromptAnswer a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
}

std::optional<QString> CScriptedPrompts::NextFile(bool save, const FileDialogSpec& request) {
    m_fileAsked.push_back({save, request});
    if (m_files.empty()) {
        return std::nullopt;
    }
    const FileAnswer answer = m_files.front();
    m_files.pop_front();
    if (answer.cancel) {
        return std::nullopt;
    }
    return answer.path;
}

std::optional<QString> CScriptedPrompts::OpenFileName(const FileDialogSpec& request) {
    return NextFile(false, request);
}

std::optional<QStringList> CScriptedPrompts::OpenFileNames(const FileDialogSpec& request) {
    const std::optional<QString> paths = NextFile(false, request);
    // One queued answer stands for several files: its path holds them separated by newlines.
    return paths ? std::optional<QStringList>(paths->split(QLatin1Char('\n'))) : std::nullopt;
}

std::optional<QString> CScriptedPrompts::SaveFileName(const FileDialogSpec& request) {
    return NextFile(true, request);
}

QStringList CScriptedPrompts::MessageTexts() const {
    QStringList texts;
    for (const Shown& s : m_shown) {
        texts << s.text;
    }
    return texts;
}

// Empties the queued answers, actions and files along with the records, so the next step of a test
// starts with nothing pending.
void CScriptedPrompts::Clear() {
    m_answers.clear();
    m_whileShown.clear();
    m_files.clear();
    m_shown.clear();
    m_fileAsked.clear();
}
