/*
 * Drives the communication, initial-parameter and user-ID dialogs through real Qt widgets, finding
 * each control by its numeric object name and pressing it with simulated mouse and key events.
 * Fake owners stand in for the device: they count reads and writes, keep the last values written
 * and can fail on demand, while CScriptedPrompts records every message and file dialog and
 * supplies queued answers. The tests check the values stored on OK, the order and focus of field
 * range checks, file saving, which keys press which buttons, and the view helpers' event pump and
 * result colors.
 */
#include "device/ui/CommSettingDlg.h"
#include "device/ui/DeviceViewHelpers.h"
#include "device/ui/InitialDlg.h"
#include "device/ui/UserIdDlg.h"
#include "settings/IniSetting.h"
#include "tests/device/DeviceRig.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <chrono>

namespace {

// Controls are found by an object name equal to their numeric ID; EXPECT rather than ASSERT is
// used because ASSERT cannot return a value from a non-void function.
template <typename T> T* Control(QWidget& dialog, int id) {
    T* w = dialog.findChild<T*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

void Click(QWidget& dialog, int id) {
    QTest::mouseClick(Control<QPushButton>(dialog, id), Qt::LeftButton);
}

void SetText(QWidget& dialog, int id, const QString& text) {
    QLineEdit* edit = Control<QLineEdit>(dialog, id);
    // Clearing and then typing key by key lets the field's own input limits act, as the
    // 8-character limit on the user ID shows.
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Every control is reachable by its ID and announces what its label says.
void ExpectNamedControls(QWidget& dialog, int expected) {
    // Counts only widgets whose object name parses as an integer; unnamed widgets fail toInt and
    // are skipped.
    int named = 0;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        bool numeric = false;
        w->objectName().toInt(&numeric);
        if (numeric) {
            ++named;
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
    EXPECT_EQ(named, expected);
    // Also checks the dialog font, expecting 9 points and a fixed first family.
    EXPECT_EQ(dialog.font().pointSize(), 9);
    EXPECT_EQ(dialog.font().families().value(0), QStringLiteral("IPAPGothic"));
}

TEST(CommSettingDlg, StartsFromTheSettingsAndStoresOnOk) {
    CIniSetting setting;
    setting.ReceiveInterval = 42;
    setting.CommType = 1;
    setting.I2cClock = 250; // anything but 100 shows 400
    CCommSettingDlg dlg(&setting);
    dlg.show();
    ExpectNamedControls(dlg, 6);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Communicate"));
    // IDs used here: 1047 is the period edit, 1048 its spin box, 1049 the clock, 1050 the type, 1
    // is OK and 2 is Cancel.
    auto* type = Control<QComboBox>(dlg, 1050);
    auto* clock = Control<QComboBox>(dlg, 1049);
    auto* spin = Control<QSpinBox>(dlg, 1048);
    EXPECT_EQ(Control<QLineEdit>(dlg, 1047)->text(), QStringLiteral("42"));
    EXPECT_EQ(type->currentText(), QStringLiteral("SOLO"));
    EXPECT_EQ(clock->currentText(), QStringLiteral("400"));
    // Index 1 is SOLO, where the clock is disabled; index 0 enables it again.
    EXPECT_FALSE(clock->isEnabled());
    EXPECT_EQ(type->accessibleName(), QStringLiteral("Communication type"));
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 300);
    type->setCurrentIndex(0);
    EXPECT_TRUE(clock->isEnabled());
    type->setCurrentIndex(1);

    Click(dlg, 1);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(setting.ReceiveInterval, 42);
    EXPECT_EQ(setting.CommType, 1);
    EXPECT_EQ(setting.I2cClock, 400); // stored even for SOLO
}

TEST(CommSettingDlg, TypedPeriodStaysInRange) {
    struct Case {
        const char* typed;
        uint16_t stored;
    } cases[] = {{"300", 300}, {"1", 1}, {"500", 50}, {"0", 7}, {"", 7}, {"abc", 7}, {"12x", 12}};
    for (const Case& c : cases) {
        CIniSetting setting;
        setting.ReceiveInterval = 7;
        setting.CommType = 0;
        setting.I2cClock = 100;
        CCommSettingDlg dlg(&setting);
        dlg.show();
        QLineEdit* edit = Control<QLineEdit>(dlg, 1047);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        QTest::keyClick(edit, Qt::Key_Return); // the default button: OK
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(setting.ReceiveInterval, c.stored) << c.typed;
        EXPECT_EQ(setting.I2cClock, 100);
        EXPECT_EQ(setting.CommType, 0);
    }
    CIniSetting setting;
    setting.ReceiveInterval = 9;
    CCommSettingDlg dlg(&setting);
    dlg.show();
    // A spin box change followed by Cancel must leave the stored period at 9.
    Control<QSpinBox>(dlg, 1048)->setValue(100);
    Click(dlg, 2);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(setting.ReceiveInterval, 9);
}

class CFakeInitialOwner final : public IInitialDataRequests {
public:
    // The whileReading hook runs before the table is filled, so a test can act while a read is
    // still in progress.
    void ReadInitialData() override {
        ++reads;
        if (whileReading) {
            whileReading();
        }
        // Fourteen values, one per field from 1129 to 1142 in order.
        table = {0x3A0C, 2, 3435, 1, 10, 3000, 500, 5, 0, 4200, 2732, 3232, 2, 4};
    }
    int WriteInitialData() override {
        ++writes;
        // Keeps a copy of what was written so tests can check it after the dialog updates the
        // table.
        written = table;
        return writeResult;
    }
    InitialParameterTable& InitialParameters() override { return table; }

    InitialParameterTable table{};
    InitialParameterTable written{};
    int reads = 0;
    int writes = 0;
    int writeResult = 0;
    std::function<void()> whileReading;
};

class InitialDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        dlg = std::make_unique<CInitialDlg>(&owner, &prompts);
        dlg->show();
        // An active window is needed for QApplication::focusWidget to report the focused field.
        QApplication::setActiveWindow(dlg.get());
    }
    QString FieldText(int id) { return Control<QLineEdit>(*dlg, id)->text(); }

    CFakeInitialOwner owner;
    CScriptedPrompts prompts;
    std::unique_ptr<CInitialDlg> dlg;
};

TEST_F(InitialDlgTest, ReadAllShowsTheTable) {
    ExpectNamedControls(*dlg, 17);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Initial Parameter"));
    EXPECT_EQ(Control<QLineEdit>(*dlg, 1129)->accessibleName(), QStringLiteral("APA (HEX)"));
    for (int id = 1129; id <= 1142; ++id) {
        EXPECT_TRUE(FieldText(id).isEmpty());
    }
    // A second click while the read waits is ignored.
    owner.whileReading = [this] { Click(*dlg, 1195); };
    Click(*dlg, 1195);
    EXPECT_EQ(owner.reads, 1);
    // Field ID 1129 + i shows table[i]; some fields are hex, e.g. 1 as "0x0001", and the rest
    // decimal, e.g. 2732.
    EXPECT_EQ(FieldText(1129), QStringLiteral("0x3a0c"));
    EXPECT_EQ(FieldText(1130), QStringLiteral("2"));
    EXPECT_EQ(FieldText(1132), QStringLiteral("0x0001"));
    EXPECT_EQ(FieldText(1139), QStringLiteral("2732"));
    EXPECT_EQ(FieldText(1141), QStringLiteral("0x0002"));
    EXPECT_EQ(FieldText(1142), QStringLiteral("4"));
    EXPECT_TRUE(Control<QPushButton>(*dlg, 1195)->isEnabled());
}

TEST_F(InitialDlgTest, WriteChecksFieldsFirst) {
    Click(*dlg, 1195);
    // Two bad fields: only the first in table order is reported, and it takes the focus.
    SetText(*dlg, 1133, QStringLiteral("31"));
    // "10000" in the hex field reads as 0x10000, over 0xffff, and is shown back as "0x10000".
    SetText(*dlg, 1129, QStringLiteral("10000"));
    Click(*dlg, 1194);
    EXPECT_EQ(prompts.MessageTexts(),
              QStringList{QStringLiteral("Input Range Error :\n0x0000 <= APA <= 0xffff")});
    EXPECT_EQ(prompts.Messages()[0].icon, PromptIcon::Information);
    EXPECT_EQ(prompts.Messages()[0].caption, QStringLiteral("Voltaris"));
    EXPECT_EQ(FieldText(1129), QStringLiteral("0x10000"));
    // Checking stops at the first bad field, so 1133 is neither read nor rewritten.
    EXPECT_EQ(FieldText(1133), QStringLiteral("31")); // not read
    EXPECT_EQ(QApplication::focusWidget(), Control<QLineEdit>(*dlg, 1129));
    EXPECT_EQ(Control<QLineEdit>(*dlg, 1129)->selectedText(), QStringLiteral("0x10000"));
    EXPECT_EQ(owner.writes, 0);
    // Nothing reaches the owner's table until every field passes.
    EXPECT_EQ(owner.table[0], 0x3A0Cu); // unchanged

    prompts.Clear();
    // An upper-case prefix is accepted; after the write the field shows it as "0xbeef".
    SetText(*dlg, 1129, QStringLiteral("0XBEEF"));
    Click(*dlg, 1194);
    EXPECT_EQ(prompts.Messages().at(0).text,
              QStringLiteral("Input Range Error :\n2 <= Termination Current Rate <= 30\n(0.02C - 0.30C)"));
    EXPECT_EQ(QApplication::focusWidget(), Control<QLineEdit>(*dlg, 1133));

    prompts.Clear();
    // Surrounding spaces are accepted, so " 30 " reads as 30, the top of the 2 to 30 range.
    SetText(*dlg, 1133, QStringLiteral(" 30 "));
    SetText(*dlg, 1134, QStringLiteral("-5"));
    Click(*dlg, 1194);
    // A rejected field keeps its text as typed.
    EXPECT_EQ(FieldText(1134), QStringLiteral("-5"));
    EXPECT_EQ(prompts.Messages().size(), 1u);

    prompts.Clear();
    SetText(*dlg, 1134, QStringLiteral("0"));
    SetText(*dlg, 1130, QString()); // an empty decimal field reads as 0
    Click(*dlg, 1194);
    EXPECT_EQ(prompts.MessageTexts(), QStringList{QStringLiteral("Flash Write Done.")});
    EXPECT_EQ(prompts.Messages()[0].icon, PromptIcon::None);
    EXPECT_EQ(owner.writes, 1);
    EXPECT_EQ(owner.written[0], 0xBEEFu);
    EXPECT_EQ(owner.written[1], 0u);
    EXPECT_EQ(owner.written[4], 30u);
    EXPECT_EQ(FieldText(1129), QStringLiteral("0xbeef"));
    EXPECT_EQ(FieldText(1133), QStringLiteral("30"));
    // The write is shown with one wait prompt.
    EXPECT_EQ(prompts.WaitCount(), 1);

    prompts.Clear();
    owner.writeResult = -1;
    // A negative result from the owner's write reports the error message.
    Click(*dlg, 1194);
    EXPECT_EQ(prompts.MessageTexts(), QStringList{QStringLiteral("Flash Write Error!!!")});
}

TEST_F(InitialDlgTest, SaveWritesTheBlock) {
    Click(*dlg, 1195);
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("init.bin"));
    // The queued path answers the next save dialog.
    prompts.QueueFile(path);
    Click(*dlg, 1197);
    ASSERT_EQ(prompts.FileDialogs().size(), 1u);
    const FileDialogSpec& request = prompts.FileDialogs()[0].request;
    EXPECT_TRUE(prompts.FileDialogs()[0].save);
    EXPECT_EQ(request.title, QStringLiteral("Save InitialData File"));
    EXPECT_EQ(request.filter, QStringLiteral("InitialData Files (*.bin)|*.bin||"));
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("bin"));
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_EQ(prompts.MessageTexts(), QStringList{QStringLiteral("Save Initila Data File. ")});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const InitialDataBlock expected = BuildInitialDataBlock(owner.table);
    // The file holds exactly the 128-byte block built from the current table.
    ASSERT_EQ(bytes.size(), 128);
    EXPECT_TRUE(
        std::equal(expected.begin(), expected.end(), reinterpret_cast<const uint8_t*>(bytes.constData())));

    // A file that cannot be created is reported with its path.
    prompts.Clear();
    const QString bad = dir.File(QStringLiteral("missing/folder/x.bin"));
    prompts.QueueFile(bad);
    Click(*dlg, 1197);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_TRUE(prompts.Messages()[0].text.contains(bad));
    EXPECT_EQ(prompts.Messages()[0].icon, PromptIcon::Warning);

    // Cancel saves nothing and says nothing; a rejected field stops before the file dialog.
    prompts.Clear();
    // With no path queued the file dialog counts as cancelled.
    Click(*dlg, 1197);
    EXPECT_TRUE(prompts.Messages().empty());
    SetText(*dlg, 1142, QStringLiteral("5"));
    // A value rejected by the field check prevents the file dialog, so the count stays at the one
    // cancelled dialog.
    Click(*dlg, 1197);
    EXPECT_EQ(prompts.FileDialogs().size(), 1u);
    EXPECT_EQ(prompts.Messages().size(), 1u);
}

