// The graph of the main window: control 1054 with its zoom trackbar, scroll bar and readouts (all
// driven by the graph view), the "↓" button, and the two graph setting dialogs.

#include "app/VoltarisDlg.h"
#include "graph/ui/DebugGraphSettingDlg.h"
#include "graph/ui/GraphSettingDlg.h"
#include "graph/ui/GraphView.h"
#include "log/LogListModel.h"
#include "log/ui/LogListView.h"
#include "overlay/ui/OverlayActions.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

// Builds the graph view over the shared graph model and the record list, then binds it to the zoom
// trackbar 1047, scroll bar 1055 and the three readout labels. InitGraph also creates both setting
// dialogs, and either dialog's apply signal copies that dialog's model back. The layout,
// point-building and drawing entry points do nothing until the view exists. GraphZoom,
// OnRecordAppended, ClearGraphState and the jump button assume the view is already there. The
// extended flag picks the debug dialog both when one is shown and when settings are applied.
QWidget* CVoltarisDlg::CreateGraphControl(QWidget* parent) {
    m_pGraphView = new CGraphView(m_graphInfo, m_records, m_bExtended != 0, parent);
    return m_pGraphView;
}

void CVoltarisDlg::InitGraph() {
    // Item names come from the current settings before the dialogs below are built from this
    // model.
    m_graphInfo.SetItemNames(m_setting);
    m_pGraphView->BindControls(static_cast<QSlider*>(Control(1047)), static_cast<QScrollBar*>(Control(1055)),
                               Label(1048), Label(1049), Label(1052));
    m_pGraphView->SetScale(m_dDpiX, m_dDpiY);

    // Both dialogs exist, hidden, for the whole run; each edits its own copy of the graph model.
    m_pGraphSettingDlg = std::make_unique<CGraphSettingDlg>(m_graphInfo, Prompts());
    m_pDebugGraphSettingDlg = std::make_unique<CDebugGraphSettingDlg>(m_graphInfo, m_setting);
    connect(m_pGraphSettingDlg.get(), &CGraphSettingDlg::graphSettingApply, this, &CVoltarisDlg::OnGraphSettingApply);
    connect(m_pDebugGraphSettingDlg.get(), &CDebugGraphSettingDlg::graphSettingApply, this,
            &CVoltarisDlg::OnGraphSettingApply);
}

void CVoltarisDlg::ConnectGraphControls() {
    connect(Button(1053), &QPushButton::clicked, this, &CVoltarisDlg::OnJumpToCursorRow);
    connect(Button(1046), &QPushButton::clicked, this, &CVoltarisDlg::OnGraphSetting);
}

void CVoltarisDlg::DestroyGraphDialogs() {
    DestroyAnalysisDialogs(); // it reads the graph's markers
    m_pGraphSettingDlg.reset();
    m_pDebugGraphSettingDlg.reset();
}

void CVoltarisDlg::LayoutGraph() {
    if (m_pGraphView) {
        m_pGraphView->LayoutGraph();
    }
}

void CVoltarisDlg::BuildGraphPoints() {
    if (m_pGraphView) {
        m_pGraphView->Controller().BuildGraphPoints();
    }
}

void CVoltarisDlg::DrawGraph() {
    if (m_pGraphView) {
        m_pGraphView->update();
    }
}

// No null check here, unlike the three calls above, so it must not run before CreateGraphControl.
int CVoltarisDlg::GraphZoom() const { return m_pGraphView->Controller().Navigation().m_nZoom; }

void CVoltarisDlg::OnRecordAppended() { m_pGraphView->OnRecordAppended(); }

// The overlays may not exist yet and are skipped, but the graph view must.
void CVoltarisDlg::ClearGraphState() {
    m_pGraphView->OnLogCleared();
    if (m_pOverlays) {
        m_pOverlays->LogCleared();
    }
}

void CVoltarisDlg::OnJumpToCursorRow() {
    // With no list row under the graph cursor the button does nothing.
    const std::optional<int32_t> row = m_pGraphView->CursorListRow();
    if (!row) {
        return;
    }
    CLogListView* view = ListView();
    const QModelIndex index = m_pListModel->index(*row, 0);
    // The row is selected before the scroll, and focus moves last so the keyboard continues from
    // the selected row.
    view->selectRow(*row);
    view->scrollTo(index);
    view->setFocus();
}

void CVoltarisDlg::OnGraphSetting() {
    if (m_bExtended) {
        m_pDebugGraphSettingDlg->ShowAndActivate();
    } else {
        m_pGraphSettingDlg->ShowAndActivate();
    }
}

void CVoltarisDlg::OnGraphSettingApply() {
    // The same extended flag that chose the dialog in OnGraphSetting chooses which dialog's copy
    // becomes the graph model.
    m_graphInfo.Assign(m_bExtended ? m_pDebugGraphSettingDlg->Info() : m_pGraphSettingDlg->Info());
    m_pGraphView->ApplySettings();
    RefreshRangeStats(); // its curves follow the graph's items
}
