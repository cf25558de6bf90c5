/*
 * Loads and saves settings through CIniSetting and reads the results back with CIniFile. The
 * checks cover defaults when no file exists, the order and CRLF endings of a fresh save, numbers
 * cut to the width of their fields, and hand-written content kept in place while missing keys and
 * sections are added. They also cover failures on read-only files or folders, which leave the
 * older file as it was, and the cap on long names. KeysInOrder turns a saved file into
 * "section/key" strings so that order, not just values, can be compared.
 */
#include "settings/IniSetting.h"
#include "settings/IniFile.h"

#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

namespace {

// The keys of the file in order, as "section/key".
QStringList KeysInOrder(const QString& path) {
    // Walks the raw lines instead of parsed values so the order of keys in the file is visible. A
    // line without '=' that is not a section header, such as a ';' comment, yields nothing.
    CIniFile ini;
    ini.Load(path);
    QStringList keys;
    QString section;
    for (const QString& line : ini.Lines()) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            // For "[Comm]" the ']' is at index 5, so mid(1, 4) gives "Comm".
            section = t.mid(1, t.indexOf(QLatin1Char(']')) - 1);
        } else if (t.contains(QLatin1Char('='))) {
            keys << section + QLatin1Char('/') + t.left(t.indexOf(QLatin1Char('=')));
        }
    }
    return keys;
}

TEST(IniSetting, NoFileGivesDefaultsAndSaveWritesEveryKeyInOrder) {
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("Voltaris.ini"));
    CIniSetting s;
    // The file does not exist yet; Load leaves every field at its default.
    s.Load(path);
    EXPECT_EQ(s.ReceiveInterval, 2);
    EXPECT_EQ(s.I2cClock, 100);
    EXPECT_EQ(s.CommType, 0);
    EXPECT_EQ(s.AdjustmentPack8, 17);
    EXPECT_EQ(s.AdjustmentB, 3380);
    EXPECT_EQ(s.CellTemperature, 2982);
    EXPECT_EQ(s.AdjustmentPack5, 91);
    // LogItem is zero-based while the keys count from 1: LogItem[0] is ItemName1 and LogItem[28]
    // is ItemName29.
    EXPECT_EQ(s.LogItem[0].ItemName, QStringLiteral("ITE"));
    EXPECT_EQ(s.LogItem[4].ItemMode, kModeTemp);
    EXPECT_EQ(s.LogItem[10].ItemMode, kModeHex16);
    EXPECT_EQ(s.LogItem[21].ItemName, QStringLiteral("MinCelVoltage"));
    EXPECT_EQ(s.LogItem[28].ItemName, QStringLiteral("Ext9"));

    ASSERT_TRUE(s.Save(path));
    QStringList expected = {
        QStringLiteral("Initial/AdjustmentPack8"),
        QStringLiteral("Initial/AdjustmentPackThermistor"),
        QStringLiteral("Initial/HotStart"),
        QStringLiteral("Initial/SleepMode"),
        QStringLiteral("Initial/AutoMode"),
        QStringLiteral("Initial/AlarmEnable"),
        QStringLiteral("Initial/AlarmLowBatteryVoltage"),
        QStringLiteral("Initial/AlarmLowBatteryPercent"),
        QStringLiteral("Initial/AdjustmentB"),
        QStringLiteral("Initial/TemperatureEnable"),
        QStringLiteral("Initial/CellTemperature"),
        QStringLiteral("Initial/AdjustmentPack0"),
        QStringLiteral("Initial/AdjustmentPack1"),
        QStringLiteral("Initial/AdjustmentPack2"),
        QStringLiteral("Initial/AdjustmentPack3"),
        QStringLiteral("Initial/AdjustmentPack4"),
        QStringLiteral("Initial/AdjustmentPack5"),
        QStringLiteral("Comm/ReceiveInterval"),
        QStringLiteral("Comm/I2cClock"),
        QStringLiteral("Comm/CommType"),
    };
    // Each of the 29 items writes its name and then its mode before the next item starts.
    for (int n = 1; n <= 29; ++n) {
        expected << QStringLiteral("LogItem/ItemName%1").arg(n)
                 << QStringLiteral("LogItem/ItemMode%1").arg(n);
    }
    EXPECT_EQ(KeysInOrder(path), expected);
    const QByteArray bytes = ReadFile(path);
    // A fresh file starts with [Initial] and ends every line with CRLF.
    EXPECT_TRUE(bytes.startsWith("[Initial]\r\nAdjustmentPack8=17\r\n"));
    EXPECT_TRUE(
        bytes.contains("\r\n[Comm]\r\nReceiveInterval=2\r\nI2cClock=100\r\nCommType=0\r\n[LogItem]\r\n"));
}

TEST(IniSetting, ValuesAreCutToTheirWidth) {
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("Voltaris.ini"));
    WriteFile(path, "[Comm]\nI2cClock=70000\nReceiveInterval= 300 \n[Initial]\nAdjustmentPack8=257\n"
                    "HotStart=-5\n[LogItem]\nItemMode3=-1\nItemMode4=3\nItemMode5=abc\n");
    CIniSetting s;
    s.Load(path);
    // Cut to 16 bits: 70000 - 65536 = 4464. Spaces around 300 are ignored, 257 in AdjustmentPack8
    // keeps its low 8 bits (257 - 256 = 1), and HotStart stays signed.
    EXPECT_EQ(s.I2cClock, 4464);
    EXPECT_EQ(s.ReceiveInterval, 300);
    EXPECT_EQ(s.AdjustmentPack8, 1);
    EXPECT_EQ(s.HotStart, -5);
    // ItemMode is read as 16 bits unsigned, so -1 becomes 65535, while 3 is kept as it is.
    EXPECT_EQ(s.LogItem[2].ItemMode, 65535);
    EXPECT_EQ(s.LogItem[3].ItemMode, kModeHex32);
    EXPECT_EQ(s.LogItem[4].ItemMode, 0); // not a number: the C conversion gives 0

    // A 32-bit -1 mode (set by the log item dialog) is written as "-1".
    s.LogItem[6].ItemMode = -1;
    ASSERT_TRUE(s.Save(path));
    CIniFile ini;
    ini.Load(path);
    EXPECT_EQ(ini.Value(QStringLiteral("LogItem"), QStringLiteral("ItemMode7")), QStringLiteral("-1"));
    EXPECT_EQ(ini.Value(QStringLiteral("LogItem"), QStringLiteral("ItemMode3")), QStringLiteral("65535"));
    EXPECT_EQ(ini.Value(QStringLiteral("Comm"), QStringLiteral("I2cClock")), QStringLiteral("4464"));
}

