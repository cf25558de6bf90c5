#pragma once
// The main window: it owns every long-lived object (the sub board link, the receive thread and its
// queue, the settings, the log, the graph state, the device operations) and routes the user's actions
// and the sub board's answers to them. The work itself is done by the core objects of each
// subsystem; this class binds them to the controls.
//
// The implementation is split by subsystem: VoltarisDlg.cpp (start-up, shutdown, menu, layout,
// painting), VoltarisDlg_controls.cpp (the control table), VoltarisDlg_measure.cpp (measurement
// control and report processing), VoltarisDlg_log.cpp, VoltarisDlg_link.cpp (connection and device
// changes), VoltarisDlg_graph.cpp, VoltarisDlg_device.cpp, VoltarisDlg_demo.cpp.

#include "app/OperatingMode.h"
#include "app/ResizeHelper.h"
#include "analysis/AnalysisSetting.h"
#include "app/WindowMessages.h"
#include "common/Prompts.h"
#include "common/Tick.h"
#include "common/VersionInfo.h"
#include "graph/GraphInfo.h"
#include "device/DeviceOperations.h"
#include "link/DeviceEvents.h"
#include "link/LinkState.h"
#include "link/Protocol.h"
#include "log/CsvExport.h"
#include "log/LogFileWriter.h"
#include "log/LogRecords.h"
#include "measure/DemoSource.h"
#include "measure/IcModel.h"
#include "measure/MeasurementRecord.h"
#include "settings/IniSetting.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

class CRecoveryJournal;
class CSnapshotActions;
class COverlayActions;
class CReportReceiver;
class CLogListModel;
class CLogListView;
class CLogFileLoader;
class CProgressDlg;
struct LogLoadResult;
class ISubBoardTransport;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QSlider;
class CBatteryView;
class CGraphView;
class CGraphSettingDlg;
class CRangeStatsDlg;
class CDebugGraphSettingDlg;

struct VoltarisDlgOptions {
    ISubBoardTransport* transport = nullptr;    // the sub board, real or simulated; required, not owned
    IDeviceEventSource* deviceEvents = nullptr; // arrival/removal notifications; may be null
    IPrompts* prompts = nullptr;                // message boxes and file dialogs; null: Qt dialogs
    ITickSource* tick = nullptr;                // the 32-bit ms tick; null: the system tick
    QString settingsPath;                       // empty: GetIniFilePath()
    QString journalPath;                        // the recovery journal; empty: CRecoveryJournal::DefaultPath()
    QString snapshotFolder;                     // IC snapshots and the flash-write history; empty: the default
    QString commandTail;                        // chooses the operating mode with the keys held
    KeysAtStart keys;
    VersionInfo version = BuildVersionInfo();
};

class CVoltarisDlg : public QMainWindow {
    Q_OBJECT

public:
    explicit CVoltarisDlg(const VoltarisDlgOptions& options, QWidget* parent = nullptr);
    ~CVoltarisDlg() override;

    // ---- Controls, by their numeric IDs (also their object names).
    QWidget* Control(int id) const;
    QPushButton* Button(int id) const;
    QLineEdit* Edit(int id) const;
    QLabel* Label(int id) const;
    CLogListView* ListView() const;
    QLabel* StatusPane(int pane) const;
    QString StatusText(int pane) const;
    QAction* MenuAction(int command) const; // IDM_* command; null when the item is absent
    QMenu* SystemMenu() const { return m_pSystemMenu; }
    int BatteryBitmapId() const { return m_nBatteryBmpId; }
    QColor ResultBackground() const { return m_brResult; }
    QColor ResultTextColor() const { return m_crResultText; }

    // ---- Start-up and shutdown.
    bool OnInitDialog();
    void OnDestroy(); // the shutdown sequence; runs once (closing the window runs it)

    // ---- Operating mode.
    int m_nDemoMode = 0;
    int m_bExtended = 0;

    // ---- Measurement control.
    void OnStartMeasure();
    void OnStopMeasure();
    void SetMeasuringControls();
    void SetStoppedControls();
    void EnableControlsAfterWrite();
    void ShowIntervalStatus(unsigned period, unsigned commType, unsigned clock);
    void OnTimer(int id);
    bool IsMeasuring() const { return m_state.m_bMeasuring.load() == 1; }
    const QTimer& DemoTimer() const { return m_timer2; } // timer 2

    // ---- Report processing and IC detection.
    void OnSubBoardData();
    void UpdateBatteryPicture(uint8_t rsoc);
    // A new sample: the record into the log, the battery picture, the panel texts and the graph.
    void AppendSample(const LOGDATA& record);
    IcModel m_nIcModel = IC_NONE;
    int m_bDetectPending = 0;

    // ---- Log.
    void AddLogData(const LOGDATA& record); // record.ListRow must equal the list's row count
    void AddLogMessage(const QString& text);
    void ClearLogData();
    void OnClearLog();
    void StoreLog();          // "Store log..."
    void OnLoadLogFile();     // "Load LogFile(&L)..."
    void OnSaveCsvFile();     // "Save CSV File(&S)..." (extended mode)
    void OnLogItemSetting();  // "Log Item Setting(&I)..." (extended mode)
    void ApplyLogItemFormat(); // re-formats the item cells of every row by the log item table
    bool IsLoadingLog() const { return m_pLoadProgress != nullptr; }
    const CLogRecords& Records() const { return m_records; }
    CLogListModel* ListModel() const { return m_pListModel.get(); }

