#include "snapshot/ui/SnapshotProgress.h"

#include "common/TextFormat.h"
#include "log/ui/ProgressDlg.h"

#include <QApplication>

namespace {

// The window under a closed modal dialog gets its activation and its keyboard focus back (not every
// platform gives the activation back by itself, and the request is handled as an event: it is let
// through at once, so the focus is where it belongs before the next step of the work).
void GiveFocusBack(QWidget* owner, QWidget* focus) {
    if (owner && owner->isVisible()) {
        owner->activateWindow();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (focus && focus->isVisible() && focus->isEnabled()) {
        focus->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace

CSnapshotProgress::CSnapshotProgress(QWidget* owner, QString title) : m_owner(owner), m_title(std::move(title)) {}

CSnapshotProgress::~CSnapshotProgress() = default;

void CSnapshotProgress::Begin(int steps) {
    m_nSteps = steps > 0 ? steps : 1;
    m_focusBefore = QApplication::focusWidget();
    m_pDlg = std::make_unique<CProgressDlg>(m_owner.data());
    m_pDlg->setWindowModality(Qt::WindowModal);
    m_pDlg->SetTitle(m_title);
    m_pDlg->ShowAbortButton(true);
    m_pDlg->SetRange(0, m_nSteps);
    m_pDlg->SetPos(0);
    m_pDlg->m_strMessage = QStringLiteral("Reading the IC ...");
    m_pDlg->m_strPercent = QStringLiteral("0%");
    m_pDlg->ShowCentred();
    m_pDlg->Refresh();
}

bool CSnapshotProgress::Step(int done) {
    if (!m_pDlg) {
        return true;
    }
    m_pDlg->SetPos(done);
    m_pDlg->m_strMessage = QStringLiteral("%1 of %2 values read").arg(done).arg(m_nSteps);
    m_pDlg->m_strPercent = QFormat("%d%%", done * 100 / m_nSteps);
    m_pDlg->Refresh();
    return m_pDlg->m_bProgressAbort == 0;
}

void CSnapshotProgress::End() {
    if (m_pDlg) {
        m_pDlg.reset();
        GiveFocusBack(m_owner.data(), m_focusBefore.data());
    }
}

CBusyNote::CBusyNote(QWidget* owner, const QString& title, const QString& message)
    : m_owner(owner), m_focusBefore(QApplication::focusWidget()), m_pDlg(std::make_unique<CProgressDlg>(owner)) {
    m_pDlg->setWindowModality(Qt::WindowModal);
    m_pDlg->SetTitle(title);
    m_pDlg->ShowAbortButton(false);
    m_pDlg->SetRange(0, 0); // no measure of its own: the bar only shows that work goes on
    m_pDlg->m_strMessage = message;
    m_pDlg->ShowCentred();
    m_pDlg->Refresh();
}

CBusyNote::~CBusyNote() {
    m_pDlg.reset();
    GiveFocusBack(m_owner.data(), m_focusBefore.data());
}
