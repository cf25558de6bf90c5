#pragma once
// "Initial Parameter": the 14 initial parameters of the IC, read from their registers, checked,
// written as one flash block and saved as a 128-byte ".bin" file. The dialog does no device work:
// it asks its owner (IInitialDataRequests) and keeps the values in the owner's table, so the last
// values read or checked outlive it.

#include "device/DeviceRequests.h"
#include "device/InitialParameters.h"

#include <QDialog>

#include <array>

class IPrompts;
class QLineEdit;
class QPushButton;

class CInitialDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIdWriteInitialData = 1194;
    static constexpr int kIdReadAllRegister = 1195;
    static constexpr int kIdSaveFile = 1197;

    CInitialDlg(IInitialDataRequests* owner, IPrompts* prompts, QWidget* parent = nullptr);

    void OnReadAllRegister();
    void OnWriteInitialData();
    void OnSaveFile();

    // Reads a field (1129-1142) and rewrites it in its normal form.
    FieldValue ReadField(int fieldId, bool isHex);
    // Reads the 14 fields in table order; at the first rejected one shows its message, focuses it and
    // returns false (the table unchanged). Otherwise stores them into the table.
    bool CheckInitialFields();
    void ShowInitialParameters();

protected:
    // Enter presses the focused button; in a field it does nothing (no default button).
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* Field(int fieldId) const;
    // Runs a request with the buttons disabled, so a second one cannot start inside its wait.
    template <typename Fn> void Busy(Fn&& fn);

    IInitialDataRequests* m_pOwner;
    IPrompts* m_pPrompts;
    std::array<QLineEdit*, kInitialParameterCount> m_fields{};
    std::array<QPushButton*, 3> m_buttons{};
    bool m_bBusy = false;
};
