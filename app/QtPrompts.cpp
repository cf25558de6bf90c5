/*
 * Shows IPrompts messages and file dialogs with Qt widgets. Each prompt is modal and parented to
 * the active modal widget when there is one, else to the window given at construction, so a box
 * raised from inside another dialog stays above it. Message maps the abstract icons and button
 * sets to QMessageBox, and its result back to PromptAnswer. The three file prompts share one
 * QFileDialog setup.
 */
#include "app/QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// Any icon value outside the four listed shows no icon.
QMessageBox::Icon ToQt(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

// Returns nullopt when the dialog is cancelled or nothing is chosen, so callers never get an empty
// list. `several` only matters when opening.
std::optional<QStringList> RunFileDialog(QWidget* parent, const FileDialogSpec& request, bool save,
                                         bool several = false) {
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilter(QtFilterFromMfc(request.filter));
    // Either ".csv" or "csv" ends up as the suffix "csv".
    QString suffix = request.defaultSuffix;
    if (suffix.startsWith(QLatin1Char('.'))) {
        suffix.remove(0, 1);
    }
    dialog.setDefaultSuffix(suffix);
    // The overwrite question appears only when the request asks for it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!request.directory.isEmpty()) {
        dialog.setDirectory(request.directory);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles();
}

// Keeps only the first chosen file; RunFileDialog never returns an empty list, so first() always
// has an element.
std::optional<QString> First(const std::optional<QStringList>& files) {
    return files ? std::optional<QString>(files->first()) : std::nullopt;
}

} // namespace

// If the window is destroyed, the QPointer reads null, and a box then has no parent rather than a
// dangling one.
QWidget* CQtPrompts::DialogParent() const {
    QWidget* active = QApplication::activeModalWidget();
    return active ? active : m_parent.data();
}

PromptAnswer CQtPrompts::Message(const QString& text, const QString& caption, PromptIcon icon,
                                 PromptButtons buttons) {
    QMessageBox box(ToQt(icon), EffectiveCaption(caption), text, QMessageBox::NoButton, DialogParent());
    switch (buttons) {
    case PromptButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case PromptButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case PromptButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    // The wait cursor, if shown, must not hide that the box wants an answer.
    const bool overridden = QApplication::overrideCursor() != nullptr;
    // The arrow is pushed onto the override stack and popped afterwards, which leaves the wait
    // cursor in place for the caller's EndWaitCursor.
    if (overridden) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    const int result = box.exec();
    if (overridden) {
        QApplication::restoreOverrideCursor();
    }
    switch (result) {
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    default:
        // Closing a Yes/No box without an answer counts as No; an OK/Cancel box as Cancel.
        if (buttons == PromptButtons::YesNo && result != QMessageBox::Yes) {
            return PromptAnswer::No;
        }
        if (buttons == PromptButtons::OkCancel && result != QMessageBox::Ok) {
            return PromptAnswer::Cancel;
        }
        return PromptAnswer::Ok;
    }
}

std::optional<QString> CQtPrompts::OpenFileName(const FileDialogSpec& request) {
    return First(RunFileDialog(DialogParent(), request, false));
}

std::optional<QStringList> CQtPrompts::OpenFileNames(const FileDialogSpec& request) {
    return RunFileDialog(DialogParent(), request, false, true);
}

std::optional<QString> CQtPrompts::SaveFileName(const FileDialogSpec& request) {
    return First(RunFileDialog(DialogParent(), request, true));
}

// Calls nest: each BeginWaitCursor pushes a cursor that exactly one EndWaitCursor pops, so the two
// must be paired.
void CQtPrompts::BeginWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CQtPrompts::EndWaitCursor() {
    QApplication::restoreOverrideCursor();
}
