// The analysis in the window: the "&Graph" menu and the graph's context menu commands, markers A
// and B, the range statistics dialog, pictures of the graph (file and clipboard), the range export,
// the [Analysis] settings and the accuracy report. The figures are analysis/'s, the pictures graph/'s;
// this binds them.

#include "analysis/ui/AccuracyDlg.h"
#include "analysis/ui/AnalysisSettingDlg.h"
#include "analysis/ui/RangeStatsDlg.h"
#include "app/VoltarisDlg.h"
#include "app/WindowMessages.h"
#include "graph/GraphImageFile.h"
#include "graph/GraphMarkers.h"
#include "graph/ui/GraphView.h"
#include "log/CsvExport.h"
#include "log/LogFileWriter.h"
#include "log/LogInfoLine.h"
#include "measure/IcModel.h"
#include "overlay/ui/OverlayActions.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

// Formats a picture size as "width x height"; the save dialog's title uses it on the already
// scaled size, so a 700 by 300 graph at twice the pixels reads "1400 x 600".
QString PictureSizeText(QSize size) {
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

} // namespace

// Loads the [Analysis] settings before anything else here, because the overlay actions and the
// range statistics dialog are handed m_analysisSetting. It then builds the Graph menu, routes the
// graph view's signals to the handlers below, and sets the rule for which commands are enabled.
void CVoltarisDlg::InitAnalysis() {
    m_analysisSetting.Load(m_strSettingsPath);

    m_pGraphMenu = menuBar()->addMenu(QStringLiteral("&Graph"));
    m_pGraphMenu->setObjectName(QStringLiteral("graphMenu"));
    // Each action gets an object name, and GraphMenuAction finds actions by that name later
    // (enabling in aboutToShow, the picture scale), so a name here must match the strings used
    // there.
    auto add = [this](const char* name, const QString& text, auto slot) {
        QAction* a = m_pGraphMenu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Both marker commands share one handler and differ only in the marker index passed.
    add("setMarkerAAtCursor", QStringLiteral("Set marker &A at cursor"), [this] { OnSetMarkerAtCursor(kMarkerA); });
    add("setMarkerBAtCursor", QStringLiteral("Set marker &B at cursor"), [this] { OnSetMarkerAtCursor(kMarkerB); });
    add("clearMarkers", QStringLiteral("&Clear markers"), [this] { m_pGraphView->ClearMarkers(); });
    m_pGraphMenu->addSeparator();
    add("rangeStatistics", QStringLiteral("Range &statistics..."), [this] { OnRangeStatistics(); });
    add("exportRange", QStringLiteral("&Export range..."), [this] { OnExportRange(); });
    m_pGraphMenu->addSeparator();
    add("saveGraphImage", QStringLiteral("Save graph &image..."), [this] { OnSaveGraphImage(); });
    add("copyGraph", QStringLiteral("C&opy graph"), [this] { OnCopyGraph(); });
    // Pictures (file and clipboard) at twice the pixels: the same drawing, sharper when scaled in a report.
    QAction* scale = m_pGraphMenu->addAction(QStringLiteral("Pictures at &twice the pixels"));
    // This action has no slot; GraphImageScale reads its checked state each time a picture is
    // made, by this object name.
    scale->setObjectName(QStringLiteral("pictureScale2x"));
    scale->setCheckable(true);
    m_pGraphMenu->addSeparator();
    add("analysisSettings", QStringLiteral("Analysis se&ttings..."), [this] { OnAnalysisSettings(); });
    // Stored logs laid over the graph: the same commands here and at the end of the graph's context menu.
    m_pOverlays = std::make_unique<COverlayActions>(COverlayActions::Setup{
        *m_pGraphView, m_graphInfo, m_records, m_bExtended != 0, m_analysisSetting, Prompts(), this, m_pTick});
    m_pGraphMenu->addSeparator();
    // The overlay commands go after the last separator of the Graph menu; the same AddMenuItems
    // call also extends the graph's context menu below.
    m_pOverlays->AddMenuItems(*m_pGraphMenu);
    // The null check matters because DestroyAnalysisDialogs resets m_pOverlays while the graph
    // view can still open its context menu; the menu then just lacks the overlay items.
    m_pGraphView->SetContextMenuExtension([this](QMenu& menu) {
        if (m_pOverlays) {
            m_pOverlays->AddMenuItems(menu);
        }
    });
    // The commands that need records or markers are offered only when there are some.
    connect(m_pGraphMenu, &QMenu::aboutToShow, this, [this] {
        // The enabled states are worked out each time the menu opens, not when records or markers
        // change, so they are always current when seen.
        const bool records = !m_records.empty();
        const GraphMarkers& markers = m_pGraphView->Controller().Markers();
        // These four names must equal the object names given in the add calls above; all four
        // depend only on whether any record exists.
        for (const char* name : {"setMarkerAAtCursor", "setMarkerBAtCursor", "rangeStatistics", "exportRange"}) {
            GraphMenuAction(QLatin1String(name))->setEnabled(records);
        }
        // Clear markers depends on the markers alone: it can stay enabled after records are
        // cleared if a marker is still set.
        GraphMenuAction(QStringLiteral("clearMarkers"))->setEnabled(markers.Any());
        if (m_pOverlays) {
            m_pOverlays->UpdateMenuItems(*m_pGraphMenu);
        }
    });

    // Marker or record changes refresh the statistics dialog only if it was ever opened;
    // RefreshRangeStats does nothing otherwise.
    connect(m_pGraphView, &CGraphView::markersChanged, this, &CVoltarisDlg::RefreshRangeStats);
    connect(m_pGraphView, &CGraphView::recordsChanged, this, &CVoltarisDlg::RefreshRangeStats);
    // The graph's context menu commands end in the same handlers as the Graph menu entries.
    connect(m_pGraphView, &CGraphView::statisticsRequested, this, &CVoltarisDlg::OnRangeStatistics);
    connect(m_pGraphView, &CGraphView::exportRangeRequested, this, &CVoltarisDlg::OnExportRange);
    connect(m_pGraphView, &CGraphView::saveImageRequested, this, &CVoltarisDlg::OnSaveGraphImage);
    connect(m_pGraphView, &CGraphView::copyImageRequested, this, &CVoltarisDlg::OnCopyGraph);
}

// The statistics dialog goes first, then the overlays.
void CVoltarisDlg::DestroyAnalysisDialogs() {
    m_pRangeStatsDlg.reset();
    m_pOverlays.reset(); // ends its analyses and takes its layer off the graph
}

// Yields null before InitAnalysis has built the menu or when no action carries the name.
QAction* CVoltarisDlg::GraphMenuAction(const QString& objectName) const {
    return m_pGraphMenu ? m_pGraphMenu->findChild<QAction*>(objectName) : nullptr;
}

// Twice only when the scale action exists and is checked; any other case gives 1.
int CVoltarisDlg::GraphImageScale() const {
    const QAction* twice = GraphMenuAction(QStringLiteral("pictureScale2x"));
    return twice && twice->isChecked() ? 2 : 1;
}

// Without a record under the cursor nothing changes; otherwise the marker is set to that record's
// index.
void CVoltarisDlg::OnSetMarkerAtCursor(int marker) {
    if (const std::optional<size_t> record = m_pGraphView->Controller().CursorRecord()) {
        m_pGraphView->SetMarker(marker, record);
    }
}

// The dialog is created on first use and kept, so later calls and RefreshRangeStats reuse the same
// window with the view, records, graph info and settings it was built with.
void CVoltarisDlg::OnRangeStatistics() {
    if (!m_pRangeStatsDlg) {
        m_pRangeStatsDlg = std::make_unique<CRangeStatsDlg>(*m_pGraphView, m_records, m_graphInfo,
                                                            m_analysisSetting, m_bExtended != 0, this);
    }
    m_pRangeStatsDlg->show(); // refreshes
    // Raising and activating bring an already open dialog to the front instead of leaving it
    // behind the main window.
    m_pRangeStatsDlg->raise();
    m_pRangeStatsDlg->activateWindow();
}

void CVoltarisDlg::RefreshRangeStats() {
    if (m_pRangeStatsDlg) {
        m_pRangeStatsDlg->Refresh();
    }
}

// The picture size is the layout's graph rectangle, not the whole view widget, so the picture
// holds the plot area that PaintGraph draws.
void CVoltarisDlg::OnSaveGraphImage() {
    const QSize size(m_pGraphView->Controller().Layout().m_rcGraph.Width(),
                     m_pGraphView->Controller().Layout().m_rcGraph.Height());
    const int scale = GraphImageScale();
    FileDialogSpec request;
    request.title = QStringLiteral("Save graph image (%1 pixels)").arg(PictureSizeText(size * scale));
    request.filter = QStringLiteral("PNG Image (*.png)|*.png|SVG Image (*.svg)|*.svg||");
    request.defaultSuffix = QStringLiteral("png");
    request.confirmOverwrite = true;
    const std::optional<QString> path = Prompts().SaveFileName(request);
    if (!path) {
        return;
    }
    // The format follows from the chosen name; when GraphImageFormatOf gives none, nothing is
    // written and the user is told which two kinds are possible.
    const std::optional<GraphImageFormat> format = GraphImageFormatOf(*path);
    if (!format) {
        Prompts().Message(QStringLiteral("The graph is saved as a PNG (.png) or SVG (.svg) picture, not as \"%1\".")
                              .arg(*path),
                          QStringLiteral("Save graph image"), PromptIcon::Error);
        return;
    }
    LogFileResult result;
    {
        // The wait cursor lives only in this block, so it is gone before any error message
        // appears.
        CWaitCursor wait(Prompts());
        // The painter callback draws with the same controller as the screen, at size times scale.
        result = WriteGraphImage(*path, *format, size, scale,
                                 [this](QPainter& p) { m_pGraphView->Controller().PaintGraph(p); });
    }
    if (!result.ok) {
        Prompts().Message(result.error, QStringLiteral("Save graph image"), PromptIcon::Error);
    }
}

void CVoltarisDlg::OnCopyGraph() {
    const QSize size(m_pGraphView->Controller().Layout().m_rcGraph.Width(),
                     m_pGraphView->Controller().Layout().m_rcGraph.Height());
    // Copying asks nothing; a null image leaves the clipboard as it was.
    const QImage picture = PaintGraphImage(size, GraphImageScale(),
                                           [this](QPainter& p) { m_pGraphView->Controller().PaintGraph(p); });
    if (!picture.isNull()) {
        QGuiApplication::clipboard()->setImage(picture);
    }
}

void CVoltarisDlg::OnExportRange() {
    // With no records there is no range to export, so a message replaces the file dialog.
    if (m_records.empty()) {
        Prompts().Message(QStringLiteral("The log holds no records."), QStringLiteral("Export range"),
                          PromptIcon::None);
        return;
    }
    // MarkerRange bounds the range by the record count; the title shows it 1-based, so records 0
    // to 99 appear as "records 1 to 100".
    const RecordRange range = MarkerRange(m_pGraphView->Controller().Markers(), m_records.size());
    FileDialogSpec request;
    request.title = QStringLiteral("Export range: records %1 to %2").arg(range.first + 1).arg(range.Last() + 1);
    // A log file loads again with Load LogFile; the extended mode also offers CSV with the columns last
    // chosen in "Save CSV File".
    request.filter = m_bExtended ? QStringLiteral("TEXT Files (*.txt)|*.txt|CSV File (*.csv)|*.csv||")
                                 : QStringLiteral("TEXT Files (*.txt)|*.txt||");
    request.defaultSuffix = QStringLiteral("txt");
    request.confirmOverwrite = true;
    const std::optional<QString> path = Prompts().SaveFileName(request);
    if (!path) {
        return;
    }
    // CSV is written only in the extended mode and only for a name ending in .csv in any case;
    // every other name, including .csv outside the extended mode, gets a log file.
    const bool csv = m_bExtended && path->endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    LogFileResult result;
    {
        CWaitCursor wait(Prompts());
        // Either writer is limited to the range; the CSV uses the LogItem setting and the column
        // choice in m_nCsvColumnCheck, the log file the current header.
        result = csv ? SaveCsvFile(*path, m_records, m_setting.LogItem, m_nCsvColumnCheck, range)
                     : WriteLogFile(*path, m_records, CurrentLogFileHeader(), range);
    }
    if (!result.ok) {
        Prompts().Message(result.error, QStringLiteral("Export range"), PromptIcon::Error);
    } else if (csv) {
        Prompts().Message(QStringLiteral("Save %1").arg(*path), QString(), PromptIcon::None);
    }
}

void CVoltarisDlg::OnAnalysisSettings() {
    // The copy lets the comparison below find out whether the dialog changed m_analysisSetting; a
    // cancel or an unchanged setting saves and refreshes nothing.
    const CAnalysisSetting before = m_analysisSetting;
    CAnalysisSettingDlg dialog(m_analysisSetting, Prompts(), this);
    if (dialog.exec() != QDialog::Accepted || m_analysisSetting == before) {
        return;
    }
    // Written at once, into its own section, so a crash does not lose it; the window's other settings
    // keep their own moment (when the window closes).
    if (!m_analysisSetting.Save(m_strSettingsPath)) {
        // A failed save keeps the new values in memory; the refresh and overlay update below still
        // run.
        Prompts().Message(QStringLiteral("The analysis settings apply until Voltaris closes; they could not be "
                                         "written to \"%1\".")
                              .arg(m_strSettingsPath),
                          QStringLiteral("Analysis settings"), PromptIcon::Warning);
    }
    RefreshRangeStats();
    if (m_pOverlays) {
        // Charge and SOC in the overlays are worked out with these settings, so they are told of
        // the change.
        m_pOverlays->AnalysisSettingsChanged(); // charge and SOC depend on them
    }
}

// Forgets the log file path and the discharge scan, and disables the accuracy command until
// UpdateAccuracyMenu finds a discharge record again.
void CVoltarisDlg::ResetAccuracyMenu() {
    m_strLogFilePath.clear();
    m_nAccuracyScanned = 0;
    m_bLogHasDischarge = false;
    if (QAction* a = MenuAction(IDM_ACCURACY)) {
        a->setEnabled(false);
    }
}

// Scans incrementally: m_nAccuracyScanned counts records already checked, so each call looks only
// at new ones and stops at the first discharge record. With 50 checked, 60 records and a discharge
// at index 55, it checks 50 to 55 and leaves the count at 56.
void CVoltarisDlg::UpdateAccuracyMenu() {
    // A count above the record total means the records shrank, so earlier results no longer hold.
    if (m_nAccuracyScanned > m_records.size()) { // cleared behind our back: look again from the start
        m_nAccuracyScanned = 0;
        m_bLogHasDischarge = false;
    }
    const AccuracyOptions o = AccuracyOptionsFrom(m_analysisSetting, m_bExtended != 0);
    for (; !m_bLogHasDischarge && m_nAccuracyScanned < m_records.size(); ++m_nAccuracyScanned) {
        m_bLogHasDischarge = IsDischargeRecord(m_records[m_nAccuracyScanned], o);
    }
    if (QAction* a = MenuAction(IDM_ACCURACY)) {
        a->setEnabled(m_bLogHasDischarge);
    }
}

void CVoltarisDlg::OnAccuracyReport() {
    // Scanning again first lets records that arrived since the last update count.
    UpdateAccuracyMenu();
    if (!m_bLogHasDischarge) {
        return;
    }
    // What the PDF says about the log: its file's header when it came from one, else this window's.
    AccuracyDocumentInfo info;
    // The window's model and period are the defaults. A readable header in the log file replaces
    // them; an unreadable one keeps them, though the file name is still shown.
    info.modelName = ModelName(m_nIcModel);
    info.period = QStringLiteral("%1 s").arg(m_setting.ReceiveInterval);
    if (m_strLogFilePath.isEmpty()) {
        info.logName = QStringLiteral("(the log in the window, not stored)");
    } else {
        info.logName = QFileInfo(m_strLogFilePath).fileName();
        if (const std::optional<LogInfo> header = ReadLogInfo(m_strLogFilePath)) {
            info.modelName = header->modelName;
            info.period = QStringLiteral("%1 s").arg(header->receiveInterval);
        }
    }

    // The dialog gets m_records.Snapshot() and options made from the current analysis settings.
    CAccuracyDlg dialog(m_records.Snapshot(), AccuracyOptionsFrom(m_analysisSetting, m_bExtended != 0), info,
                        Prompts(), this);
    dialog.exec();
    // Only the terminate voltage is taken back from the dialog; if it is unchanged nothing is
    // stored.
    if (dialog.TerminateVoltage() == m_analysisSetting.TerminateVoltage) {
        return;
    }
    // Kept at once in its own section, as the other analysis settings are.
    m_analysisSetting.TerminateVoltage = dialog.TerminateVoltage();
    // The overlays are updated before the save, so they follow the new voltage even when writing
    // fails.
    if (m_pOverlays) {
        m_pOverlays->AnalysisSettingsChanged();
    }
    if (!m_analysisSetting.Save(m_strSettingsPath)) {
        Prompts().Message(QStringLiteral("The analysis settings apply until Voltaris closes; they could not be "
                                         "written to \"%1\".")
                              .arg(m_strSettingsPath),
                          QStringLiteral("Accuracy report"), PromptIcon::Warning);
    }
}
