#pragma once
// IPrompts for tests: answers come from a script, and every prompt shown is recorded with its text,
// caption (after the "Voltaris" default), icon and buttons, so tests check what the user would see.

#include "common/Prompts.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class CScriptedPrompts final : public IPrompts {
public:
    struct Shown {
        QString text;
        QString caption;
        PromptIcon icon;
        PromptButtons buttons;
    };
    struct FileAsked {
        bool save;
        FileDialogSpec request;
    };

    // Answers for the next message boxes, in order. Without one, a box is answered with Ok (Ok and
    // OkCancel boxes) or Yes (Yes/No boxes).
    void QueueAnswer(PromptAnswer answer) { m_answers.push_back(answer); }
    // Runs while the next message box is "open" (for re-entrancy: events dispatched from inside it).
    void QueueWhileShown(std::function<void()> action) { m_whileShown.push_back(std::move(action)); }
    // Paths for the next file dialogs; std::nullopt cancels. Without one, a file dialog is cancelled.
    void QueueFile(const std::optional<QString>& path) {
        m_files.push_back({!path.has_value(), path.value_or(QString())});
    }
    // Several paths chosen in one open dialog (OpenFileNames).
    void QueueFiles(const QStringList& paths) { m_files.push_back({false, paths.join(QLatin1Char('\n'))}); }

    PromptAnswer Message(const QString& text, const QString& caption, PromptIcon icon,
                         PromptButtons buttons) override;
    std::optional<QString> OpenFileName(const FileDialogSpec& request) override;
    std::optional<QStringList> OpenFileNames(const FileDialogSpec& request) override;
    std::optional<QString> SaveFileName(const FileDialogSpec& request) override;
    void BeginWaitCursor() override {
        ++m_waitDepth;
        ++m_waitCount;
    }
    void EndWaitCursor() override { --m_waitDepth; }

    const std::vector<Shown>& Messages() const { return m_shown; }
    QStringList MessageTexts() const;
    const std::vector<FileAsked>& FileDialogs() const { return m_fileAsked; }
    int WaitDepth() const { return m_waitDepth; }
    int WaitCount() const { return m_waitCount; }
    void Clear();

private:
    std::deque<PromptAnswer> m_answers;
    std::deque<std::function<void()>> m_whileShown;
    // A file dialog's scripted answer (kept without std::optional, which GCC's flow analysis
    // misreads as uninitialised at -O3).
    struct FileAnswer {
        bool cancel;
        QString path;
    };
    std::optional<QString> NextFile(bool save, const FileDialogSpec& request);
    std::deque<FileAnswer> m_files;
    std::vector<Shown> m_shown;
    std::vector<FileAsked> m_fileAsked;
    int m_waitDepth = 0;
    int m_waitCount = 0;
};