    // ---- Connection.
    void ConnectSubBoard();
    void DisconnectSubBoard(bool removalComplete);
    void OnDeviceChange(DeviceEvent event);
    // The receive thread of connection `connection` found the device gone under a read.
    void OnDeviceLost(unsigned connection);
    void ShowUsbStatus(bool connected);
    bool IsDeviceOpen() const;

    // ---- Graph (graph navigation and drawing).
    void OnRecordAppended();
    void LayoutGraph();
    void BuildGraphPoints();
    void DrawGraph();
    int GraphZoom() const;
    void ClearGraphState(); // cursor and scroll back to 0 after the log was cleared
    void OnJumpToCursorRow(); // "↓"
    void OnGraphSetting();    // "Graph Setting..."
    void OnGraphSettingApply(); // WM_GRAPH_SETTING_APPLY from the dialog of the current mode
    CGraphView* GraphView() const { return m_pGraphView; }
    CGraphInfo& GraphInfo() { return m_graphInfo; }
    CGraphSettingDlg* GraphSettingDlg() const { return m_pGraphSettingDlg.get(); }
    CDebugGraphSettingDlg* DebugGraphSettingDlg() const { return m_pDebugGraphSettingDlg.get(); }

    // ---- Analysis: markers A and B, range statistics, pictures of the graph, the range export, the
    // [Analysis] settings (the work is analysis/'s and graph/'s; these bind it to the window).
    void OnSetMarkerAtCursor(int marker);
    void OnRangeStatistics();   // "Range statistics..."
    void OnSaveGraphImage();    // "Save graph image..."
    void OnCopyGraph();         // "Copy graph"
    void OnExportRange();       // "Export range..."
    void OnAnalysisSettings();  // "Analysis settings..."
    void RefreshRangeStats();   // the statistics dialog, when shown, after a change of markers or records
    QMenu* GraphMenu() const { return m_pGraphMenu; }
    QAction* GraphMenuAction(const QString& objectName) const;
    CAnalysisSetting& AnalysisSettings() { return m_analysisSetting; }
    CRangeStatsDlg* RangeStatsDlg() const { return m_pRangeStatsDlg.get(); }
    // Stored logs laid over the graph ("Add overlay..." and the commands after it; overlay/ui).
    COverlayActions* Overlays() const { return m_pOverlays.get(); }
    // The header of a log file written now: the settings, the mode, the detected model, the version.
    LogFileHeader CurrentLogFileHeader() const;

    // ---- Device operations (the work is CDeviceOperations'; these bind it to the window).
    CDeviceOperations& Device() { return *m_pDevice; }
    void SendCommSettings();
    void OnCommunicate();
    void OnUserId();      // "User ID(&U)..."
    void OnInitialData(); // "Initial Data(&D)..."
    void HandleWordAnswer(uint16_t reg, uint16_t value);
    bool CheckProfileId();
    void CompleteFlashWrite(const ReportPayload& answer);
    bool HoldsFlashImage() const;
    bool IsFlashWriting() const;
    void SetResultLook(const QString& text, ResultLook look); // edit 1042 with its colours
    // IC snapshots, their comparison, the flash-write history, the restore and the guarded Flash write.
    CSnapshotActions& Snapshots() { return *m_pSnapshots; }

    // ---- Recovery journal (the log of a running measurement, kept on disk until it stops).
    void InitJournal();  // at the end of the start-up: offers the log of an interrupted measurement
    void BeginJournal(); // a measurement started
    void EndJournal();   // a measurement stopped, or the window closes
    void RestartJournal(); // the log was cleared while a measurement runs
    CRecoveryJournal* Journal() const { return m_pJournal.get(); }

    // ---- Analysis (the work is analysis/'s; these bind it to the window).
    void OnAccuracyReport();   // "Accuracy report..."
    void UpdateAccuracyMenu(); // enabled while the log holds a discharge; looks only at new records
    void ResetAccuracyMenu();  // the log was cleared

    // ---- Demo data source.
    void AddDemoRecord();
    CDemoSource& DemoSource() { return m_demo; }

    // ---- Shared objects.
    CIniSetting& Settings() { return m_setting; }
    SharedLinkState& LinkState() { return m_state; }
    CReportReceiver& Receiver() { return *m_pReceiver; }
    IPrompts& Prompts() { return *m_pPrompts; }
    // Writes one command (three times; nothing in a demo mode), serialised with the transfers.
    void SendCommand(const HidReport& command);
    double m_dDpiX = 1.0;
    double m_dDpiY = 1.0;
    QFont m_fontList;
    QFont m_fontValue;
    QFont m_fontGraph;

    // Panel texts (edits 1004, 1005, 1010).
    QString m_strRsoc;
    QString m_strCellTemp;
    QString m_strAmbientTemp;

