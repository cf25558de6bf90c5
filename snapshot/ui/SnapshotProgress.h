#pragma once
// The progress of a snapshot in the window: the log's progress dialog with its Abort button, modal to
// the main window while it is shown (nothing else may use the sub board meanwhile). Abort stops the
// snapshot after the read under way. When it closes, the keyboard focus goes back where it was.

#include "snapshot/SnapshotTaker.h"

#include <QPointer>
#include <QString>

#include <memory>

class CProgressDlg;
class QWidget;

class CSnapshotProgress final : public ISnapshotProgress {
public:
    CSnapshotProgress(QWidget* owner, QString title);
    ~CSnapshotProgress() override;

    void Begin(int steps) override;
    bool Step(int done) override;
    void End() override;

private:
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_focusBefore;
    QString m_title;
    int m_nSteps = 0;
    std::unique_ptr<CProgressDlg> m_pDlg;
};

// A modal note that the window is busy with the sub board (no Abort), for as long as it lives.
class CBusyNote {
public:
    CBusyNote(QWidget* owner, const QString& title, const QString& message);
    ~CBusyNote();
    CBusyNote(const CBusyNote&) = delete;
    CBusyNote& operator=(const CBusyNote&) = delete;

private:
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_focusBefore;
    std::unique_ptr<CProgressDlg> m_pDlg;
};
