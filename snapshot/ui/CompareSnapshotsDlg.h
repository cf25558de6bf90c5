#pragma once
// "Compare snapshots": two IC snapshots side by side, one row per value (registers by address, initial
// parameters by label), the rows whose values differ highlighted; "Only differences" hides the rest,
// and "Save difference..." writes the differing values as a text file.

#include "snapshot/SnapshotDiff.h"

#include <QDialog>

#include <vector>

class IPrompts;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

class CCompareSnapshotsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIdTable = 1301;
    static constexpr int kIdFileA = 1302;
    static constexpr int kIdFileB = 1303;
    static constexpr int kIdCount = 1304;
    static constexpr int kIdOnlyDifferences = 1305;
    static constexpr int kIdSaveDifference = 1306;
    static constexpr int kIdClose = 2;

    // The colour of a row whose values differ (a light amber, readable with the default text colour).
    static QColor DifferenceColor();

    CCompareSnapshotsDlg(const IcSnapshot& a, const QString& pathA, const IcSnapshot& b, const QString& pathB,
                         IPrompts* prompts, QWidget* parent = nullptr);

    void OnSaveDifference();
    void ShowOnlyDifferences(bool only);

    QTableWidget* Table() const { return m_pTable; }
    const std::vector<SnapshotDiffRow>& Rows() const { return m_rows; }

private:
    IPrompts* m_pPrompts;
    QString m_strPathA;
    QString m_strPathB;
    std::vector<SnapshotDiffRow> m_rows;
    QTableWidget* m_pTable = nullptr;
    QCheckBox* m_pOnly = nullptr;
};
