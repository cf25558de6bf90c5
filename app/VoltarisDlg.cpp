// The main window: construction, the start-up sequence, the system menu, the status bar, the list
// columns, layout and painting, and the shutdown sequence.

#include "app/VoltarisDlg.h"

#include "app/AboutDlg.h"
#include "app/BatteryPictures.h"
#include "app/BatteryView.h"
#include "common/ui/DialogKeys.h"
#include "common/ui/DialogUnits.h"
#include "app/QtPrompts.h"
#include "app/StatusPane.h"
#include "app/RecoveryJournal.h"
#include "analysis/ui/RangeStatsDlg.h"
#include "graph/ui/DebugGraphSettingDlg.h"
#include "graph/ui/GraphSettingDlg.h"
#include "graph/ui/GraphView.h"
#include "link/ReportReceiver.h"
#include "link/SubBoardTransport.h"
#include "log/LogListModel.h"
#include "log/ui/LogListView.h"
#include "log/ui/ProgressDlg.h"
#include "overlay/ui/OverlayActions.h"
#include "snapshot/ui/SnapshotActions.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>

#include <algorithm>

namespace {

// Re-runs the window's size handling whenever the client area changes size.
class CClientArea final : public QWidget {
public:
    CClientArea(QWidget* parent, std::function<void()> onResize) : QWidget(parent), m_onResize(std::move(onResize)) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (m_onResize) {
            m_onResize();
        }
    }

private:
    std::function<void()> m_onResize;
};

constexpr int kClientWidthDlu = 552;
constexpr int kClientHeightDlu = 390;

} // namespace

CVoltarisDlg::CVoltarisDlg(const VoltarisDlgOptions& options, QWidget* parent)
    : QMainWindow(parent), m_options(options), m_device(*options.transport) {
    if (options.prompts) {
        m_pPrompts = options.prompts;
    } else {
        m_pOwnPrompts = std::make_unique<CQtPrompts>(this);
        m_pPrompts = m_pOwnPrompts.get();
    }
    if (options.tick) {
        m_pTick = options.tick;
    } else {
        m_pOwnTick = std::make_unique<CSystemTick>();
        m_pTick = m_pOwnTick.get();
    }
    m_strSettingsPath = options.settingsPath.isEmpty() ? GetIniFilePath() : options.settingsPath;

    CreateDeviceOperations();
    CreateSnapshotActions();

    // The receive thread reaches the window through queued signals: the receiving ends are built
    // here on the window thread, so nothing the thread allocates is handed over besides Qt's own event.
    connect(this, &CVoltarisDlg::subBoardDataPosted, this, &CVoltarisDlg::OnSubBoardData, Qt::QueuedConnection);
    connect(this, &CVoltarisDlg::deviceLostPosted, this, &CVoltarisDlg::OnDeviceLost, Qt::QueuedConnection);
    // Device events come on the window thread from the udev monitor and are handled at once; a source
    // that raises them on another thread (the simulator's pulled cable) gets them queued.
    connect(
        this, &CVoltarisDlg::deviceEventRaised, this, [this](int event) { OnDeviceChange(static_cast<DeviceEvent>(event)); },
        Qt::AutoConnection);
    connect(
        this, &CVoltarisDlg::allocationErrorPosted, this,
        [this] { Prompts().Message(QStringLiteral("Memory Allocation Error!"), QString(), PromptIcon::Error); },
        Qt::QueuedConnection);

    CReportReceiver::Hooks hooks;
    hooks.postSubBoardData = [this] { PostSubBoardData(); };
    hooks.handleTransferAnswer = [this](const HidReport& report) { return m_pDevice->HandleTransferAnswer(report); };
    hooks.postDeviceLost = [this] { emit deviceLostPosted(m_nConnection.load()); };
    hooks.postAllocationError = [this] { emit allocationErrorPosted(); };
    m_pReceiver = std::make_unique<CReportReceiver>(m_device, *m_pTick, m_state, std::move(hooks));

    m_timer1.setInterval(250);
    connect(&m_timer1, &QTimer::timeout, this, [this] { OnTimer(kTimerWatchdog); });
    // Qt's default coarse timer may fire up to 5 % early, so two demo samples of a 1 s period could
    // carry the same second.
    m_timer2.setTimerType(Qt::PreciseTimer);
    connect(&m_timer2, &QTimer::timeout, this, [this] { OnTimer(kTimerDemo); });

    OnInitDialog();
}