TEST_F(InitialDlgTest, EscapeClosesEnterOnlyPressesAFocusedButton) {
    // No OK button: Enter in a field neither closes the dialog nor starts anything.
    QLineEdit* field = Control<QLineEdit>(*dlg, 1129);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(dlg->isVisible());
    // Neither key reads, writes nor opens a file dialog.
    EXPECT_EQ(owner.reads + owner.writes, 0);
    EXPECT_TRUE(prompts.FileDialogs().empty());

    // On a focused button it presses that button, as Space does.
    QPushButton* read = Control<QPushButton>(*dlg, 1195);
    read->setFocus();
    QTest::keyClick(read, Qt::Key_Return);
    EXPECT_EQ(owner.reads, 1);
    EXPECT_TRUE(dlg->isVisible());

    // Escape hides the dialog.
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
}

class CFakeUserIdOwner final : public IUserIdRequests {
public:
    uint32_t ReadUserId() override {
        ++reads;
        return stored;
    }
    // Records each requested ID but stores it only when writeResult is 0, so a failed write leaves
    // the old value to be read back.
    int WriteUserId(uint32_t id) override {
        asked.push_back(id);
        if (writeResult == 0) {
            stored = id;
        }
        return writeResult;
    }
    uint32_t stored = 0x12345678;
    int writeResult = 0;
    int reads = 0;
    std::vector<uint32_t> asked;
};

