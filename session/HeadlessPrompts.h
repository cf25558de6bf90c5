#pragma once
// The prompts of a front end without a window (voltaris-cli, the Python module). A message box becomes
// one line of text handed to Show(); a Yes/No question is answered by a choice made beforehand
// (--yes, confirm=True); file dialogs are never needed, since every path comes from the caller. The
// operations on a sub board count the messages to know whether they have told why they failed.

#include "common/Prompts.h"

// A text as one line: each line break, with the blanks around it, becomes one blank.
QString OneLine(const QString& text);

class CHeadlessPrompts : public IPrompts {
public:
    // The answer to Yes/No questions: Yes only when the user chose it beforehand.
    void SetAssumeYes(bool yes) { m_bAssumeYes = yes; }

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
    // The text of the latest message box, as one line.
    const QString& LastMessage() const { return m_lastMessage; }

protected:
    // Tells the user one message box's text, made one line.
    virtual void Show(const QString& line) = 0;

private:
    bool m_bAssumeYes = false;
    int m_nMessages = 0;
    int m_nRefused = 0;
    QString m_lastMessage;
};
