#pragma once
// The window's side of IC snapshots: the menu items "IC snapshot...", "Compare snapshots...",
// "Flash write history..." and "Restore from snapshot...", and the guarded "Flash write" button. The
// main window owns one, routes those items and the button to it, and asks IsBusy before it closes;
// the work is the core's (snapshot/).

#include "snapshot/FlashWriteGuard.h"
#include "snapshot/SnapshotStore.h"

#include <QPointer>
#include <QString>

class CDeviceOperations;
class CIniSetting;
class IPrompts;
class QWidget;

class CSnapshotActions {
public:
    struct Setup {
        CDeviceOperations& ops;
        IPrompts& prompts;
        const CIniSetting& setting;
        QString settingsPath;  // its [Snapshot] section gives the register range
        QString storeFolder;   // empty: $XDG_DATA_HOME/Voltaris/snapshots
        QWidget* window;       // the main window: owner of the dialogs
    };
    explicit CSnapshotActions(const Setup& setup);
    ~CSnapshotActions();
    CSnapshotActions(const CSnapshotActions&) = delete;
    CSnapshotActions& operator=(const CSnapshotActions&) = delete;

    void OnTakeSnapshot();      // "IC snapshot..."
    void OnCompareSnapshots();  // "Compare snapshots..."
    void OnFlashWriteHistory(); // "Flash write history..."
    void OnRestoreSnapshot();   // "Restore from snapshot..."
    void OnFlashWrite();        // button 1041

    // Whether the IC may be read or written now: no measurement, no flash write, nothing of ours under way.
    bool IcFree() const;
    // A snapshot, a restore or the guard's work is under way (the window does not close meanwhile).
    bool IsBusy() const { return m_nBusy > 0; }

    const CSnapshotStore& Store() const { return m_store; }
    CFlashWriteGuard& Guard() { return m_guard; }

private:
    class CBusyScope;
    bool RefuseWhileIcBusy(const QString& what);
    bool IcInUse() const; // a measurement or a transfer
    std::optional<QString> AskSnapshotFile(const QString& title);
    void TakeAfterSnapshot();

    CDeviceOperations& m_ops;
    IPrompts& m_prompts;
    const CIniSetting& m_setting;
    QString m_strSettingsPath;
    QPointer<QWidget> m_window;
    CSnapshotStore m_store;
    CFlashWriteGuard m_guard;
    int m_nBusy = 0;
};
