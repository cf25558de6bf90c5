#pragma once
// The progress dialog of long log operations (loading a log file, re-formatting the item columns):
// a title, a message, a progress bar with a centred percentage and an optional Abort button.
//
// Modeless and owned by the main window. Its user sets the range and the texts, shows it or leaves it
// hidden, refreshes it as the work goes on, reads m_bProgressAbort and destroys it. The percentage and
// message texts are members that reach their controls only on Refresh(), so a caller can set them at
// any rate and pay for painting only when it chooses to.

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

class CProgressDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kIdProgress = 1058;
    static constexpr int kIdAbort = 1059;
    static constexpr int kIdPercent = 1060;
    static constexpr int kIdMessage = 1061;
    static constexpr int kIdTitle = 1190;

    // Created hidden, with its owner's window as the window it stays above and is centred over.
    explicit CProgressDlg(QWidget* owner);

    // Set to 1 by the Abort button (or by closing the dialog while Abort is offered); never reset.
    int m_bProgressAbort = 0;
    // Texts for controls 1060 and 1061, transferred by Refresh().
    QString m_strPercent;
    QString m_strMessage;

    void SetRange(int lower, int upper);
    void SetPos(int position);
    // The title line (control 1190), "Load LogFile" unless replaced.
    void SetTitle(const QString& title);
    void ShowAbortButton(bool show);
    // Shows the dialog centred over its owner.
    void ShowCentred();
    // Puts the percentage and message texts into their controls and repaints a shown dialog at once.
    void Refresh();

    QProgressBar* ProgressBar() const { return m_pProgress; }
    QPushButton* AbortButton() const { return m_pAbort; }

protected:
    void closeEvent(QCloseEvent* event) override;

public slots:
    // Escape would hide the dialog in the middle of the work; it does what closing does.
    void reject() override;

private:
    void OnAbort();
    void ShowMessageText();

    QLabel* m_pTitle = nullptr;
    QLabel* m_pMessage = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QLabel* m_pPercent = nullptr;
    QPushButton* m_pAbort = nullptr;
};
