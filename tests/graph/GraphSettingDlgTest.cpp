/*
 * Drives the non-modal graph settings dialog through its widgets, which it finds by object names
 * that are their decimal ids, and checks what Apply, OK, Cancel and Escape store in the dialog's
 * CGraphInfo and whether graphSettingApply is sent. Each Dialog owns fresh scripted prompts, info
 * and a signal spy, so message and signal counts start at zero for every case. Range rows are read
 * in order and stored one by one until the first row whose Min is not below its Max. That row gets
 * the error message and the focus, and nothing is applied.
 */
#include "graph/ui/GraphSettingDlg.h"
#include "graph/ui/GraphView.h"

#include "tests/graph/GraphTestData.h"
#include "tests/support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Shown with an error icon and the caption "Voltaris" when a row's Min is not strictly below its
// Max.
constexpr const char* kRangeMessage = "Please set [Min value] < [Max value]";

// The spy counts graphSettingApply emissions, which tells an accepted press (one more) from a
// refused one (none).
struct Dialog {
    CScriptedPrompts prompts;
    CGraphInfo info;
    std::unique_ptr<CGraphSettingDlg> dlg;
    std::unique_ptr<QSignalSpy> applied;

    Dialog() {
        dlg = std::make_unique<CGraphSettingDlg>(info, prompts);
        applied = std::make_unique<QSignalSpy>(dlg.get(), &CGraphSettingDlg::graphSettingApply);
        dlg->ShowAndActivate();
    }
    // Looks a control up by its object name, the decimal id; a missing control, or one of another
    // type, records a failure naming the id and returns null.
    template <typename T = QWidget> T* Control(int id) const {
        T* control = dlg->findChild<T*>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    QLineEdit* Edit(int id) const { return Control<QLineEdit>(id); }
    void Set(int id, const char* text) const { Edit(id)->setText(QString::fromUtf8(text)); }
    void Press(int id) const { Control<QPushButton>(id)->click(); }
    bool Checked(int id) const { return Control<QRadioButton>(id)->isChecked(); }
};

TEST(GraphSettingDlg, ControlsAndTheirStartValues) {
    Dialog d;
    EXPECT_EQ(d.dlg->windowTitle(), QStringLiteral("Graph Setting"));
    EXPECT_FALSE(d.dlg->isModal());
    // Graph 1's radio buttons are ids 1100 to 1109, and only the first is checked at the start.
    for (int id = 1100; id <= 1109; ++id) {
        EXPECT_EQ(d.Checked(id), id == 1100) << id;
    }
    for (int id = 1120; id <= 1128; ++id) {
        EXPECT_EQ(d.Checked(id), id == 1120) << id; // graph 2 starts on Temp
    }
    // Row r's Min edit is 1129 + r and its Max edit is 1138 + r; rows 1 and 4 are shown with one
    // decimal, the others as integers.
    const char* mins[] = {"0", "-20.0", "0", "0", "-20.0", "-32768", "2500", "2500", "-32768"};
    const char* maxs[] = {"100", "70.0", "5000", "1000", "70.0", "32767", "5000", "5000", "32767"};
    for (int row = 0; row < 9; ++row) {
        EXPECT_EQ(d.Edit(1129 + row)->text(), QString::fromUtf8(mins[row])) << row;
        EXPECT_EQ(d.Edit(1138 + row)->text(), QString::fromUtf8(maxs[row])) << row;
    }
    EXPECT_EQ(d.Control<QPushButton>(1067)->text(), QStringLiteral("OK"));
    EXPECT_EQ(d.Control<QPushButton>(1068)->text(), QStringLiteral("Apply"));
    EXPECT_EQ(d.Control<QPushButton>(2)->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(d.Control(1128)->accessibleName(), QStringLiteral("None"));
    EXPECT_EQ(d.Control(1130)->accessibleName(), QStringLiteral("Temp Min"));
    EXPECT_EQ(d.Control(1067)->accessibleName(), QStringLiteral("OK"));
    QStringList units;
    for (const QLabel* l : d.dlg->findChildren<QLabel*>()) {
        units << l->text();
    }
    // Counted over every QLabel in the dialog, so the unit labels of all rows are included.
    EXPECT_EQ(units.count(QStringLiteral("x10%")), 2);
    EXPECT_EQ(units.count(QStringLiteral("℃")), 4);
}

TEST(GraphSettingDlg, BadRowIsRefusedAfterTheRowsBeforeItWereStored) {
    // Apply (1068) and OK (1067) get the same checks: a refused OK leaves the dialog open just as
    // Apply does.
    for (const int button : {1068, 1067}) {
        Dialog d;
        d.Set(1129, "10");
        d.Set(1138, "90");
        d.Set(1130, "70"); // Temp: Min above Max
        d.Set(1139, "-20");
        d.Set(1131, "1000"); // Volt: after the bad row, not read
        d.Set(1140, "2000");
        d.Press(button);

        ASSERT_EQ(d.prompts.Messages().size(), 1u);
        EXPECT_EQ(d.prompts.Messages()[0].text, QString::fromUtf8(kRangeMessage));
        EXPECT_EQ(d.prompts.Messages()[0].caption, QStringLiteral("Voltaris"));
        EXPECT_EQ(d.prompts.Messages()[0].icon, PromptIcon::Error);
        EXPECT_EQ(d.dlg->focusWidget(), d.Edit(1130));
        EXPECT_TRUE(d.dlg->isVisible());
        EXPECT_EQ(d.applied->count(), 0);
        // Row 0 is stored as typed, row 1 keeps its old range because it was refused, and row 2
        // keeps its old range because reading stopped before it.
        EXPECT_EQ(d.dlg->Info().m_range[0], (GraphRange{10, 90}));
        EXPECT_EQ(d.dlg->Info().m_range[1], (GraphRange{-20, 70}));
        EXPECT_EQ(d.dlg->Info().m_range[2], (GraphRange{0, 5000}));

        // Cancel discards the unapplied texts but keeps what the failed attempt stored.
        d.Press(2);
        EXPECT_FALSE(d.dlg->isVisible());
        // Row 0 shows its stored 10, row 2's unread 1000 reverts to the stored 0, and the refused
        // Temp Min reverts to the stored -20.0.
        EXPECT_EQ(d.Edit(1129)->text(), QStringLiteral("10"));
        EXPECT_EQ(d.Edit(1131)->text(), QStringLiteral("0"));
        EXPECT_EQ(d.Edit(1130)->text(), QStringLiteral("-20.0"));
        EXPECT_EQ(d.applied->count(), 0);
    }
}

TEST(GraphSettingDlg, EqualAndUnreadableRanges) {
    const struct {
        const char *min, *max;
        bool accepted;
        GraphRange stored;
    } cases[] = {
        {"5", "5", false, {0, 100}},
        {"abc", "5", true, {0, 5}},           // not a number reads 0
        {"1,5", "2.5e1", true, {1, 25}},      // C runtime reading: stops at the comma
        {" -3.5 ", "0x10", true, {-3.5, 16}}, // strtod reads hexadecimal too
        {"", "", false, {0, 100}},
    };
    // A new dialog for each case keeps the counts per case, and a refused case leaves the start
    // range {0, 100}: "5" against "5" fails the strict Min below Max rule, and two empty texts
    // both read 0 and fail it the same way.
    for (const auto& c : cases) {
        Dialog d;
        d.Set(1129, c.min);
        d.Set(1138, c.max);
        d.Press(1068);
        EXPECT_EQ(d.applied->count(), c.accepted ? 1 : 0) << c.min << " " << c.max;
        EXPECT_EQ(d.prompts.Messages().size(), c.accepted ? 0u : 1u) << c.min << " " << c.max;
        EXPECT_EQ(d.dlg->Info().m_range[0], c.stored) << c.min << " " << c.max;
    }
}

TEST(GraphSettingDlg, ApplyAndOkStoreTheSelection) {
    Dialog d;
    d.Control<QRadioButton>(1104)->click(); // graph 1: Temp2
    d.Control<QRadioButton>(1128)->click(); // graph 2: None
    d.Set(1133, "-5");                      // Temp2 Min
    d.Press(1068);
    EXPECT_EQ(d.applied->count(), 1);
    // Graph 1 stores the radio id less 1100, so 1104 gives 4; graph 2's None is stored as 9.
    EXPECT_EQ(d.dlg->Info().m_nItem, (std::array<int32_t, 2>{4, 9}));
    EXPECT_EQ(d.dlg->Info().m_range[4], (GraphRange{-5, 70}));
    // Apply leaves the dialog open and writes the stored ranges back into the edits in their
    // display format.
    EXPECT_EQ(d.Edit(1133)->text(), QStringLiteral("-5.0")); // filled again
    EXPECT_TRUE(d.dlg->isVisible());

    d.Control<QRadioButton>(1109)->click(); // graph 2: RSOC
    d.Press(1067);
    EXPECT_EQ(d.applied->count(), 2);
    EXPECT_EQ(d.dlg->Info().m_nItem[1], 0);
    EXPECT_FALSE(d.dlg->isVisible());

    // Unapplied changes are undone by Cancel, also for the radio buttons.
    d.dlg->ShowAndActivate();
    d.Control<QRadioButton>(1102)->click();
    d.Set(1129, "42");
    // Escape works like Cancel: the radio buttons and the edits return to what the last OK stored,
    // and no signal is sent.
    QTest::keyClick(d.dlg.get(), Qt::Key_Escape);
    EXPECT_TRUE(d.Checked(1104));
    EXPECT_TRUE(d.Checked(1109));
    EXPECT_EQ(d.Edit(1129)->text(), QStringLiteral("0"));
    EXPECT_EQ(d.applied->count(), 2);
}

TEST(GraphSettingDlg, TheMainWindowTakesTheSettingsBeforeTheButtonReturns) {
    CIniSetting settings;
    CGraphInfo windowInfo;
    windowInfo.SetItemNames(settings);
    CLogRecords log;
    FillGraphTestLog(log, 20);
    CGraphView view(windowInfo, log, false);
    view.resize(548, 222);
    view.OnLogLoaded(20);
    view.UpdateCursorReadout(5);

    CScriptedPrompts prompts;
    CGraphSettingDlg dlg(windowInfo, prompts);
    // Both objects live in the test's thread, so the connection is direct and the view copies the
    // info and applies it inside click(); the checks right after it need no event loop.
    QObject::connect(&dlg, &CGraphSettingDlg::graphSettingApply, &view, [&] {
        windowInfo.Assign(dlg.Info());
        view.ApplySettings();
    });
    dlg.findChild<QRadioButton*>(QStringLiteral("1102"))->click(); // graph 1: Volt
    dlg.findChild<QLineEdit*>(QStringLiteral("1140"))->setText(QStringLiteral("4500"));
    dlg.findChild<QPushButton*>(QStringLiteral("1068"))->click();

    // 1102 selects item 2 (Volt) for graph 1, and edit 1140 is row 2's Max, which gives {0, 4500}.
    EXPECT_EQ(view.Controller().Navigation().m_nGraphItem[0], 2);
    EXPECT_EQ(view.Controller().Navigation().m_graphRange[0], (GraphRange{0, 4500}));
    // 4186 is GraphTestRecord's 4200 - 14 % 1200; the cursor keeps index 5 across ApplySettings.
    EXPECT_EQ(view.Controller().Readout().value1, QStringLiteral("Volt\n4186 mV")); // record 14
    EXPECT_EQ(view.Controller().Navigation().m_nCursor, 5);
}

} // namespace
