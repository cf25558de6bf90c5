#pragma once
// The progress of a log file being read: the progress dialog with the file's path, its percentage and
// Abort, shown only for files above 50000 bytes (smaller ones load too fast for it), and the loader's
// callbacks bound to it. Shared by "Load LogFile" and every other reader of log files in the window
// (stored logs laid over the graph).

#include "log/LogFileLoader.h"
#include "log/ui/ProgressDlg.h"

#include <QString>

class CLoadProgress {
public:
    static constexpr qint64 kShowAbove = 50000;

    // Made with its owner's window as the window it stays above; shown at once for a long file.
    CLoadProgress(QWidget* owner, const QString& path, qint64 fileLength);

    // Progress into the dialog, Abort from it, and the window's events let through (so Abort gets
    // through while the window itself is disabled).
    LogLoadCallbacks Callbacks();
    CProgressDlg& Dialog() { return m_dialog; }
    bool Aborted() const { return m_dialog.m_bProgressAbort != 0; }

private:
    CProgressDlg m_dialog;
};
