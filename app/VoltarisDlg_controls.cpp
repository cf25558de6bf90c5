// The main window's controls: one table in template order (which is also the tab order), placed at
// their rectangles in dialog units.

#include "app/BatteryView.h"
#include "common/ui/DialogUnits.h"
#include "app/VoltarisDlg.h"
#include "graph/ui/ReadoutLabel.h"
#include "log/ui/LogListView.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>

namespace {

// Chooses which widget BuildControls creates for a table row and how it is aligned or set up.
enum class Kind {
    Group,
    Button,
    Edit,
    ReadOnlyEdit,
    Label,
    CenteredLabel,
    Readout, // a cursor readout under the graph
    Graph,
    Battery,
    ScrollBar,
    Trackbar,
    List,
    Picture
};

// One row of the control table. Its rectangle is in dialog units that DluToPixels turns into
// pixels, and an id of -1 marks a control that is made but not kept in m_controls.
struct ControlSpec {
    // Also becomes the widget's object name as a decimal string, so "1054" names the graph.
    int id;
    Kind kind;
    const char* text; // UTF-8
    int x, y, w, h;
    const char* accessibleName; // for controls whose label stands beside them; null: the text
};

// clang-format off
const ControlSpec kControls[] = {
    {1012, Kind::Group,         "Setting",                 7,  98,  61,  68, nullptr},
    {1009, Kind::Button,        "Communicate",            12, 118,  51,  32, nullptr},
    {1034, Kind::Button,        "Read\nword",             14, 218,  38,  21, "Read word"},
    {1036, Kind::Edit,          "",                       59, 223,  43,  14, "Read command (Hex 00-FF)"},
    {1038, Kind::Edit,          "",                      108, 223,  49,  14, "Read data (Hex 0000-FFFF)"},
    {1035, Kind::Button,        "Write\nword",            14, 242,  38,  21, "Write word"},
    {1037, Kind::Edit,          "",                       59, 246,  43,  14, "Write command (Hex 00-FF)"},
    {1039, Kind::Edit,          "",                      108, 246,  49,  14, "Write data (Hex 0000-FFFF)"},
    {1040, Kind::Button,        "Open file",              14, 292,  50,  31, nullptr},
    {1041, Kind::Button,        "Flash write",            14, 336,  50,  31, nullptr},
    {  -1, Kind::Label,         "File type",              72, 283,  33,  10, nullptr},
    {1043, Kind::ReadOnlyEdit,  "",                       72, 296,  85,  14, "File type"},
    {  -1, Kind::Label,         "ID (32Bit HEX)",         72, 316,  60,  10, nullptr},
    {1044, Kind::ReadOnlyEdit,  "",                       72, 329,  46,  14, "ID (32Bit HEX)"},
    {1062, Kind::Button,        "Change",                123, 328,  34,  16, nullptr},
    {  -1, Kind::Label,         "Process result",         72, 345,  43,  10, nullptr},
    {1042, Kind::ReadOnlyEdit,  "",                       72, 358,  85,  14, "Process result"},
    {1013, Kind::Group,         "Data measured",         170,   7, 375, 369, nullptr},
    {1054, Kind::Graph,         "",                      175,  18, 365, 148, "Graph"},
    {1055, Kind::ScrollBar,     "",                      174, 167, 365,  10, "Graph scroll"},
    {1046, Kind::Button,        "Graph Setting...",      178, 183,  60,  18, nullptr},
    {  -1, Kind::CenteredLabel, "Zoom",                  239, 184,  26,  12, nullptr},
    {1047, Kind::Trackbar,      "",                      264, 179,  62,  15, "Zoom"},
    {  -1, Kind::CenteredLabel, "+",                     265, 195,  10,  10, nullptr},
    {  -1, Kind::CenteredLabel, "-",                     315, 195,  10,  10, nullptr},
    {1053, Kind::Button,        "\xE2\x86\x93",          331, 182,  18,  20, "Show cursor row"},
    {1048, Kind::Readout,       "",                      351, 182,  51,  20, nullptr},
    {1049, Kind::Readout,       "",                      404, 182,  67,  20, nullptr},
    {1052, Kind::Readout,       "",                      473, 182,  67,  20, nullptr},
    {1008, Kind::List,          "",                      175, 207, 365, 144, "Log list"},
    {1000, Kind::Button,        "Start measure",         174, 356,  65,  16, nullptr},
    {1001, Kind::Button,        "Stop measure",          253, 356,  65,  16, nullptr},
    {1006, Kind::Button,        "Clear log",             428, 356,  47,  16, nullptr},
    {1007, Kind::Button,        "Store log...",          489, 356,  51,  16, nullptr},
    {  -1, Kind::Group,         "Sub communication",       7, 188, 158,  84, nullptr},
    {  -1, Kind::CenteredLabel, "Command\n(Hex 00-FF)",   57, 200,  48,  19, nullptr},
    {  -1, Kind::CenteredLabel, "Data\n(Hex 0000-FFFF)", 103, 200,  61,  22, nullptr},
    {1016, Kind::Group,         "Current value",          72,   7,  93, 179, nullptr},
    {1011, Kind::Battery,       "",                       76,  19,  85,  52, "Battery level picture"},
    {1020, Kind::CenteredLabel, "RSOC",                   76,  74,  84,  13, nullptr},
    {1004, Kind::Edit,          "",                       98,  90,  36,  16, "RSOC"},
    {1023, Kind::Label,         "\xEF\xBC\x85",          140,  90,  18,  16, nullptr},
    {1021, Kind::CenteredLabel, "Cell temperature",       76, 111,  84,  13, nullptr},
    {1005, Kind::Edit,          "",                       98, 127,  36,  16, "Cell temperature"},
    {1024, Kind::Label,         "\xE2\x84\x83",          140, 125,  18,  18, nullptr},
    {  -1, Kind::Group,         "Flash Write",             7, 273, 158, 103, nullptr},
    {1045, Kind::Picture,       "",                        7,   7,  61,  70, "Voltaris logo"},
    {1010, Kind::Edit,          "",                       98, 164,  36,  16, "Ambient Temp."},
    {1022, Kind::CenteredLabel, "Ambient Temp.",          76, 148,  84,  13, nullptr},
    {1025, Kind::Label,         "\xE2\x84\x83",          140, 165,  18,  18, nullptr},
};
// clang-format on

} // namespace