CVoltarisDlg::~CVoltarisDlg() { OnDestroy(); }

void CVoltarisDlg::PostSubBoardData() {
    // WM_SUBBOARD_DATA: one queued call per report; dropped by Qt if the window is gone.
    emit subBoardDataPosted();
}

bool CVoltarisDlg::OnInitDialog() {
    // The operating mode depends only on the command line and the keys held at start; it is taken
    // first because the controls (the list columns, the graph) are built for it.
    const OperatingMode mode = ChooseOperatingMode(m_options.commandTail, m_options.keys);
    m_nDemoMode = mode.demoMode;
    m_bExtended = mode.extended ? 1 : 0;

    // 1. The controls, with the text members pushed to them.
    setFont(DialogFont());
    m_pClient = new CClientArea(this, [this] { OnSize(); });
    m_pClient->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_pClient);
    BuildControls();
    Edit(1043)->setText(QStringLiteral("No Data"));

    // 2. Numbers are formatted with "." whatever the user's locale (the core formats in the C locale).
    // 3. Icon.
    setWindowIcon(MakeAppIcon());

    // 4. The result field starts in the button face colour with black text.
    m_brResult = palette().color(QPalette::Button);
    m_crResultText = QColor(0, 0, 0);
    ApplyResultColors();

    // 5. Version texts.
    const QString productName = GetVersionText(kVersionProductName, m_options.version);

    // 7, 8. System menu and caption.
    BuildSystemMenu();
    setWindowTitle(productName);

    // 9, 10. Scale factors and fonts.
    ApplyScaleAndFonts();

    // 11. Graph layout (needs the control's size; the graph part redoes it on every size change).
    LayoutGraph();

    // 13. Device notifications.
    if (m_options.deviceEvents) {
        m_options.deviceEvents->SetDeviceEventListener(
            [this](DeviceEvent e) { emit deviceEventRaised(static_cast<int>(e)); });
    }

    // 14, 15, 16. Settings, graph item names and the graph setting dialogs.
    m_setting.Load(m_strSettingsPath);
    m_pListModel = std::make_unique<CLogListModel>(m_records, m_setting, m_bExtended != 0);
    ListView()->setModel(m_pListModel.get());
    InitGraph();
    InitAnalysis();

    // 17, 18. Status bar and list columns.
    BuildStatusBar();
    BuildListColumns();

    // 19. The start size is the minimum size. The minimum width is the layout's: the client area's
    // start width, or more while the status panes need more for their texts.
    const DialogBaseUnits units = ComputeDialogBaseUnits(font());
    const QRect client = DluToPixels(units, 0, 0, kClientWidthDlu, kClientHeightDlu);
    resize(client.width(), client.height() + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    m_szMinTrack = size();
    m_pClient->setMinimumWidth(client.width());
    setMinimumHeight(m_szMinTrack.height());

    // 20. Layout rules. The client area takes its final size only once the window is laid out, so
    // the margins are taken against the design size of the client area.
    m_pClient->resize(client.size());
    RegisterLayoutRules();

    // 21. Battery picture 144.
    m_nBatteryBmpId = kBatteryNoSample;
    m_bmpBattery = MakeBatteryBitmap(m_nBatteryBmpId);
    m_pBatteryView->SetPicture(m_bmpBattery);

    // 22. The zoom trackbar (0..10 at the current zoom) and the scroll bar (disabled) were bound to
    // the graph in InitGraph.

    // 23. The logo at its own size, scaled for the screen's density.
    auto* logo = static_cast<QLabel*>(Control(1045));
    const QImage logoImage = MakeLogoBitmap();
    QSize logoSize = logoImage.size();
    if (m_dDpiX != 1.0 || m_dDpiY != 1.0) {
        logoSize = QSize(static_cast<int>(logoImage.width() * m_dDpiX), static_cast<int>(logoImage.height() * m_dDpiY));
        logo->resize(logoSize);
    }
    logo->setPixmap(QPixmap::fromImage(logoImage.scaled(logoSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));

    // 24. Controls that start disabled; the ID edit is read-only with room for 8 characters.
    Control(1001)->setEnabled(false);
    Control(1041)->setEnabled(false);
    Control(1062)->setEnabled(false);
    Edit(1044)->setReadOnly(true);
    Edit(1044)->setMaxLength(8);

    ConnectControls();

    // 25, 26. The sub board, if present.
    ConnectSubBoard();

    // 27, 28. Interval and mode texts.
    ShowIntervalStatus(m_setting.ReceiveInterval, m_setting.CommType, m_setting.I2cClock);
    m_statusPanes[1]->setText(ModeStatusText(mode));

    // The log of a measurement that ended abnormally, if one was left.
    InitJournal();

    m_bInitialised = true;
    return true;
}

void CVoltarisDlg::ApplyScaleAndFonts() {
    m_dDpiX = logicalDpiX() / 96.0;
    m_dDpiY = logicalDpiY() / 96.0;
    const QFont dialogFont = font();

    m_fontList = dialogFont;
    m_fontList.setPixelSize(static_cast<int>(14 * m_dDpiY));
    ListView()->setFont(m_fontList);

    m_fontValue = dialogFont;
    m_fontValue.setPixelSize(static_cast<int>(16 * m_dDpiY));
    m_fontValue.setWeight(QFont::Bold);
    for (int id : {1020, 1004, 1023, 1021, 1022, 1005, 1010, 1024, 1025}) {
        Control(id)->setFont(m_fontValue);
    }

    m_fontGraph = dialogFont;
    m_fontGraph.setPixelSize(static_cast<int>(10 * m_dDpiY));
    m_fontGraph.setWeight(QFont::Normal);
}

void CVoltarisDlg::BuildSystemMenu() {
    m_pSystemMenu = menuBar()->addMenu(QStringLiteral("&Voltaris"));
    m_pSystemMenu->setObjectName(QStringLiteral("systemMenu"));
    auto add = [this](int command, const char* text) {
        QAction* a = m_pSystemMenu->addAction(QString::fromUtf8(text));
        a->setData(command);
        connect(a, &QAction::triggered, this, [this, command] { OnSysCommand(command); });
        m_menuActions[command] = a;
        return a;
    };
    add(IDM_LOADLOG, "Load LogFile(&L)...");
    m_pSystemMenu->addSeparator();
    add(IDM_USERID, "User ID(&U)...");
    m_pSystemMenu->addSeparator();
    add(IDM_INITIAL, "Initial Data(&D)...")->setEnabled(false);
    m_pSystemMenu->addSeparator();
    add(IDM_SNAPSHOT, "IC snapshot...");
    add(IDM_COMPARESNAPSHOTS, "Compare snapshots...");
    add(IDM_FLASHHISTORY, "Flash write history...");
    add(IDM_RESTORESNAPSHOT, "Restore from snapshot...");
    connect(m_pSystemMenu, &QMenu::aboutToShow, this, &CVoltarisDlg::UpdateSnapshotMenu);
    if (m_bExtended) {
        m_pSystemMenu->addSeparator();
        add(IDM_SAVECSV, "Save CSV File(&S)...");
        add(IDM_LOGITEM, "Log Item Setting(&I)...");
    }
    m_pSystemMenu->addSeparator();
    add(IDM_ACCURACY, "Accuracy &report...")->setEnabled(false);
    connect(m_pSystemMenu, &QMenu::aboutToShow, this, &CVoltarisDlg::UpdateAccuracyMenu);
    m_pSystemMenu->addSeparator();
    add(IDM_ABOUTBOX, "About Voltaris(&A)...");
    m_pSystemMenu->addSeparator();
    QAction* close = add(IDM_CLOSE, "Close");
    close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    close->setShortcutContext(Qt::WindowShortcut);
    addAction(close);
}

QAction* CVoltarisDlg::MenuAction(int command) const {
    const auto it = m_menuActions.find(command);
    return it == m_menuActions.end() ? nullptr : it->second;
}

void CVoltarisDlg::OnSysCommand(int command) {
    switch (command) {
    case IDM_LOADLOG:
        OnLoadLogFile();
        break;
    case IDM_USERID:
        if (!IsMeasuring()) {
            OnUserId();
        }
        break;
    case IDM_INITIAL:
        if (!IsMeasuring()) {
            OnInitialData();
        }
        break;
    case IDM_SNAPSHOT:
        Snapshots().OnTakeSnapshot();
        break;
    case IDM_COMPARESNAPSHOTS:
        Snapshots().OnCompareSnapshots();
        break;
    case IDM_FLASHHISTORY:
        Snapshots().OnFlashWriteHistory();
        break;
    case IDM_RESTORESNAPSHOT:
        Snapshots().OnRestoreSnapshot();
        break;
    case IDM_SAVECSV:
        OnSaveCsvFile();
        break;
    case IDM_LOGITEM:
        OnLogItemSetting();
        break;
    case IDM_ACCURACY:
        OnAccuracyReport();
        break;
    case IDM_ABOUTBOX:
        ShowAboutBox();
        break;
    case IDM_CLOSE:
        close();
        break;
    default:
        break;
    }
}

void CVoltarisDlg::ShowAboutBox() {
    CAboutDlg about(m_options.version, this);
    about.exec();
}

void CVoltarisDlg::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    const int widths[5] = {0, static_cast<int>(150 * m_dDpiX), static_cast<int>(180 * m_dDpiX),
                           static_cast<int>(130 * m_dDpiX), static_cast<int>(140 * m_dDpiX)};
    for (int pane = 0; pane < 5; ++pane) {
        auto* label = new CStatusPane(widths[pane], bar);
        label->setObjectName(QStringLiteral("pane%1").arg(pane));
        label->setAccessibleDescription(QStringLiteral("Status pane %1").arg(pane));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (pane == 0) {
            bar->addWidget(label, 1);
        } else {
            bar->addPermanentWidget(label);
        }
        m_statusPanes[pane] = label;
    }
}

