#include "log/ui/ProgressDlg.h"

#include "common/ui/DialogUnits.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Template geometry in dialog units.
constexpr int kWidth = 220;
constexpr int kHeightWithAbort = 81;
constexpr int kHeightWithoutAbort = 62;

} // namespace

CProgressDlg::CProgressDlg(QWidget* owner) : QDialog(owner ? owner->window() : nullptr) {
    // No title bar: the title is a line of the dialog itself (1190), which its user may replace.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setObjectName(QStringLiteral("150"));
    setModal(false);
    setFont(DialogFont());
    const CDialogUnits du(font());

    // Without a title bar the window manager may draw no border either; the panel marks the edge.
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(du.Rect(0, 0, kWidth, kHeightWithAbort));

    m_pTitle = du.Place(new QLabel(QStringLiteral("Load LogFile"), panel), kIdTitle, QStringLiteral("Title"),
                        7, 7, 206, 10);
    m_pTitle->setAlignment(Qt::AlignCenter);
    m_pMessage = du.Place(new QLabel(panel), kIdMessage, QStringLiteral("Message"), 7, 20, 206, 10);
    m_pMessage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pProgress = du.Place(new QProgressBar(panel), kIdProgress, QStringLiteral("Progress"), 7, 33, 206, 11);
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    m_pProgress->setTextVisible(false);
    m_pPercent = du.Place(new QLabel(panel), kIdPercent, QStringLiteral("Percent"), 7, 46, 206, 10);
    m_pPercent->setAlignment(Qt::AlignCenter);
    m_pAbort = du.Place(new QPushButton(QStringLiteral("Abort"), panel), kIdAbort, QStringLiteral("Abort"),
                        85, 60, 50, 14);
    m_pAbort->setDefault(true);
    connect(m_pAbort, &QPushButton::clicked, this, &CProgressDlg::OnAbort);

    setFixedSize(du.Rect(0, 0, kWidth, kHeightWithAbort).size());
}

void CProgressDlg::SetRange(int lower, int upper) {
    m_pProgress->setRange(lower, upper);
}

void CProgressDlg::SetPos(int position) {
    m_pProgress->setValue(position);
}

void CProgressDlg::SetTitle(const QString& title) {
    m_pTitle->setText(title);
    m_pTitle->setAccessibleDescription(title);
}

void CProgressDlg::ShowAbortButton(bool show) {
    m_pAbort->setVisible(show);
    const CDialogUnits du(font());
    const QSize size = du.Rect(0, 0, kWidth, show ? kHeightWithAbort : kHeightWithoutAbort).size();
    setFixedSize(size);
    if (auto* panel = m_pTitle->parentWidget()) {
        panel->resize(size);
    }
}

void CProgressDlg::ShowCentred() {
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    if (!m_pAbort->isHidden()) {
        // Abort is the one thing the user can do while the owner is disabled: give it the keyboard.
        raise();
        activateWindow();
        m_pAbort->setFocus(Qt::OtherFocusReason);
    }
}

void CProgressDlg::ShowMessageText() {
    // A long path is shortened in the middle; the whole text stays available as the tooltip.
    const QString shown = m_pMessage->fontMetrics().elidedText(m_strMessage, Qt::ElideMiddle,
                                                               m_pMessage->contentsRect().width());
    m_pMessage->setText(shown);
    m_pMessage->setToolTip(shown == m_strMessage ? QString() : m_strMessage);
    m_pMessage->setAccessibleDescription(m_strMessage);
}

void CProgressDlg::Refresh() {
    m_pPercent->setText(m_strPercent);
    m_pPercent->setAccessibleDescription(m_strPercent);
    ShowMessageText();
    if (isVisible()) {
        repaint();
    }
}

void CProgressDlg::OnAbort() {
    m_bProgressAbort = 1;
}

void CProgressDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!m_pAbort->isHidden()) {
        OnAbort();
    }
}

void CProgressDlg::reject() {
    if (!m_pAbort->isHidden()) {
        OnAbort();
    }
}
