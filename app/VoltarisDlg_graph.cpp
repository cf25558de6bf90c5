// The graph of the main window: control 1054, the zoom trackbar, the scroll bar and the readouts.
// The graph view and its navigation are wired in by the graph subsystem; until then the control is
// an empty white plot and the navigation keeps only its counters.

#include "app/VoltarisDlg.h"
#include "log/LogListModel.h"

#include <QFrame>

QWidget* CreateGraphControl(CVoltarisDlg* /*dlg*/, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Box);
    frame->setAutoFillBackground(true);
    QPalette p = frame->palette();
    p.setColor(QPalette::Window, Qt::white);
    frame->setPalette(p);
    return frame;
}

void CVoltarisDlg::InitGraph() {}
void CVoltarisDlg::ConnectGraphControls() {}
void CVoltarisDlg::DestroyGraphDialogs() {}
void CVoltarisDlg::LayoutGraph() {}
void CVoltarisDlg::BuildGraphPoints() {}
void CVoltarisDlg::DrawGraph() {}
int CVoltarisDlg::GraphZoom() const { return m_nZoom; }

void CVoltarisDlg::OnRecordAppended() { ++m_nCursor; }

void CVoltarisDlg::ClearGraphState() {
    m_nCursor = 0;
    m_nScroll = 0;
}
