#pragma once
// The prompts of a front end without a window. A message box becomes one line on stderr, "voltaris-cli:
// " and its text with line breaks turned into blanks; a Yes/No question is answered from the command
// line (--yes); file dialogs are never needed, since every path comes from the command line.

#include "common/Prompts.h"

#include <cstdio>
#include <functional>

// A text as one line: each line break, with the blanks around it, becomes one blank.
QString OneLine(const QString& text);

class CCliPrompts final : public IPrompts {
public:
    explicit CCliPrompts(std::FILE* out = stderr) : m_out(out) {}

    // The answer to Yes/No questions: Yes only when the user gave --yes.
    void SetAssumeYes(bool yes) { m_bAssumeYes = yes; }
    // Called before each line, so that a progress line on the terminal can be ended first.
    void SetBeforeLine(std::function<void()> hook) { m_beforeLine = std::move(hook); }

    // Prints "voltaris-cli: <text>" on one line.
    void Print(const QString& text);

    PromptAnswer Message(const QString& text, const QString& caption, PromptIcon icon,
                         PromptButtons buttons = PromptButtons::Ok) override;
    std::optional<QString> OpenFileName(const FileDialogSpec&) override { return std::nullopt; }
    std::optional<QString> SaveFileName(const FileDialogSpec&) override { return std::nullopt; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

    // How many message boxes were shown; an operation that showed one has told the user why it failed.
    int MessageCount() const { return m_nMessages; }
    // How many Yes/No questions were answered No.
    int RefusedCount() const { return m_nRefused; }

private:
    std::FILE* m_out;
    bool m_bAssumeYes = false;
    std::function<void()> m_beforeLine;
    int m_nMessages = 0;
    int m_nRefused = 0;
};
