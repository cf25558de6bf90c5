/*
 * Shows one hex field with Read and Write buttons and passes both requests to the owner. Each
 * handler refuses to start while m_bBusy is set, then holds a CBusyScope that disables both
 * buttons until it returns, so events pumped during a device wait cannot start another request.
 * After a write, the field is refilled from a fresh read.
 */
#include "device/ui/UserIdDlg.h"

#include "common/Prompts.h"
#include "common/TextFormat.h"
#include "device/DeviceRequests.h"
#include "device/UserIdAccess.h"
#include "common/ui/DialogKeys.h"
#include "common/ui/DialogUnits.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Disables the dialog's buttons while a request waits for the sub board, so none starts inside it.
class CBusyScope {
public:
    // Sets the flag and disables both buttons on entry; the destructor undoes both on every way
    // out of the handler, including early returns.
    CBusyScope(bool& busy, QPushButton* a, QPushButton* b) : m_busy(busy), m_a(a), m_b(b) {
        m_busy = true;
        m_a->setEnabled(false);
        m_b->setEnabled(false);
    }
    ~CBusyScope() {
        m_a->setEnabled(true);
        m_b->setEnabled(true);
        m_busy = false;
    }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

private:
    bool& m_busy;
    QPushButton* m_a;
    QPushButton* m_b;
};

} // namespace

CUserIdDlg::CUserIdDlg(IUserIdRequests* owner, IPrompts* prompts, QWidget* parent)
    : QDialog(parent), m_pOwner(owner), m_pPrompts(prompts) {
    setWindowTitle(QStringLiteral("User ID"));
    setFont(DialogFont());

    const QString label = QStringLiteral("User ID\n(32Bit Hex)");
    m_pEdit = new QLineEdit(this);
    // Eight characters hold a full 32-bit value in hex.
    m_pEdit->setMaxLength(8);
    m_pEdit->setMinimumWidth(m_pEdit->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWW")));
    NameControl(m_pEdit, kIdUserId, label);
    auto* text = new QLabel(label, this);
    text->setBuddy(m_pEdit);

    m_pRead = new QPushButton(QStringLiteral("Read"), this);
    m_pWrite = new QPushButton(QStringLiteral("Write"), this);
    NameControl(m_pRead, kIdRead, m_pRead->text());
    NameControl(m_pWrite, kIdWrite, m_pWrite->text());
    m_pRead->setAutoDefault(false);
    m_pWrite->setAutoDefault(false);
    connect(m_pRead, &QPushButton::clicked, this, &CUserIdDlg::OnReadUserId);
    connect(m_pWrite, &QPushButton::clicked, this, &CUserIdDlg::OnWriteUserId);

    auto* grid = new QGridLayout(this);
    grid->addWidget(text, 0, 0);
    grid->addWidget(m_pEdit, 0, 1);
    grid->addWidget(m_pRead, 0, 2);
    grid->addWidget(m_pWrite, 0, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void CUserIdDlg::ShowReadUserId() {
    CWaitCursor wait(*m_pPrompts);
    // The ID shows as eight zero-padded lowercase hex digits, e.g. 0x1A2B becomes 00001a2b.
    m_pEdit->setText(QFormat("%08x", m_pOwner->ReadUserId()));
}

void CUserIdDlg::OnReadUserId() {
    // A click while a request runs is ignored.
    if (m_bBusy) {
        return;
    }
    CBusyScope busy(m_bBusy, m_pRead, m_pWrite);
    ShowReadUserId();
}

void CUserIdDlg::OnWriteUserId() {
    if (m_bBusy) {
        return;
    }
    CBusyScope busy(m_bBusy, m_pRead, m_pWrite);
    // Any answer but Yes cancels, and the scope still re-enables the buttons.
    if (m_pPrompts->Message(QStringLiteral("Write User ID OK ?"), QString(), PromptIcon::Question,
                            PromptButtons::YesNo) != PromptAnswer::Yes) {
        return;
    }
    int result = 0;
    {
        CWaitCursor wait(*m_pPrompts);
        result = m_pOwner->WriteUserId(ParseUserIdText(m_pEdit->text()));
    }
    // The field shows what the IC holds afterwards, whatever the write's result.
    ShowReadUserId();
    // Any nonzero result from WriteUserId counts as a failure.
    m_pPrompts->Message(result != 0 ? QStringLiteral("User ID Write Failed.")
                                    : QStringLiteral("User ID Changed."),
                        QString(), PromptIcon::None);
}

void CUserIdDlg::keyPressEvent(QKeyEvent* event) {
    // When ClickFocusedButton reports a click, the key is consumed; otherwise it goes to QDialog.
    if (IsEnterKey(event) && ClickFocusedButton(this)) {
        return;
    }
    QDialog::keyPressEvent(event);
}