TEST(UserIdDlg, ReadAndWrite) {
    CFakeUserIdOwner owner;
    CScriptedPrompts prompts;
    CUserIdDlg dlg(&owner, &prompts);
    dlg.show();
    ExpectNamedControls(dlg, 3);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("User ID"));
    EXPECT_EQ(Control<QLineEdit>(dlg, 1199)->accessibleName(), QStringLiteral("User ID\n(32Bit Hex)"));
    EXPECT_TRUE(Control<QLineEdit>(dlg, 1199)->text().isEmpty());

    Click(dlg, 1195);
    // The read shows 0x12345678 as eight hex digits.
    EXPECT_EQ(Control<QLineEdit>(dlg, 1199)->text(), QStringLiteral("12345678"));
    EXPECT_EQ(prompts.WaitCount(), 1);

    SetText(dlg, 1199, QStringLiteral("ABCD12345"));
    EXPECT_EQ(Control<QLineEdit>(dlg, 1199)->text(), QStringLiteral("ABCD1234")); // at most 8 characters
    prompts.QueueAnswer(PromptAnswer::No);
    // Answering No to the confirmation writes nothing.
    Click(dlg, 1194);
    EXPECT_TRUE(owner.asked.empty());
    EXPECT_EQ(prompts.MessageTexts(), QStringList{QStringLiteral("Write User ID OK ?")});
    EXPECT_EQ(prompts.Messages()[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(prompts.Messages()[0].icon, PromptIcon::Question);

    prompts.Clear();
    // With no answer queued the confirmation lets the write go ahead.
    Click(dlg, 1194);
    EXPECT_EQ(owner.asked, std::vector<uint32_t>{0xABCD1234});
    EXPECT_EQ(Control<QLineEdit>(dlg, 1199)->text(), QStringLiteral("abcd1234")); // read back, lower case
    EXPECT_EQ(prompts.MessageTexts(),
              (QStringList{QStringLiteral("Write User ID OK ?"), QStringLiteral("User ID Changed.")}));
    EXPECT_EQ(prompts.Messages()[1].icon, PromptIcon::None);

    prompts.Clear();
    owner.writeResult = -1;
    SetText(dlg, 1199, QStringLiteral("0x1234"));
    // "0x1234" is read as 0x1234; the write fails, so the field shows the unchanged stored ID
    // again.
    Click(dlg, 1194);
    EXPECT_EQ(owner.asked.back(), 0x1234u);
    EXPECT_EQ(Control<QLineEdit>(dlg, 1199)->text(), QStringLiteral("abcd1234"));
    EXPECT_EQ(prompts.MessageTexts().back(), QStringLiteral("User ID Write Failed."));
}

TEST(UserIdDlg, EnterPressesTheFocusedButtonOnly) {
    CFakeUserIdOwner owner;
    CScriptedPrompts prompts;
    CUserIdDlg dlg(&owner, &prompts);
    dlg.show();
    QLineEdit* field = Control<QLineEdit>(dlg, 1199);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(owner.reads, 0);
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_TRUE(dlg.isVisible());

    QPushButton* read = Control<QPushButton>(dlg, 1195);
    read->setFocus();
    QTest::keyClick(read, Qt::Key_Return);
    EXPECT_EQ(owner.reads, 1);
    EXPECT_EQ(field->text(), QStringLiteral("12345678"));
}

TEST(UserIdDlg, WithoutASubBoard) {
    CDeviceRig rig(false, false);
    CUserIdDlg dlg(&rig.ops, &rig.prompts);
    dlg.show();
    // The operations run with a closed board: after the confirmation, two "not found" messages and
    // the failure follow, and the field ends as zero.
    Click(dlg, 1194);
    EXPECT_EQ(
        rig.prompts.MessageTexts(),
        (QStringList{QStringLiteral("Write User ID OK ?"), QStringLiteral("Sub board was not found"),
                     QStringLiteral("Sub board was not found"), QStringLiteral("User ID Write Failed.")}));
    EXPECT_EQ(Control<QLineEdit>(dlg, 1199)->text(), QStringLiteral("00000000"));
}

TEST(DeviceViewHelpers, PumpDispatchesQueuedWorkAndReturns) {
    int ran = 0;
    QTimer::singleShot(0, [&ran] { ++ran; });
    QMetaObject::invokeMethod(
        qApp, [&ran] { ++ran; }, Qt::QueuedConnection);
    const auto start = std::chrono::steady_clock::now();
    // Both queued items must run within the 100 ms pump, and the call must return promptly.
    PumpWindowEvents(100);
    EXPECT_EQ(ran, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    const QPalette palette;
    // Success is green, Failure red with white text, and Neutral takes the palette's button color
    // with black text.
    EXPECT_EQ(ResultFieldColors(ResultLook::Success, palette).background, QColor(0, 255, 0));
    EXPECT_EQ(ResultFieldColors(ResultLook::Failure, palette).background, QColor(255, 0, 0));
    EXPECT_EQ(ResultFieldColors(ResultLook::Failure, palette).text, QColor(255, 255, 255));
    EXPECT_EQ(ResultFieldColors(ResultLook::Neutral, palette).background, palette.color(QPalette::Button));
    EXPECT_EQ(ResultFieldColors(ResultLook::Neutral, palette).text, QColor(0, 0, 0));
}

} // namespace