void CVoltarisDlg::BuildControls() {
    // The base units come from the window's font, so every rectangle scales with that font.
    const DialogBaseUnits units = ComputeDialogBaseUnits(font());
    // Group boxes are gathered here and lowered only after every control exists, because lowering
    // needs the later siblings in place.
    std::vector<QWidget*> groups;
    for (const ControlSpec& c : kControls) {
        const QString text = QString::fromUtf8(c.text);
        QWidget* w = nullptr;
        switch (c.kind) {
        case Kind::Group: {
            auto* g = new QGroupBox(text, m_pClient);
            groups.push_back(g);
            w = g;
            break;
        }
        case Kind::Button:
            w = new QPushButton(text, m_pClient);
            // With auto default off, a button that takes focus does not become the default button
            // that Enter presses.
            static_cast<QPushButton*>(w)->setAutoDefault(false);
            break;
        case Kind::Edit:
        case Kind::ReadOnlyEdit: {
            auto* e = new QLineEdit(m_pClient);
            // Editable fields centre their text; read-only fields keep it left-aligned.
            e->setAlignment(c.kind == Kind::Edit ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
            e->setReadOnly(c.kind == Kind::ReadOnlyEdit);
            w = e;
            break;
        }
        case Kind::Label:
        case Kind::CenteredLabel: {
            auto* l = new QLabel(text, m_pClient);
            l->setAlignment(c.kind == Kind::CenteredLabel ? Qt::AlignHCenter | Qt::AlignTop
                                                          : Qt::AlignLeft | Qt::AlignTop);
            w = l;
            break;
        }
        case Kind::Readout:
            w = new CReadoutLabel(m_pClient);
            break;
        case Kind::Graph:
            // The graph widget comes from CreateGraphControl and is placed like any other row.
            w = CreateGraphControl(m_pClient);
            break;
        case Kind::Battery:
            // The battery view is kept in m_pBatteryView as well as in m_controls.
            m_pBatteryView = new CBatteryView(m_pClient);
            w = m_pBatteryView;
            break;
        case Kind::ScrollBar:
            w = new QScrollBar(Qt::Horizontal, m_pClient);
            break;
        case Kind::Trackbar: {
            auto* s = new QSlider(Qt::Horizontal, m_pClient);
            s->setTickPosition(QSlider::TicksBelow);
            // Ticks, tick interval and page step of 1 make each zoom level one notch, and a click
            // in the groove moves a single step.
            s->setTickInterval(1);
            s->setPageStep(1);
            w = s;
            break;
        }
        case Kind::List: {
            auto* v = new CLogListView(m_pClient);
            // The log list selects whole single rows, cannot be edited, and hides its row header.
            v->setSelectionBehavior(QAbstractItemView::SelectRows);
            v->setSelectionMode(QAbstractItemView::SingleSelection);
            v->setEditTriggers(QAbstractItemView::NoEditTriggers);
            v->setShowGrid(true);
            v->setWordWrap(false);
            v->setCornerButtonEnabled(false);
            v->verticalHeader()->hide();
            v->horizontalHeader()->setHighlightSections(false);
            v->horizontalHeader()->setSectionsMovable(false);
            w = v;
            break;
        }
        case Kind::Picture: {
            auto* l = new QLabel(m_pClient);
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            w = l;
            break;
        }
        }
        // Every -1 row gets the same name "-1"; only rows with a real id can be found by name.
        w->setObjectName(QString::number(c.id));
        QRect rect = DluToPixels(units, c.x, c.y, c.w, c.h);
        // Only left-aligned labels widen; centred labels and empty texts keep their designed
        // width.
        if (c.kind == Kind::Label && !text.isEmpty()) {
            // A label never cuts its text: where the font runs wider than the design allowed, the
            // label grows to the right (no control stands right of a left-aligned label).
            rect.setWidth(std::max(rect.width(), w->sizeHint().width()));
        }
        w->setGeometry(rect);
        // The accessible name falls back to the visible text, and newlines become spaces, so
        // "Read\nword" is read as "Read word". An empty name is left unset.
        const QString name = c.accessibleName ? QString::fromUtf8(c.accessibleName) : text;
        if (!name.isEmpty()) {
            w->setAccessibleName(QString(name).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        }
        // Rows with id -1 are not stored, so Control never finds them.
        if (c.id != -1) {
            m_controls[c.id] = w;
        }
    }
    // Group boxes are frames drawn behind the controls they surround; keep them from covering
    // (and taking the clicks of) controls that come after them in the template.
    for (QWidget* g : groups) {
        // lower moves each group behind all its siblings, so the controls drawn inside it receive
        // the clicks.
        g->lower();
    }
}

// An unknown id does nothing. Disabling a control that holds the focus, or contains the focused
// widget, parks the focus on m_pClient and remembers the control in m_pParkedFocus.
void CVoltarisDlg::SetControlEnabled(int id, bool enable) {
    QWidget* control = Control(id);
    if (!control) {
        return;
    }
    if (enable) {
        control->setEnabled(true);
        // The focus goes back only if it is still parked on m_pClient; if the user moved it
        // elsewhere meanwhile, it stays there.
        if (m_pParkedFocus == control && focusWidget() == m_pClient) {
            control->setFocus(Qt::OtherFocusReason);
        }
        // The parked control is forgotten once it is enabled, whether or not the focus was given
        // back.
        if (m_pParkedFocus == control) {
            m_pParkedFocus = nullptr;
        }
        return;
    }
    QWidget* focus = focusWidget();
    // The isEnabled check keeps a control that is already disabled from parking the focus a second
    // time.
    if (focus && (focus == control || control->isAncestorOf(focus)) && control->isEnabled()) {
        m_pClient->setFocus(Qt::OtherFocusReason);
        m_pParkedFocus = control;
    }
    control->setEnabled(false);
}
