#pragma once
// "Flash write history": the lines of the flash-write history, newest first. "Compare before/after"
// opens the two snapshots of the chosen write side by side.

#include "snapshot/FlashHistory.h"

#include <QDialog>

#include <vector>

class IPrompts;
class QPushButton;
class QTableWidget;

class CFlashHistoryDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIdTable = 1311;
    static constexpr int kIdPath = 1312;
    static constexpr int kIdCompare = 1313;
    static constexpr int kIdClose = 2;

    // `historyPath`: the history file; its snapshots are kept beside it.
    CFlashHistoryDlg(const QString& historyPath, IPrompts* prompts, QWidget* parent = nullptr);

    // The entry shown in a row (newest first).
    const FlashHistoryEntry& EntryAt(int row) const;
    void OnCompare();

    QTableWidget* Table() const { return m_pTable; }
    QPushButton* CompareButton() const { return m_pCompare; }

private:
    QString SnapshotPath(const QString& name) const;
    void UpdateCompareButton();

    IPrompts* m_pPrompts;
    QString m_strFolder;
    std::vector<FlashHistoryEntry> m_entries; // newest first
    QTableWidget* m_pTable = nullptr;
    QPushButton* m_pCompare = nullptr;
};