QLabel* CVoltarisDlg::StatusPane(int pane) const { return m_statusPanes.at(pane); }

QString CVoltarisDlg::StatusText(int pane) const { return m_statusPanes.at(pane)->text(); }

void CVoltarisDlg::FitColumnToHeader(int column) {
    QHeaderView* header = ListView()->horizontalHeader();
    header->resizeSection(column, header->sectionSizeHint(column));
}

int CVoltarisDlg::DesignColumnWidth(int column) const {
    // The design widths, scaled; the date and time columns never cut their texts, whatever the font.
    const int design = static_cast<int>(m_pListModel->DesignWidth(column) * m_dDpiX);
    const QFontMetrics fm(m_fontList);
    const int padding = 2 * fm.horizontalAdvance(QLatin1Char(' ')) + 8;
    if (column == 0) {
        return std::max(design, fm.horizontalAdvance(QStringLiteral("0000/00/00")) + padding);
    }
    if (column == 1) {
        return std::max(design, fm.horizontalAdvance(QStringLiteral("00:00:00")) + padding);
    }
    return design;
}

void CVoltarisDlg::BuildListColumns() {
    CLogListView* view = ListView();
    const int columns = m_pListModel->columnCount();
    for (int c = 0; c < columns; ++c) {
        if (m_pListModel->DesignWidth(c) < 0) {
            FitColumnToHeader(c);
        } else {
            view->setColumnWidth(c, DesignColumnWidth(c));
        }
    }
    view->SetRowHeight(QFontMetrics(m_fontList).height() + 4);
}

