#pragma once
// Everything the tool asks or tells the user in a modal way goes through IPrompts: message boxes,
// open/save file dialogs and the wait cursor. The window layer provides the Qt implementation; tests
// provide a scripted one, so every text, caption, icon and answer can be checked without a display.

#include <QString>
#include <QStringList>

#include <optional>

enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptButtons { Ok, OkCancel, YesNo };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// The caption of a message box that has none of its own.
inline QString AppCaption() {
    return QStringLiteral("Voltaris");
}
inline QString EffectiveCaption(const QString& caption) {
    return caption.isEmpty() ? AppCaption() : caption;
}

struct FileDialogSpec {
    QString title;         // empty: the platform's default title
    QString filter;        // in the "Name (*.ext)|*.ext|...||" form of the original texts
    QString defaultSuffix; // added when the user types a name without one ("txt", "csv", "bin")
    bool confirmOverwrite = false;
    bool mustExist = false;
    QString directory; // the folder the dialog opens in; empty: the toolkit's choice
};

class IPrompts {
public:
    virtual ~IPrompts() = default;

    // Shows a modal message box and returns the button pressed. An empty caption shows "Voltaris".
    virtual PromptAnswer Message(const QString& text, const QString& caption, PromptIcon icon,
                                 PromptButtons buttons = PromptButtons::Ok) = 0;

    // Modal file dialogs; std::nullopt when the user cancels.
    virtual std::optional<QString> OpenFileName(const FileDialogSpec& request) = 0;
    virtual std::optional<QString> SaveFileName(const FileDialogSpec& request) = 0;
    // An open dialog that takes one or more existing files at once; by default a dialog of one.
    virtual std::optional<QStringList> OpenFileNames(const FileDialogSpec& request) {
        const std::optional<QString> one = OpenFileName(request);
        return one ? std::optional<QStringList>(QStringList{*one}) : std::nullopt;
    }

    // The wait cursor; calls nest.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};

// Shows the wait cursor for the lifetime of the object.
class CWaitCursor {
public:
    explicit CWaitCursor(IPrompts& prompts) : m_prompts(prompts) { m_prompts.BeginWaitCursor(); }
    ~CWaitCursor() { m_prompts.EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    IPrompts& m_prompts;
};

// "TEXT Files (*.txt)|*.txt||" -> "TEXT Files (*.txt)" ; several pairs become ";;"-separated entries.
QString QtFilterFromMfc(const QString& filter);
