/*
 * Tests the non-modal extended-mode graph setting dialog by driving its child widgets, which are
 * found by numeric object names. A Dialog fixture sets the modes of three log items, fills a
 * CGraphInfo's names from them, opens the dialog on that info and counts graphSettingApply
 * signals. Each test picks list entries, types range text, presses Apply (1068) or OK (3) or
 * Escape, then checks the shown text, units, enabled states and the dialog's Info(). The Dialog
 * fixture must be fully set up before the dialog is created, because the dialog reads names and
 * ranges when it is built.
 */
#include "graph/ui/DebugGraphSettingDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Extended items used below: 7 is log item 5 ("AmbientTemp", Temp mode), 8 is log item 6 in Hex16
// mode, 9 is log item 7 in Dec mode.
struct Dialog {
    CIniSetting settings;
    CGraphInfo info;
    std::unique_ptr<CDebugGraphSettingDlg> dlg;
    std::unique_ptr<QSignalSpy> applied;

    // The modes are set and names copied before the dialog exists, so its lists and units are
    // built from them. Item 8 gets 0 to 65535 because its default extended range is -32768 to
    // 32767. The spy is made after the dialog, so it counts only emissions caused by the tests.
    Dialog() {
        settings.LogItem[4].ItemMode = kModeTemp;
        settings.LogItem[5].ItemMode = kModeHex16;
        settings.LogItem[5].ItemName = QStringLiteral("Status");
        settings.LogItem[6].ItemMode = kModeDec;
        info.SetItemNames(settings);
        info.m_extRange[8] = {0, 65535};
        dlg = std::make_unique<CDebugGraphSettingDlg>(info, settings);
        applied = std::make_unique<QSignalSpy>(dlg.get(), &CDebugGraphSettingDlg::graphSettingApply);
        dlg->ShowAndActivate();
    }
    // Controls are looked up by an object name equal to the decimal id; a missing control records
    // a failure that names the id.
    template <typename T = QWidget> T* Control(int id) const {
        T* control = dlg->findChild<T*>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    QString Text(int id) const { return Control<QLineEdit>(id)->text(); }
    QString Unit(int id) const { return Control<QLabel>(id)->text(); }
    void Set(int id, const char* text) const { Control<QLineEdit>(id)->setText(QString::fromUtf8(text)); }
    void Press(int id) const { Control<QPushButton>(id)->click(); }
    // The user picks an entry of a drop-down list.
    void Choose(int listId, int index) const {
        // setCurrentIndex does not emit QComboBox::activated, so the signal is emitted by hand to
        // reach the dialog's user-choice handler.
        QComboBox* list = Control<QComboBox>(listId);
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
};

TEST(DebugGraphSettingDlg, ListsAndStartValues) {
    Dialog d;
    EXPECT_EQ(d.dlg->windowTitle(), QStringLiteral("Graph Setting (for Extended Mode)"));
    EXPECT_FALSE(d.dlg->isModal());
    QComboBox* list1 = d.Control<QComboBox>(1191);
    QComboBox* list2 = d.Control<QComboBox>(1192);
    // Graph 2's list has one more entry than graph 1's, "None" at index 32; entry i + 3 is the
    // name of LogItem[i], so entry 8 is LogItem[5] and entry 31 is LogItem[28].
    ASSERT_EQ(list1->count(), 32);
    ASSERT_EQ(list2->count(), 33);
    EXPECT_EQ(list1->itemText(0), QStringLiteral("RSOC"));
    EXPECT_EQ(list1->itemText(2), QStringLiteral("Volt"));
    EXPECT_EQ(list1->itemText(8), QStringLiteral("Status"));
    EXPECT_EQ(list2->itemText(31), d.settings.LogItem[28].ItemName);
    EXPECT_EQ(list2->itemText(32), QStringLiteral("None"));
    // The start selections follow the default m_nExtItem {0, 1}: RSOC shows its range as whole
    // numbers, Temp with one decimal.
    EXPECT_EQ(list1->currentIndex(), 0);
    EXPECT_EQ(list2->currentIndex(), 1);
    EXPECT_EQ(d.Text(1129), QStringLiteral("100"));
    EXPECT_EQ(d.Text(1130), QStringLiteral("0"));
    EXPECT_EQ(d.Text(1131), QStringLiteral("70.0"));
    EXPECT_EQ(d.Text(1132), QStringLiteral("-20.0"));
    EXPECT_EQ(d.Unit(1193), QStringLiteral("％"));
    EXPECT_EQ(d.Unit(1194), QStringLiteral("％"));
    EXPECT_EQ(d.Unit(1195), QStringLiteral("℃"));
    EXPECT_EQ(d.Unit(1198), QStringLiteral("℃"));
    EXPECT_EQ(d.Control(3)->accessibleName(), QStringLiteral("OK"));
    EXPECT_EQ(d.Control(1130)->accessibleName(), QStringLiteral("Graph 1 Ramge Min"));
    // Names typed later in the log item setting do not reach the lists.
    d.settings.LogItem[5].ItemName = QStringLiteral("Renamed");
    EXPECT_EQ(list1->itemText(8), QStringLiteral("Status"));
}

TEST(DebugGraphSettingDlg, RangesInTheUnitsOfEachItemMode) {
    // Example: item 7 stores 2532 to 3432, shown as -20.0 to 70.0 ℃, so 10 stored units per
    // degree; typed 50 and -10 store 3232 and 2632. Hex text may be either case, with or without
    // 0x, with blanks around it, and is shown as 16 bits, so 70000 shows as 0x1170 and -1 as
    // 0xFFFF. Dec and item 1 keep fractions as typed.
    const struct {
        int item;
        GraphRange range;
        const char *shownMax, *shownMin, *unit;
        const char *typedMax, *typedMin;
        GraphRange stored;
    } cases[] = {
        {7, {2532, 3432}, "70.0", "-20.0", "℃", "50", "-10", {2632, 3232}},
        {8, {0, 65535}, "0xFFFF", "0x0000", "(Hex)", "ffff", " 10 ", {16, 65535}},
        {8, {0, 65535}, "0xFFFF", "0x0000", "(Hex)", "0X8000", "  0x20", {32, 32768}},
        {8, {-1, 70000}, "0x1170", "0xFFFF", "(Hex)", "zz", "", {-1, 70000}}, // 0 < 0: kept
        {9, {-32768, 32767}, "32767", "-32768", "(Dec)", "9.7", "-3", {-3, 9.7}},
        {1, {-20, 70}, "70.0", "-20.0", "℃", "45.5", "-5", {-5, 45.5}},
        {2, {0, 5000}, "5000", "0", "mV", "4200", "3000", {3000, 4200}},
    };
    for (const auto& c : cases) {
        Dialog d;
        // The range must be in info before the dialog is rebuilt, and the spy must follow the new
        // dialog.
        d.info.m_extRange[c.item] = c.range;
        d.dlg = std::make_unique<CDebugGraphSettingDlg>(d.info, d.settings);
        d.applied = std::make_unique<QSignalSpy>(d.dlg.get(), &CDebugGraphSettingDlg::graphSettingApply);
        // Without this, item 1 would also be graph 2's default item, and graph 2's fields would
        // overwrite graph 1's typed range.
        d.Choose(1192, 32); // graph 2 on another item than graph 1
        d.Choose(1191, c.item);
        EXPECT_EQ(d.Text(1129), QString::fromUtf8(c.shownMax)) << c.item;
        EXPECT_EQ(d.Text(1130), QString::fromUtf8(c.shownMin)) << c.item;
        EXPECT_EQ(d.Unit(1193), QString::fromUtf8(c.unit)) << c.item;
        EXPECT_EQ(d.Unit(1194), QString::fromUtf8(c.unit)) << c.item;
        d.Set(1129, c.typedMax);
        d.Set(1130, c.typedMin);
        d.Press(1068);
        EXPECT_EQ(d.applied->count(), 1);
        EXPECT_EQ(d.dlg->Info().m_nExtItem[0], c.item);
        EXPECT_EQ(d.dlg->Info().m_extRange[c.item], c.stored) << c.item << " " << c.typedMax;
    }
}

TEST(DebugGraphSettingDlg, InvalidRangeIsIgnoredButTheSelectionApplies) {
    Dialog d;
    // Min equal to max is rejected: the stored range stays, but the chosen item is still stored
    // and the signal still fires.
    d.Choose(1191, 9);
    d.Set(1129, "5");
    d.Set(1130, "5");
    d.Press(1068);
    EXPECT_EQ(d.applied->count(), 1);
    EXPECT_EQ(d.dlg->Info().m_nExtItem[0], 9);
    EXPECT_EQ(d.dlg->Info().m_extRange[9], (GraphRange{-32768, 32767}));
    EXPECT_EQ(d.Text(1129), QStringLiteral("32767")); // shown again after Apply
    EXPECT_TRUE(d.dlg->isVisible());
}

TEST(DebugGraphSettingDlg, GraphTwoNoneDisablesItsRange) {
    Dialog d;
    QLineEdit* max2 = d.Control<QLineEdit>(1131);
    QLineEdit* min2 = d.Control<QLineEdit>(1132);
    EXPECT_TRUE(max2->isEnabled());
    // "None" disables both range fields; they show its 0 to 0 range with the "(Dec)" unit.
    d.Choose(1192, 32);
    EXPECT_FALSE(max2->isEnabled());
    EXPECT_FALSE(min2->isEnabled());
    EXPECT_EQ(d.Unit(1195), QStringLiteral("(Dec)"));
    EXPECT_EQ(max2->text(), QStringLiteral("0"));
    d.Press(3);
    EXPECT_EQ(d.applied->count(), 1);
    EXPECT_EQ(d.dlg->Info().m_nExtItem[1], 32);
    EXPECT_FALSE(d.dlg->isVisible());
    d.dlg->ShowAndActivate();
    d.Choose(1192, 2);
    EXPECT_TRUE(max2->isEnabled());
    EXPECT_EQ(d.Unit(1198), QStringLiteral("mV"));
}

TEST(DebugGraphSettingDlg, SameItemOnBothGraphsKeepsGraphTwosRange) {
    Dialog d;
    d.Choose(1191, 2);
    d.Choose(1192, 2);
    // Both graphs edit the same range entry; graph 2's fields are stored last, so 3500 to 4500
    // wins.
    d.Set(1129, "4000");
    d.Set(1130, "1000");
    d.Set(1131, "4500");
    d.Set(1132, "3500");
    d.Press(3);
    EXPECT_EQ(d.dlg->Info().m_extRange[2], (GraphRange{3500, 4500}));
    EXPECT_EQ(d.dlg->Info().m_nExtItem, (std::array<int32_t, 2>{2, 2}));
}

TEST(DebugGraphSettingDlg, CancelRestoresTheListsOnly) {
    Dialog d;
    d.Choose(1191, 7);
    d.Set(1129, "55");
    // Escape closes without applying: the lists return to the stored selection, while typed range
    // text stays until a selection change refreshes it.
    QTest::keyClick(d.dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(d.dlg->isVisible());
    EXPECT_EQ(d.applied->count(), 0);
    EXPECT_EQ(d.Control<QComboBox>(1191)->currentIndex(), 0);
    EXPECT_EQ(d.Text(1129), QStringLiteral("55")); // until a selection changes
    EXPECT_EQ(d.dlg->Info().m_nExtItem[0], 0);
    EXPECT_EQ(d.dlg->Info().m_extRange[7], (GraphRange{2532, 3432}));
}

} // namespace