void CVoltarisDlg::RegisterLayoutRules() {
    m_resize.AddStretchRight(Control(1054));
    m_resize.AddStretchRight(Control(1055));
    m_resize.AddStretchRightDown(Control(1013));
    m_resize.AddStretchRightDown(Control(1008));
    m_resize.AddMoveWithBottom(Control(1000));
    m_resize.AddMoveWithBottom(Control(1001));
    m_resize.AddStretchRightDown(Control(1006), KEEP_WIDTH | KEEP_HEIGHT);
    m_resize.AddStretchRightDown(Control(1007), KEEP_WIDTH | KEEP_HEIGHT);
}

void CVoltarisDlg::OnSize() {
    if (!m_bInitialised) {
        return;
    }
    m_resize.ArrangeControls(m_pClient);
    if (m_pListModel) {
        for (int c = 0; c < 5; ++c) {
            ListView()->setColumnWidth(c, DesignColumnWidth(c));
        }
    }
    LayoutGraph();
    BuildGraphPoints();
    DrawGraph();
}

void CVoltarisDlg::resizeEvent(QResizeEvent* event) { QMainWindow::resizeEvent(event); }

void CVoltarisDlg::keyPressEvent(QKeyEvent* event) {
    // Escape and Enter never close the main window; Enter on a focused button presses it.
    if (IsEnterKey(event)) {
        ClickFocusedButton(this);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void CVoltarisDlg::ApplyResultColors() {
    QLineEdit* result = Edit(1042);
    QPalette p = result->palette();
    p.setColor(QPalette::Base, m_brResult);
    p.setColor(QPalette::Text, m_crResultText);
    result->setPalette(p);
}

void CVoltarisDlg::ConnectControls() {
    connect(Button(1000), &QPushButton::clicked, this, &CVoltarisDlg::OnStartMeasure);
    connect(Button(1001), &QPushButton::clicked, this, &CVoltarisDlg::OnStopMeasure);
    connect(Button(1006), &QPushButton::clicked, this, &CVoltarisDlg::OnClearLog);
    connect(Button(1007), &QPushButton::clicked, this, &CVoltarisDlg::StoreLog);
    connect(Button(1009), &QPushButton::clicked, this, &CVoltarisDlg::OnCommunicate);
    connect(Button(1034), &QPushButton::clicked, this, [this] { m_pDevice->OnReadWord(); });
    connect(Button(1035), &QPushButton::clicked, this, [this] { m_pDevice->OnWriteWord(); });
    connect(Button(1040), &QPushButton::clicked, this, [this] { m_pDevice->OnOpenFile(); });
    connect(Button(1041), &QPushButton::clicked, this, [this] { m_pSnapshots->OnFlashWrite(); });
    connect(Button(1062), &QPushButton::clicked, this, [this] { m_pDevice->OnChangeId(); });
    ConnectGraphControls();
}

QWidget* CVoltarisDlg::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

QPushButton* CVoltarisDlg::Button(int id) const { return qobject_cast<QPushButton*>(Control(id)); }
QLineEdit* CVoltarisDlg::Edit(int id) const { return qobject_cast<QLineEdit*>(Control(id)); }
QLabel* CVoltarisDlg::Label(int id) const { return qobject_cast<QLabel*>(Control(id)); }
CLogListView* CVoltarisDlg::ListView() const { return qobject_cast<CLogListView*>(Control(1008)); }

void CVoltarisDlg::closeEvent(QCloseEvent* event) {
    if (m_pLoadProgress) {
        // The loader is still appending to the records: closing now would pull them from under it.
        // Closing stops the load instead; the window can be closed once it has ended.
        m_pLoadProgress->m_bProgressAbort = 1;
        event->ignore();
        return;
    }
    if (m_pOverlays && m_pOverlays->IsLoading()) {
        // A stored log is being read while the window's events go on: the load ends first.
        m_pOverlays->AbortLoad();
        event->ignore();
        return;
    }
    if (m_pSnapshots->IsBusy()) {
        // A snapshot or a restore is talking to the sub board; its own window ends it.
        event->ignore();
        return;
    }
    OnDestroy();
    event->accept();
}

void CVoltarisDlg::OnDestroy() {
    if (m_bDestroyed) {
        return;
    }
    m_bDestroyed = true;
    EndJournal(); // a normal exit: no log to recover
    // 2. Stop the sub board's measurement, or the demo samples.
    if (m_nDemoMode == 0) {
        SendCommand(MakeStopCommand());
    } else {
        m_timer2.stop();
    }
    m_timer1.stop();
    // 3. Device notifications.
    if (m_options.deviceEvents) {
        m_options.deviceEvents->SetDeviceEventListener(nullptr);
    }
    // 4, 5, 6. The receive thread ends before the device closes; queued reports go after that.
    m_pReceiver->StopReceiveThread();
    m_device.CloseDevice();
    m_pReceiver->FreeQueue();
    // 7, 8. Flash image and records.
    ReleaseDeviceOperations();
    m_pListModel->Clear();
    m_records.clear();
    // 9. Graph setting dialogs.
    DestroyGraphDialogs();
    // 10. Settings.
    m_setting.Save(m_strSettingsPath);
}
