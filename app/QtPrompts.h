/*
 * Adapts IPrompts to Qt dialogs. The window given at construction is held weakly and is used as
 * the parent only when no modal dialog is active.
 */
#pragma once
// IPrompts with Qt's message boxes and file dialogs, parented to a window.

#include "common/Prompts.h"

#include <QPointer>
#include <QWidget>

class CQtPrompts final : public IPrompts {
public:
    explicit CQtPrompts(QWidget* parent) : m_parent(parent) {}

    PromptAnswer Message(const QString& text, const QString& caption, PromptIcon icon,
                         PromptButtons buttons) override;
    std::optional<QString> OpenFileName(const FileDialogSpec& request) override;
    std::optional<QStringList> OpenFileNames(const FileDialogSpec& request) override;
    std::optional<QString> SaveFileName(const FileDialogSpec& request) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

private:
    QWidget* DialogParent() const;
    // Becomes null when the window goes, and DialogParent then passes that on as no parent.
    QPointer<QWidget> m_parent;
};
