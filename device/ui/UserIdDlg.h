#pragma once
// "User ID": reads and writes the IC's 32-bit user ID through the owner (IUserIdRequests).

#include <QDialog>

class IPrompts;
class IUserIdRequests;
class QLineEdit;
class QPushButton;

class CUserIdDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIdWrite = 1194;
    static constexpr int kIdRead = 1195;
    static constexpr int kIdUserId = 1199;

    CUserIdDlg(IUserIdRequests* owner, IPrompts* prompts, QWidget* parent = nullptr);

    void OnReadUserId();
    void OnWriteUserId();

protected:
    // Enter presses the focused button; in a field it does nothing (no default button).
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowReadUserId();

    IUserIdRequests* m_pOwner;
    IPrompts* m_pPrompts;
    QLineEdit* m_pEdit = nullptr;
    QPushButton* m_pRead = nullptr;
    QPushButton* m_pWrite = nullptr;
    bool m_bBusy = false;
};