TEST(IniSetting, UnknownContentSurvivesLoadAndSave) {
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("Voltaris.ini"));
    // The input has a comment, an unknown section before the known ones, an unknown key, blank
    // lines, ItemName2 ahead of ItemName1, and a non-ASCII name.
    WriteFile(path, "; written by hand\r\n[Extra]\r\nFoo=bar\r\n\r\n[Comm]\r\nUnknownKey=1\r\nCommType=1\r\n"
                    "ReceiveInterval=5\r\n\r\n[LogItem]\r\nItemName2=\r\nItemName1=Cap\u00e9\r\n");
    CIniSetting s;
    s.Load(path);
    EXPECT_EQ(s.CommType, 1);
    EXPECT_EQ(s.ReceiveInterval, 5);
    EXPECT_EQ(s.LogItem[0].ItemName, QStringLiteral("Cap\u00e9"));
    // An empty value still counts as present, while ItemName3, which is missing, takes its
    // default.
    EXPECT_EQ(s.LogItem[1].ItemName, QString()); // present but empty stays empty
    EXPECT_EQ(s.LogItem[2].ItemName, QStringLiteral("TimeToFull"));
    ASSERT_TRUE(s.Save(path));

    const QByteArray bytes = ReadFile(path);
    // Existing lines stay where they were. The missing I2cClock is added at the end of [Comm],
    // before the blank line that closed that section.
    EXPECT_TRUE(bytes.startsWith(
        "; written by hand\r\n[Extra]\r\nFoo=bar\r\n\r\n[Comm]\r\nUnknownKey=1\r\nCommType=1\r\n"
        "ReceiveInterval=5\r\nI2cClock=100\r\n\r\n[LogItem]\r\nItemName2=\r\n"))
        << bytes.toStdString();
    const QStringList keys = KeysInOrder(path);
    EXPECT_LT(keys.indexOf(QStringLiteral("Extra/Foo")), keys.indexOf(QStringLiteral("Comm/UnknownKey")));
    // [Initial] was not in the input, so it is appended whole after every existing section.
    EXPECT_EQ(keys.last(), QStringLiteral("Initial/AdjustmentPack5")); // new section goes to the end

    // A second load shows that the non-ASCII name and the empty name survive the round trip.
    CIniSetting again;
    again.Load(path);
    EXPECT_EQ(again.LogItem[0].ItemName, QStringLiteral("Cap\u00e9"));
    EXPECT_EQ(again.LogItem[1].ItemName, QString());
}

TEST(IniSetting, ReadOnlyFileOrFolderFailsSilentlyAndKeepsTheFile) {
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("Voltaris.ini"));
    const QByteArray original = "[Comm]\r\nReceiveInterval=7\r\n";
    WriteFile(path, original);
    // The file is made read-only, so Save must fail without touching its bytes.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    CIniSetting s;
    s.Load(path);
    s.ReceiveInterval = 9;
    EXPECT_FALSE(s.Save(path));
    EXPECT_EQ(ReadFile(path), original);

    CTestDir other;
    const QString inReadOnlyDir = other.File(QStringLiteral("Voltaris.ini"));
    // With no file and a folder that takes no new files, Save fails and creates nothing.
    QFile::setPermissions(other.Path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(s.Save(inReadOnlyDir));
    EXPECT_FALSE(QFile::exists(inReadOnlyDir));
    QFile::setPermissions(other.Path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Only the folder is read-only, so Save writes straight into the existing file instead of adding
// any file beside it.
TEST(IniSetting, AWritableFileInAReadOnlyFolderIsWrittenInPlace) {
    // A portable copy on a write-protected folder, handed out with its own prepared settings file.
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("Voltaris.ini"));
    WriteFile(path, "; prepared by the lab\r\n[Comm]\r\nReceiveInterval=7\r\n");
    QFile::setPermissions(dir.Path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    CIniSetting s;
    s.Load(path);
    EXPECT_EQ(s.ReceiveInterval, 7u);
    s.ReceiveInterval = 9;
    EXPECT_TRUE(s.Save(path));
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Voltaris.ini")})
        << "nothing new appears in the read-only folder";
    QFile::setPermissions(dir.Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray saved = ReadFile(path);
    // The comment line stays first, and the changed value is written on its old line.
    EXPECT_TRUE(saved.startsWith("; prepared by the lab\r\n[Comm]\r\nReceiveInterval=9\r\n")) << saved.constData();
}

TEST(IniSetting, LongNamesAreReadUpTo511Characters) {
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("Voltaris.ini"));
    // 600 characters are offered, but only the first 511 are kept.
    WriteFile(path, "[LogItem]\nItemName1=" + QByteArray(600, 'n') + "\n");
    CIniSetting s;
    s.Load(path);
    EXPECT_EQ(s.LogItem[0].ItemName.size(), 511);
}

} // namespace
