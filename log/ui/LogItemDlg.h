#pragma once
// "Log Item Setting": the names and item modes of the 29 log items of the extended mode.
//
// The dialog edits the settings' log item table in place, and only on "Regist": every other way of
// closing it (Cancel, Escape, Enter outside the buttons, the close box) leaves the table as it was.
// "Regist" ends the dialog with Accepted; the owner then renames and re-formats the list's item
// columns.

#include "settings/IniSetting.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLineEdit;

class CLogItemDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kIdNameFirst = 1129;   // 1129 + k: the name of LogItem[k]
    static constexpr int kIdFormatFirst = 1160; // 1160 + k: the item mode of LogItem[k]
    static constexpr int kIdCancel = 2;
    static constexpr int kIdRegist = 1189;
    // Longest name the edit fields take; the list's header text buffer held this many characters.
    static constexpr int kMaxNameLength = 255;

    // `settings` (not owned) must outlive the dialog.
    explicit CLogItemDlg(CIniSetting* settings, QWidget* parent = nullptr);

    // The name an item gets when its field is left empty: "Reg1" .. "Reg29".
    static QString DefaultItemName(int item);

    void OnRegist();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillControls();

    CIniSetting* m_pSettings;
    std::array<QLineEdit*, kLogItemCount> m_names{};
    std::array<QComboBox*, kLogItemCount> m_formats{};
};
