// Device operations end to end through the main window and the simulated sub board: a profile opened
// and written into the IC's flash, its failures, register access and the user ID dialog.

#include "tests/app/WindowFixture.h"

#include "device/FlashWord.h"
#include "device/ui/UserIdDlg.h"
#include "tests/device/DeviceRig.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Fixture for the flash and register tests; `image` holds the bytes of the last profile written,
// so a test can compare them with what the simulated board holds afterwards.
class WindowDevice : public WindowFixture {
protected:
    // A profile file for the simulated IC (QX81A unless told otherwise) with `blocks` blocks.
    QString WriteProfile(size_t blocks, uint16_t profileId = 0x0151, uint32_t id = 0x11223344) {
        image = MakeImage(blocks, profileId, 0x0042, id);
        const std::string hex = ImageToHex(image);
        const QString path = dir.File(QStringLiteral("profile.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The hex text is cut into lines of at most 256 characters, each ended by CRLF; a
        // 600-character string, for example, gives lines of 256, 256 and 88 characters.
        for (size_t i = 0; i < hex.size(); i += 256) {
            f.write(hex.substr(i, 256).c_str());
            f.write("\r\n");
        }
        return path;
    }

    // The path is queued before the click so that the file dialog the click opens receives it
    // without a user.
    void OpenProfile(const QString& path) {
        prompts.QueueFile(path);
        Click(1040);
    }

    QString Result() const { return dlg->Edit(1042)->text(); }

    // Flash write first asks the guard's confirmation; the messages of the write itself follow it.
    QStringList WriteMessages() const {
        QStringList texts = prompts.MessageTexts();
        // Any other first message, or none, is reported as a failure, but the whole list is still
        // returned so the caller's own expectation shows what was said.
        if (texts.isEmpty() || !texts.front().startsWith(QStringLiteral("Flash write into the IC?"))) {
            ADD_FAILURE() << "the write was not confirmed first";
            return texts;
        }
        // Only the confirmation is dropped; an empty list means the write itself said nothing.
        texts.removeFirst();
        return texts;
    }

    std::vector<uint8_t> image;
};

TEST_F(WindowDevice, ProfileIsWrittenIntoTheFlash) {
    // Each pass starts a fresh window and ends with TearDown and a cleared prompt log, so the
    // 63-block pass sees none of the 62-block pass's messages.
    for (size_t blocks : {62u, 63u}) {
        Start();
        ASSERT_TRUE(WaitForDetection());
        OpenProfile(WriteProfile(blocks));
        EXPECT_EQ(dlg->Edit(1043)->text(), QStringLiteral("ID:0x0042 (81A)"));
        EXPECT_EQ(dlg->Edit(1044)->text(), QStringLiteral("11223344"));
        EXPECT_EQ(dlg->StatusText(0), QStringLiteral("ID Match!!  Flash Write Enabled."));
        ASSERT_TRUE(Enabled(1041));

        Click(1041);
        EXPECT_EQ(Result(), QStringLiteral("Writing..."));
        // While "Writing..." shows, all these controls must be off, 1001 included.
        for (int id : {1009, 1034, 1035, 1040, 1041, 1000, 1001, 1006, 1007, 1062}) {
            EXPECT_FALSE(Enabled(id)) << id;
        }
        ASSERT_TRUE(WaitFor([&] { return Result() != QStringLiteral("Writing..."); }, 20000));
        EXPECT_EQ(Result(), QStringLiteral("Flash write success"));
        EXPECT_EQ(dlg->ResultBackground(), QColor(0, 255, 0));
        EXPECT_EQ(dlg->ResultTextColor(), QColor(0, 0, 0));
        // The whole image must be found in the simulated flash from 0x8100 on, byte for byte, for
        // both block counts.
        EXPECT_EQ(sim->ReadFlash(0x8100, image.size()), image) << blocks << " blocks";
        // The same list without 1001, which stays off after the write, as the next check expects.
        for (int id : {1009, 1034, 1035, 1040, 1041, 1000, 1006, 1007, 1062}) {
            EXPECT_TRUE(Enabled(id)) << id;
        }
        EXPECT_FALSE(Enabled(1001));
        EXPECT_TRUE(WriteMessages().isEmpty());
        TearDown();
        prompts.Clear();
    }
}

TEST_F(WindowDevice, KeyboardFocusStaysOffTheReadOnlyFieldsDuringAndAfterAWrite) {
    Start();
    ASSERT_TRUE(WaitForDetection());
    dlg->show();
    QApplication::setActiveWindow(dlg.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    OpenProfile(WriteProfile(62));
    QPushButton* flashWrite = dlg->Button(1041);
    flashWrite->setFocus();
    ASSERT_TRUE(flashWrite->hasFocus());

    // Return on the focused button starts the write as a user would, which is what could move
    // focus elsewhere.
    QTest::keyClick(flashWrite, Qt::Key_Return);
    ASSERT_EQ(Result(), QStringLiteral("Writing..."));
    // Run both during and after the write: the fields 1042 to 1044 must neither take focus nor
    // have selected text.
    auto offTheFields = [this] {
        for (int id : {1042, 1043, 1044}) {
            EXPECT_FALSE(dlg->Edit(id)->hasFocus()) << id;
            EXPECT_FALSE(dlg->Edit(id)->hasSelectedText()) << id;
        }
    };
    offTheFields();
    EXPECT_FALSE(dlg->Button(1006)->hasFocus()) << "the next Enter must not clear the log";

    ASSERT_TRUE(WaitFor([&] { return Result() != QStringLiteral("Writing..."); }, 20000));
    EXPECT_EQ(Result(), QStringLiteral("Flash write success"));
    offTheFields();
    EXPECT_TRUE(flashWrite->hasFocus()) << "back where the user left it";
}

TEST_F(WindowDevice, ChangedIdIsAskedForAndLandsAt0x8180) {
    Start();
    ASSERT_TRUE(WaitForDetection());
    // The profile carries an ID of 0, so editing it to 1234ABCD makes the transfer ask about the
    // change before writing.
    OpenProfile(WriteProfile(62, 0x0151, 0));
    Click(1062);
    EXPECT_FALSE(dlg->Edit(1044)->isReadOnly());
    dlg->Edit(1044)->setText(QStringLiteral("1234ABCD"));
    // The Yes is queued for the transfer's own question, which follows the guard's confirmation.
    prompts.QueueAnswer(PromptAnswer::Yes);
    Click(1041);
    ASSERT_EQ(prompts.Messages().size(), 2u); // the guard's confirmation, then the transfer's own question
    EXPECT_EQ(prompts.Messages()[1].text,
              QStringLiteral("Detect an ID Change : [ 0x00000000 ] -> [ 0x1234abcd ]\nFlash Write OK?"));
    EXPECT_EQ(prompts.Messages()[1].icon, PromptIcon::Question);
    ASSERT_TRUE(WaitFor([&] { return Result() == QStringLiteral("Flash write success"); }, 20000));
    // Besides the flash bytes, registers 0x36 and 0x37 must hold the low and high halves of the
    // new ID.
    EXPECT_EQ(sim->ReadFlash(0x8180, 4), (std::vector<uint8_t>{0x23, 0x56, 0x8A, 0xBC}));
    EXPECT_EQ(sim->Register(0x36), 0xABCD);
    EXPECT_EQ(sim->Register(0x37), 0x1234);
}

TEST_F(WindowDevice, FailuresEndTheWriteAndRestoreTheControls) {
    // Verify mismatch: "Verify error" with its message once.
    Start();
    ASSERT_TRUE(WaitForDetection());
    OpenProfile(WriteProfile(62));
    // The board reports a mismatch on verify, so the write must end with "Verify error" instead of
    // success.
    sim->InjectVerifyMismatch();
    Click(1041);
    ASSERT_TRUE(WaitFor([&] { return Result() == QStringLiteral("Verify error"); }, 20000));
    // Waiting past the watchdog's time lets any late abort message reach the prompt log before it
    // is checked.
    Settle(1600); // the watchdog stays quiet
    EXPECT_EQ(WriteMessages(), QStringList{QStringLiteral("Flash write verify error\nPlease retry the flash write")});
    EXPECT_EQ(dlg->ResultBackground(), QColor(255, 0, 0));
    EXPECT_EQ(dlg->ResultTextColor(), QColor(255, 255, 255));
    EXPECT_TRUE(Enabled(1040));
    TearDown();
    prompts.Clear();

    // A step answered with status 0: the watchdog aborts the write.
    Start();
    ASSERT_TRUE(WaitForDetection());
    OpenProfile(WriteProfile(62));
    // The third write step is answered with status 0 instead of a normal answer.
    sim->FailTransferStep(XFER_WRITE, SimStepFault::StatusZero, 3);
    Click(1041);
    ASSERT_TRUE(WaitFor([&] { return Result() == QStringLiteral("Flash write aborted."); }, 20000));
    ASSERT_EQ(WriteMessages(), QStringList{QStringLiteral("Flash Write Communication Error!")});
    // Index 1 because index 0 is the guard's confirmation.
    EXPECT_EQ(prompts.Messages()[1].caption, QStringLiteral("Voltaris"));
    EXPECT_EQ(prompts.Messages()[1].icon, PromptIcon::Error);
    EXPECT_TRUE(Enabled(1041));
}

TEST_F(WindowDevice, PullingTheCableDuringAWriteEndsItAsARemovalInEitherOrder) {
    // As hidraw and udev do it (the read fails, udev's notification follows), and the other way round.
    for (UnplugOrder order : {UnplugOrder::ReadFailsFirst, UnplugOrder::RemovalFirst}) {
        SCOPED_TRACE(order == UnplugOrder::ReadFailsFirst ? "read fails first" : "removal first");
        Start();
        ASSERT_TRUE(WaitForDetection());
        OpenProfile(WriteProfile(62));
        // The board leaves the 11th block unanswered, so the write is still under way when the cable
        // is pulled however slowly this test runs (the receive thread drives the write on its own).
        sim->FailTransferStep(XFER_WRITE, SimStepFault::NoAnswer, 11);
        Click(1041);
        // More than 10 received blocks means the write has reached the unanswered 11th block, so
        // the unplug falls inside the transfer.
        ASSERT_TRUE(WaitFor([&] { return sim->ReceivedBlocks().size() > 10; }));
        sim->Unplug(order);
        ASSERT_TRUE(WaitFor([&] { return Result() != QStringLiteral("Writing..."); }));
        EXPECT_EQ(Result(), QStringLiteral("USB communication error"));
        EXPECT_EQ(dlg->ResultBackground(), QColor(255, 0, 0));
        EXPECT_EQ(dlg->ResultTextColor(), QColor(255, 255, 255));
        // Past the watchdog's time and the removal notification: nothing more is said.
        Settle(1600);
        // Only one message follows the confirmation, although both the failed read and the removal
        // notice reach the window.
        ASSERT_EQ(WriteMessages(), QStringList{QStringLiteral("Disconnect the USB device")});
        EXPECT_EQ(prompts.Messages()[1].caption, QStringLiteral("error"));
        EXPECT_EQ(prompts.Messages()[1].icon, PromptIcon::Warning);
        EXPECT_EQ(Result(), QStringLiteral("USB communication error"));
        // With the board gone, status fields 3 and 4 are emptied.
        EXPECT_EQ(dlg->StatusText(3), QString());
        EXPECT_EQ(dlg->StatusText(4), QString());
        EXPECT_FALSE(sim->IsOpen());
        // After a removal, writing and changing the ID stay off, while opening a profile and 1000
        // stay on.
        EXPECT_FALSE(Enabled(1041)); // Flash write
        EXPECT_FALSE(Enabled(1062)); // Change
        EXPECT_TRUE(Enabled(1040));
        EXPECT_TRUE(Enabled(1000));
        TearDown();
        prompts.Clear();
    }
}

TEST_F(WindowDevice, RegisterWordsAndUserId) {
    StartOptions o;
    o.sim.Model = kSimModelQX81C;
    o.sim.UserId = 0x12345678;
    Start(o);
    ASSERT_TRUE(WaitForDetection());

    // The address is typed as hex text; reading with 1034 puts the word into 1038 as four hex
    // digits.
    dlg->Edit(1036)->setText(QStringLiteral("1b"));
    Click(1034);
    ASSERT_TRUE(WaitFor([&] { return dlg->Edit(1038)->text() == QStringLiteral("0178"); }));

    // Address and value are read as hex, so register 0x12 must end up holding 0xABCD.
    dlg->Edit(1037)->setText(QStringLiteral("12"));
    dlg->Edit(1039)->setText(QStringLiteral("ABCD"));
    Click(1035);
    ASSERT_TRUE(WaitFor([&] { return sim->Register(0x12) == 0xABCD; }));

    // The user ID dialog reads through the window and writes a block at 0x8180.
    bool checked = false;
    // The dialog is modal and trigger blocks until it closes, so its checks run from a zero timer
    // queued beforehand; `checked` proves they ran.
    QTimer::singleShot(0, [&] {
        auto* dialog = dlg->findChild<CUserIdDlg*>();
        ASSERT_NE(dialog, nullptr);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("1199"));
        // 1195 reads the ID from the board, which shows the simulator's UserId as eight hex
        // digits.
        dialog->findChild<QPushButton*>(QStringLiteral("1195"))->click();
        EXPECT_EQ(field->text(), QStringLiteral("12345678"));
        field->setText(QStringLiteral("ABCD1234"));
        prompts.QueueAnswer(PromptAnswer::Yes);
        // 1194 writes the edited ID after the queued Yes; the field then shows it in lower case.
        dialog->findChild<QPushButton*>(QStringLiteral("1194"))->click();
        EXPECT_EQ(field->text(), QStringLiteral("abcd1234"));
        checked = true;
        // Closing the dialog lets the menu action's trigger return to the checks below.
        dialog->reject();
    });
    dlg->MenuAction(IDM_USERID)->trigger();
    EXPECT_TRUE(checked);
    EXPECT_EQ(prompts.MessageTexts().last(), QStringLiteral("User ID Changed."));
    EXPECT_EQ(sim->ReadFlash(0x8180, 4), (std::vector<uint8_t>{0x8A, 0xBC, 0x23, 0x56}));
}

} // namespace
