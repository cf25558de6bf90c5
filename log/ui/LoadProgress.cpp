/*
 * Sets up a progress dialog at 0% with the file's path in native separators, and gives the loader
 * callbacks that update the percentage, report Abort and pump the window's events.
 */
#include "log/ui/LoadProgress.h"

#include "common/TextFormat.h"

#include <QCoreApplication>
#include <QDir>

CLoadProgress::CLoadProgress(QWidget* owner, const QString& path, qint64 fileLength) : m_dialog(owner) {
    m_dialog.SetRange(0, 100);
    m_dialog.SetPos(0);
    m_dialog.m_strPercent = QStringLiteral("0%");
    m_dialog.m_strMessage = QDir::toNativeSeparators(path);
    m_dialog.Refresh();
    if (fileLength > kShowAbove) {
        m_dialog.ShowCentred();
    }
}

LogLoadCallbacks CLoadProgress::Callbacks() {
    LogLoadCallbacks callbacks;
    // The lambdas capture this, so the loader must not call them after this object is destroyed.
    callbacks.progress = [this](int percent) {
        m_dialog.m_strPercent = QFormat("%d %%", percent);
        m_dialog.SetPos(percent);
        m_dialog.Refresh();
    };
    callbacks.aborted = [this] { return Aborted(); };
    callbacks.letEventsThrough = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
    return callbacks;
}
