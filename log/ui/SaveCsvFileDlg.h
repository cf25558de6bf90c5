#pragma once
// "Save CSV File": which of the 34 columns go into the CSV export, and the file to write.
//
// The dialog works on a copy of the owner's check states and hands them back only on "Save ..." with
// a file chosen, so Cancel, Escape and the close box leave the remembered states as they were.
// "Save ..." ends the dialog with kIdSave; Path() is then the chosen file.

#include "log/CsvExport.h"
#include "settings/IniSetting.h"

#include <QDialog>
#include <QString>

#include <array>

class IPrompts;
class QCheckBox;

class CSaveCsvFileDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kIdCheckFirst = 1201; // 1201 + j: column j (0..33); 1235: "All"
    static constexpr int kIdAll = 1235;
    static constexpr int kIdSave = 1197;
    static constexpr int kIdCancel = 2;

    // `settings` gives the item names; `checks` are the owner's remembered states. Neither is owned.
    CSaveCsvFileDlg(const CIniSetting& settings, CCsvColumnChecks& checks, IPrompts& prompts,
                    QWidget* parent = nullptr);

    QString Path() const { return m_strPath; }
    const CCsvColumnChecks& Checks() const { return m_checks; }

    void OnSave();

protected:
    // Enter presses the focused button; in a field it does nothing (no default button).
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnClickColumn(int column);
    void OnClickAll();
    void ShowChecks();

    CCsvColumnChecks& m_ownerChecks;
    CCsvColumnChecks m_checks;
    IPrompts& m_prompts;
    QString m_strPath;
    std::array<QCheckBox*, kCsvCheckCount> m_boxes{};
};
