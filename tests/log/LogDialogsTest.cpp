// The log's dialogs driven through their controls, as a user would: the progress dialog, the log
// item setting and the CSV column choice.

#include "log/ui/LogItemDlg.h"
#include "log/ui/ProgressDlg.h"
#include "log/ui/SaveCsvFileDlg.h"

#include "tests/support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

// Controls are looked up by object name, which each dialog sets to the control id in decimal; a
// failed lookup is reported with that id.
template <typename T> T* Find(const QWidget& dialog, int id) {
    T* control = dialog.findChild<T*>(QString::number(id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

QString LabelText(const QWidget& dialog, int id) {
    return Find<QLabel>(dialog, id)->text();
}

// ---- Progress dialog

TEST(ProgressDlg, ShowsItsTextsOnRefreshAndAbortStaysSet) {
    QWidget owner;
    CProgressDlg dlg(&owner);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(LabelText(dlg, CProgressDlg::kIdTitle), QStringLiteral("Load LogFile"));
    auto* bar = Find<QProgressBar>(dlg, CProgressDlg::kIdProgress);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);

    // The texts reach their controls only when refreshed.
    dlg.m_strPercent = QStringLiteral("40 %");
    dlg.m_strMessage = QStringLiteral("/tmp/a.txt");
    // The member strings reach the labels only through Refresh, so right after assignment the
    // percent label is still empty.
    EXPECT_EQ(LabelText(dlg, CProgressDlg::kIdPercent), QString());
    dlg.SetPos(40);
    dlg.Refresh();
    EXPECT_EQ(LabelText(dlg, CProgressDlg::kIdPercent), QStringLiteral("40 %"));
    EXPECT_EQ(LabelText(dlg, CProgressDlg::kIdMessage), QStringLiteral("/tmp/a.txt"));
    EXPECT_EQ(bar->value(), 40);

    dlg.ShowCentred();
    ASSERT_TRUE(dlg.isVisible());
    auto* abort = Find<QPushButton>(dlg, CProgressDlg::kIdAbort);
    EXPECT_TRUE(abort->isVisible());
    EXPECT_EQ(dlg.m_bProgressAbort, 0);
    // Space on the focused button clicks it, which raises m_bProgressAbort to 1.
    QTest::keyClick(abort, Qt::Key_Space);
    EXPECT_EQ(dlg.m_bProgressAbort, 1);
    abort->click();
    EXPECT_EQ(dlg.m_bProgressAbort, 1) << "never reset";
    EXPECT_TRUE(dlg.isVisible()) << "Abort only raises the flag; the dialog's user ends it";
}

// Escape and the close box never hide the dialog; with Abort offered they leave m_bProgressAbort
// at 1 as the button does, and with the button hidden they leave it at 0.
TEST(ProgressDlg, EscapeAndCloseAbortOnlyWhileAbortIsOffered) {
    for (const bool offered : {true, false}) {
        QWidget owner;
        CProgressDlg dlg(&owner);
        dlg.ShowAbortButton(offered);
        dlg.ShowCentred();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_TRUE(dlg.isVisible()) << offered;
        dlg.close();
        EXPECT_TRUE(dlg.isVisible()) << offered;
        EXPECT_EQ(dlg.m_bProgressAbort, offered ? 1 : 0);
        EXPECT_EQ(Find<QPushButton>(dlg, CProgressDlg::kIdAbort)->isVisible(), offered);
    }
}

// A 400-character path does not fit: the label shows a shorter text that still ends in the file
// name, while the tooltip keeps the whole path.
TEST(ProgressDlg, LongMessageIsShortenedButKeptWhole) {
    QWidget owner;
    CProgressDlg dlg(&owner);
    dlg.m_strMessage = QStringLiteral("/data/") + QString(400, QLatin1Char('x')) + QStringLiteral("/log.txt");
    dlg.Refresh();
    auto* message = Find<QLabel>(dlg, CProgressDlg::kIdMessage);
    EXPECT_LT(message->text().size(), dlg.m_strMessage.size());
    EXPECT_TRUE(message->text().endsWith(QStringLiteral("log.txt")));
    EXPECT_EQ(message->toolTip(), dlg.m_strMessage);
}

// ---- Log item setting

CIniSetting ItemSettings() {
    // Item k gets the name Name(k+1) and mode k % 3, cycling through the combo's three entries 0
    // Dec, 1 Hex16 and 2 Temp; items 5 and 6 get modes 3 and -1, for which the combo has no entry.
    CIniSetting s;
    for (int k = 0; k < kLogItemCount; ++k) {
        s.LogItem[k].ItemName = QStringLiteral("Name%1").arg(k + 1);
        s.LogItem[k].ItemMode = k % 3;
    }
    s.LogItem[5].ItemMode = 3;  // Hex32 from the settings file
    s.LogItem[6].ItemMode = -1; // stored by an earlier Regist
    return s;
}

TEST(LogItemDlg, OpensWithTheTable) {
    CIniSetting settings = ItemSettings();
    CLogItemDlg dlg(&settings);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Log Item Setting"));
    for (int k = 0; k < kLogItemCount; ++k) {
        EXPECT_EQ(Find<QLineEdit>(dlg, CLogItemDlg::kIdNameFirst + k)->text(), settings.LogItem[k].ItemName);
        auto* combo = Find<QComboBox>(dlg, CLogItemDlg::kIdFormatFirst + k);
        ASSERT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->itemText(0), QStringLiteral("0: Dec"));
        EXPECT_EQ(combo->itemText(1), QStringLiteral("1: Hex16"));
        EXPECT_EQ(combo->itemText(2), QStringLiteral("2: Temp"));
        // Modes 3 and -1 match none of the three entries, so those combos open with index -1 and
        // an empty text; every other combo shows its mode.
        const int expected = (k == 5 || k == 6) ? -1 : k % 3;
        EXPECT_EQ(combo->currentIndex(), expected) << k;
    }
    EXPECT_EQ(Find<QComboBox>(dlg, CLogItemDlg::kIdFormatFirst + 5)->currentText(), QString());
    EXPECT_EQ(Find<QPushButton>(dlg, CLogItemDlg::kIdRegist)->text(), QStringLiteral("Regist"));
    EXPECT_EQ(Find<QPushButton>(dlg, CLogItemDlg::kIdCancel)->text(), QStringLiteral("Cancel"));
}

TEST(LogItemDlg, RegistStoresNamesAndModes) {
    CIniSetting settings = ItemSettings();
    CLogItemDlg dlg(&settings);
    dlg.show();
    // A name left empty is stored as "Reg" plus the one-based item number, here Reg29 for index
    // 28.
    Find<QLineEdit>(dlg, CLogItemDlg::kIdNameFirst + 28)->clear();
    QLineEdit* name3 = Find<QLineEdit>(dlg, CLogItemDlg::kIdNameFirst + 2);
    // selectAll makes the typed text replace Name3 instead of being added to it.
    name3->selectAll();
    QTest::keyClicks(name3, QStringLiteral("Current"));
    Find<QComboBox>(dlg, CLogItemDlg::kIdFormatFirst + 2)->setCurrentIndex(1);
    Find<QPushButton>(dlg, CLogItemDlg::kIdRegist)->click();

    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(settings.LogItem[28].ItemName, QStringLiteral("Reg29"));
    EXPECT_EQ(settings.LogItem[2].ItemName, QStringLiteral("Current"));
    EXPECT_EQ(settings.LogItem[2].ItemMode, 1);
    EXPECT_EQ(settings.LogItem[5].ItemMode, -1) << "Hex32 left without an entry";
    EXPECT_EQ(settings.LogItem[6].ItemMode, -1);
    EXPECT_EQ(settings.LogItem[0].ItemName, QStringLiteral("Name1"));
    // Item 4 keeps mode 4 % 3 = 1: rows left alone are written back as they opened.
    EXPECT_EQ(settings.LogItem[4].ItemMode, 1);
}

TEST(LogItemDlg, EveryOtherWayOutLeavesTheTable) {
    // Every way out other than Regist must close the dialog as Rejected and leave item 0's name
    // and mode as they were, though both were edited; this includes Enter in the name field,
    // keypad Enter in a combo, and Return on a focused Cancel.
    enum class Way { Cancel, Escape, CloseBox, Enter, KeypadEnterInCombo, EnterOnCancel };
    for (const Way way :
         {Way::Cancel, Way::Escape, Way::CloseBox, Way::Enter, Way::KeypadEnterInCombo, Way::EnterOnCancel}) {
        CIniSetting settings = ItemSettings();
        CLogItemDlg dlg(&settings);
        dlg.show();
        QLineEdit* name = Find<QLineEdit>(dlg, CLogItemDlg::kIdNameFirst);
        name->setFocus();
        name->setText(QStringLiteral("Changed"));
        Find<QComboBox>(dlg, CLogItemDlg::kIdFormatFirst)->setCurrentIndex(2);
        switch (way) {
        case Way::Cancel:
            Find<QPushButton>(dlg, CLogItemDlg::kIdCancel)->click();
            break;
        case Way::Escape:
            QTest::keyClick(name, Qt::Key_Escape);
            break;
        case Way::CloseBox:
            dlg.close();
            break;
        case Way::Enter:
            QTest::keyClick(name, Qt::Key_Return);
            break;
        case Way::KeypadEnterInCombo: {
            QComboBox* format = Find<QComboBox>(dlg, CLogItemDlg::kIdFormatFirst + 1);
            format->setFocus();
            QTest::keyClick(format, Qt::Key_Enter, Qt::KeypadModifier);
            break;
        }
        case Way::EnterOnCancel: {
            QPushButton* cancel = Find<QPushButton>(dlg, CLogItemDlg::kIdCancel);
            cancel->setFocus();
            QTest::keyClick(cancel, Qt::Key_Return);
            break;
        }
        }
        EXPECT_FALSE(dlg.isVisible()) << static_cast<int>(way);
        EXPECT_EQ(settings.LogItem[0].ItemName, QStringLiteral("Name1")) << static_cast<int>(way);
        EXPECT_EQ(settings.LogItem[0].ItemMode, 0) << static_cast<int>(way);
        EXPECT_EQ(dlg.result(), QDialog::Rejected) << static_cast<int>(way);
    }
}

// Unlike Enter in a field, Return on a focused Regist button presses it, so the edited name is
// stored.
TEST(LogItemDlg, EnterOnTheFocusedRegistButtonRegisters) {
    CIniSetting settings = ItemSettings();
    CLogItemDlg dlg(&settings);
    dlg.show();
    Find<QLineEdit>(dlg, CLogItemDlg::kIdNameFirst)->setText(QStringLiteral("Changed"));
    QPushButton* regist = Find<QPushButton>(dlg, CLogItemDlg::kIdRegist);
    regist->setFocus();
    QTest::keyClick(regist, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(settings.LogItem[0].ItemName, QStringLiteral("Changed"));
}

// On Regist every name is cut to 255 characters: the stored 300-character name that was never
// touched as well as the 260 typed ones.
TEST(LogItemDlg, NamesAreCutAt255Characters) {
    CIniSetting settings = ItemSettings();
    settings.LogItem[0].ItemName = QString(300, QLatin1Char('n'));
    CLogItemDlg dlg(&settings);
    dlg.show();
    QLineEdit* name2 = Find<QLineEdit>(dlg, CLogItemDlg::kIdNameFirst + 1);
    name2->clear();
    QTest::keyClicks(name2, QString(260, QLatin1Char('m')));
    Find<QPushButton>(dlg, CLogItemDlg::kIdRegist)->click();
    EXPECT_EQ(settings.LogItem[0].ItemName, QString(255, QLatin1Char('n')));
    EXPECT_EQ(settings.LogItem[1].ItemName, QString(255, QLatin1Char('m')));
}

// ---- CSV columns

struct CsvDialog {
    // owner keeps the column states between openings and is written only when a save goes through;
    // prompts records message boxes and file dialogs and answers them with what the test queued.
    CIniSetting settings = ItemSettings();
    CCsvColumnChecks owner;
    CScriptedPrompts prompts;
    std::unique_ptr<CSaveCsvFileDlg> dlg;

    CsvDialog() { Open(); }
    // Each call builds a fresh dialog from settings and owner, so reopening shows whatever owner
    // holds at that moment.
    void Open() {
        dlg = std::make_unique<CSaveCsvFileDlg>(settings, owner, prompts);
        dlg->show();
    }
    // Box ids run 1201 to 1205 for Date, Time, RSOC, Temp and Volt, 1206 + k for log item k, and
    // 1235 for All; check index i in owner is the id minus 1201.
    QCheckBox* Box(int id) const { return Find<QCheckBox>(*dlg, id); }
    void Click(int id) const { Box(id)->click(); }
    std::vector<int> Ticked() const {
        std::vector<int> ids;
        // The range includes All, so a fully ticked dialog yields 35 ids.
        for (int id = 1201; id <= 1235; ++id) {
            if (Box(id)->isChecked()) {
                ids.push_back(id);
            }
        }
        return ids;
    }
};

TEST(SaveCsvFileDlg, BoxesCarryTheColumnNames) {
    CsvDialog t;
    EXPECT_EQ(t.dlg->windowTitle(), QStringLiteral("Save CSV File"));
    const char* fixed[] = {"Date", "Time", "RSOC", "Temp", "Volt"};
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(t.Box(1201 + j)->text(), QString::fromLatin1(fixed[j]));
    }
    for (int k = 0; k < kLogItemCount; ++k) {
        EXPECT_EQ(t.Box(1206 + k)->text(), t.settings.LogItem[k].ItemName);
        EXPECT_EQ(t.Box(1206 + k)->accessibleName(), t.settings.LogItem[k].ItemName);
    }
    EXPECT_EQ(t.Box(1235)->text(), QStringLiteral("All"));
    EXPECT_EQ(t.Ticked().size(), 35u) << "all ticked at first";
}

TEST(SaveCsvFileDlg, AllRulesThroughTheBoxes) {
    CsvDialog t;
    t.Click(1208); // untick item 3: "All" goes too, the rest stays
    std::vector<int> expected;
    for (int id = 1201; id <= 1234; ++id) {
        if (id != 1208) {
            expected.push_back(id);
        }
    }
    EXPECT_EQ(t.Ticked(), expected);
    t.Click(1235); // "All" was unticked: everything ticked
    EXPECT_EQ(t.Ticked().size(), 35u);
    t.Click(1235); // "All" was ticked: everything unticked
    EXPECT_TRUE(t.Ticked().empty());
    for (int id = 1201; id <= 1234; ++id) {
        t.Click(id);
    }
    EXPECT_FALSE(t.Box(1235)->isChecked()) << "ticking every column by hand leaves All";
    QTest::keyClick(t.Box(1202), Qt::Key_Space);
    EXPECT_FALSE(t.Box(1202)->isChecked()) << "the keyboard follows the same rule";
}

TEST(SaveCsvFileDlg, SaveRefusedWithNothingTicked) {
    CsvDialog t;
    // All starts ticked, so this click unticks all 35 boxes before Save is pressed.
    t.Click(1235);
    Find<QPushButton>(*t.dlg, CSaveCsvFileDlg::kIdSave)->click();
    // With nothing ticked, Save shows exactly one error box, opens no file dialog and leaves the
    // dialog open.
    ASSERT_EQ(t.prompts.Messages().size(), 1u);
    EXPECT_EQ(t.prompts.Messages()[0].text, QStringLiteral("Please Select Save Item\n"));
    EXPECT_EQ(t.prompts.Messages()[0].caption, QStringLiteral("Voltaris"));
    EXPECT_EQ(t.prompts.Messages()[0].icon, PromptIcon::Error);
    EXPECT_TRUE(t.prompts.FileDialogs().empty());
    EXPECT_TRUE(t.dlg->isVisible());
}

TEST(SaveCsvFileDlg, EscapeAndTheCloseBoxCopyNothingEnterPressesTheFocusedButton) {
    for (const bool escape : {true, false}) {
        CsvDialog t;
        t.Click(1235); // everything unticked, in the dialog only
        if (escape) {
            QTest::keyClick(t.Box(1202), Qt::Key_Escape);
        } else {
            t.dlg->close();
        }
        EXPECT_FALSE(t.dlg->isVisible());
        EXPECT_EQ(t.dlg->result(), QDialog::Rejected);
        // Column 0 is still ticked in owner from its default, so leaving by Escape or the close
        // box copied nothing back.
        EXPECT_TRUE(t.owner.IsTicked(0)) << escape;
    }

    CsvDialog t;
    QTest::keyClick(t.Box(1202), Qt::Key_Return); // on a box: nothing
    EXPECT_TRUE(t.dlg->isVisible());
    EXPECT_TRUE(t.prompts.FileDialogs().empty());
    QPushButton* save = Find<QPushButton>(*t.dlg, CSaveCsvFileDlg::kIdSave);
    save->setFocus();
    // A null answer scripts the file dialog as cancelled; it is queued before Return so the dialog
    // that Save opens finds an answer.
    t.prompts.QueueFile(std::nullopt);
    QTest::keyClick(save, Qt::Key_Return);
    // Return on the focused Save button pressed it, so exactly one file dialog was asked for.
    EXPECT_EQ(t.prompts.FileDialogs().size(), 1u);
}

TEST(SaveCsvFileDlg, StatesGoBackOnlyWithAChosenFile) {
    CsvDialog t;
    // Unticking all and then clicking Time and item 3 leaves only boxes 1202 and 1208 ticked,
    // which are check indexes 1 and 7.
    t.Click(1235);
    t.Click(1202);
    t.Click(1208);
    // The file dialog cancelled: the dialog stays and the owner's states are untouched.
    t.prompts.QueueFile(std::nullopt);
    Find<QPushButton>(*t.dlg, CSaveCsvFileDlg::kIdSave)->click();
    EXPECT_TRUE(t.dlg->isVisible());
    EXPECT_TRUE(t.owner.IsTicked(0));
    ASSERT_EQ(t.prompts.FileDialogs().size(), 1u);
    const CScriptedPrompts::FileAsked& asked = t.prompts.FileDialogs()[0];
    EXPECT_TRUE(asked.save);
    // The filter is one string of description and pattern pairs separated by bars and ending in
    // two bars; the dialog asks for a save file with ".csv" as the default suffix and with
    // overwrite confirmation.
    EXPECT_EQ(asked.request.filter, QStringLiteral("CSV File (*.csv)|*.csv|All Files (*.*)|*.*||"));
    EXPECT_EQ(asked.request.defaultSuffix, QStringLiteral(".csv"));
    EXPECT_TRUE(asked.request.confirmOverwrite);

    t.prompts.QueueFile(QStringLiteral("/tmp/out.csv"));
    Find<QPushButton>(*t.dlg, CSaveCsvFileDlg::kIdSave)->click();
    // A chosen file ends the dialog with the Save button's id as its result, not
    // QDialog::Accepted, keeps the path and copies the boxes into owner, so only indexes 1 and 7
    // are ticked there.
    EXPECT_EQ(t.dlg->result(), CSaveCsvFileDlg::kIdSave);
    EXPECT_EQ(t.dlg->Path(), QStringLiteral("/tmp/out.csv"));
    for (int i = 0; i < kCsvCheckCount; ++i) {
        EXPECT_EQ(t.owner.IsTicked(i), i == 1 || i == 7) << i;
    }

    // The next opening shows them; unticking Time there and cancelling keeps them.
    t.Open();
    EXPECT_EQ(t.Ticked(), (std::vector<int>{1202, 1208}));
    t.Click(1202);
    // Cancel after unticking Time rejects and copies nothing, so owner keeps Time ticked and the
    // next opening again shows 1202 and 1208.
    Find<QPushButton>(*t.dlg, CSaveCsvFileDlg::kIdCancel)->click();
    EXPECT_EQ(t.dlg->result(), QDialog::Rejected);
    EXPECT_TRUE(t.owner.IsTicked(1));
    t.Open();
    EXPECT_EQ(t.Ticked(), (std::vector<int>{1202, 1208}));
}

} // namespace