    // Check states of the CSV export dialog (1201-1235), remembered while the program runs.
    CCsvColumnChecks m_nCsvColumnCheck;

signals:
    // Emitted after each record has been appended and shown (tests and the recovery journal follow it).
    void recordAppended();
    // Emitted by the receive thread; queued to the window thread (WM_SUBBOARD_DATA, the loss of the
    // device of the connection with that number, "Memory Allocation Error!").
    void subBoardDataPosted();
    void deviceLostPosted(unsigned connection);
    void allocationErrorPosted();
    // A device event from the device event source, on whichever thread raised it.
    void deviceEventRaised(int event);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void BuildSystemMenu();
    void BuildStatusBar();
    void BuildListColumns();
    void RegisterLayoutRules();
    void ApplyScaleAndFonts();
    void ConnectControls();
    void OnSize();
    void OnSysCommand(int command);
    void ShowAboutBox();
    void ApplyResultColors();
    void FitColumnToHeader(int column);
    void FollowNewRow(bool follow);
    int DesignColumnWidth(int column) const;
    void PostSubBoardData();
    // Enables or disables a control. A focused control that is disabled hands the keyboard focus to
    // the client area rather than to the next control in the tab order (a read-only field would take
    // it with its text selected, a button would take the next Enter); it gets the focus back when it
    // is enabled again, unless the user has moved it meanwhile.
    void SetControlEnabled(int id, bool enable);
    QWidget* CreateGraphControl(QWidget* parent);
    void InitGraph();
    void ConnectGraphControls();
    void DestroyGraphDialogs();
    void ReleaseDeviceOperations();
    void CreateDeviceOperations();
    void InitAnalysis();
    void DestroyAnalysisDialogs();
    int GraphImageScale() const;
    void CreateSnapshotActions();
    void UpdateSnapshotMenu();
    LogLoadResult LoadLogFile(CLogFileLoader& loader, const QString& path);
    void SetItemColumnWidths();
    friend class CWindowDeviceView;

    // Owned objects and their views.
    VoltarisDlgOptions m_options;
    std::unique_ptr<IPrompts> m_pOwnPrompts;
    IPrompts* m_pPrompts = nullptr;
    std::unique_ptr<ITickSource> m_pOwnTick;
    ITickSource* m_pTick = nullptr;
    ISubBoardTransport& m_device;
    SharedLinkState m_state;
    CIniSetting m_setting;
    std::unique_ptr<IDeviceView> m_pDeviceView;
    std::unique_ptr<CDeviceOperations> m_pDevice; // before the receiver: its thread calls into it
    std::unique_ptr<CReportReceiver> m_pReceiver;
    std::unique_ptr<CSnapshotActions> m_pSnapshots; // after the device operations it uses
    QString m_strSettingsPath;
    CLogRecords m_records;
    std::unique_ptr<CLogListModel> m_pListModel;
    CGraphInfo m_graphInfo;
    CGraphView* m_pGraphView = nullptr; // control 1054, owned by the client area
    std::unique_ptr<CGraphSettingDlg> m_pGraphSettingDlg;
    std::unique_ptr<CDebugGraphSettingDlg> m_pDebugGraphSettingDlg;
    CAnalysisSetting m_analysisSetting;
    std::unique_ptr<CRangeStatsDlg> m_pRangeStatsDlg; // made when first shown
    std::unique_ptr<COverlayActions> m_pOverlays;     // its layer is the graph view's while overlays are shown
    QMenu* m_pGraphMenu = nullptr;
    CDemoSource m_demo;
    CProgressDlg* m_pLoadProgress = nullptr; // while a log file loads
    struct DeferredMessage {
        QString date, time, text;
    };
    std::vector<DeferredMessage> m_deferredMessages; // message rows that came in while a file loaded
    std::unique_ptr<CRecoveryJournal> m_pJournal;

    // Window state.
    std::map<int, QWidget*> m_controls;
    QWidget* m_pClient = nullptr; // the client area the controls are placed on
    std::array<QLabel*, 5> m_statusPanes{};
    QMenu* m_pSystemMenu = nullptr;
    std::map<int, QAction*> m_menuActions;
    CBatteryView* m_pBatteryView = nullptr;
    QImage m_bmpBattery;
    int m_nBatteryBmpId = kBatteryNoSample;
    QColor m_brResult;
    QColor m_crResultText;
    QSize m_szMinTrack;
    CResizeHelper m_resize;
    QTimer m_timer1; // flash-write watchdog, 250 ms
    QTimer m_timer2; // demo samples, period x 1000 ms
    QPointer<QWidget> m_pParkedFocus; // a disabled control whose keyboard focus the client area holds
    bool m_bListFollowPending = false; // a scroll to the newest row is on its way
    QString m_strLogFilePath;       // the file the log was loaded from or last stored to; empty: neither
    size_t m_nAccuracyScanned = 0;  // records looked at for a discharge
    bool m_bLogHasDischarge = false;
    bool m_bHandleNotification = false; // removal requests of the open device are followed
    std::atomic<unsigned> m_nConnection{0}; // counts connections; stale removal requests are dropped
    bool m_bInitialised = false;
    bool m_bDestroyed = false;
};
