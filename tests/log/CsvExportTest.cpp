#include "log/CsvExport.h"

#include "tests/log/LogTestData.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>

#include <string>

namespace {

CCsvColumnChecks Only(std::initializer_list<int> columns) {
    CCsvColumnChecks checks;
    checks.ClickAll(); // everything off
    for (int j : columns) {
        checks.ClickColumn(j);
    }
    return checks;
}

TEST(CsvExport, CheckBoxRules) {
    CCsvColumnChecks checks;
    for (int i = 0; i < kCsvCheckCount; ++i) {
        EXPECT_TRUE(checks.IsTicked(i)) << i;
    }
    // Unticking one column unticks "All" and leaves the others.
    checks.ClickColumn(7);
    EXPECT_FALSE(checks.IsTicked(7));
    EXPECT_FALSE(checks.IsTicked(kCsvAllCheck));
    EXPECT_TRUE(checks.IsTicked(6));
    // Ticking it again by hand does not tick "All".
    checks.ClickColumn(7);
    EXPECT_TRUE(checks.IsTicked(7));
    EXPECT_FALSE(checks.IsTicked(kCsvAllCheck));
    // "All" unticked: a click ticks all 35; a second click unticks all 35.
    checks.ClickAll();
    for (int i = 0; i < kCsvCheckCount; ++i) {
        EXPECT_TRUE(checks.IsTicked(i)) << i;
    }
    checks.ClickAll();
    EXPECT_FALSE(checks.AnyTicked());
    // Ticking a column while "All" is off leaves "All" off.
    checks.ClickColumn(0);
    EXPECT_TRUE(checks.AnyTicked());
    EXPECT_FALSE(checks.IsTicked(kCsvAllCheck));
    // "All" is not a column: a click on index 34 as a column does nothing.
    checks.ClickColumn(kCsvAllCheck);
    EXPECT_FALSE(checks.IsTicked(kCsvAllCheck));
}

TEST(CsvExport, TimeAndOneItem) {
    CTestDir dir;
    CIniSetting settings;
    CLogRecords records;
    AppendRecord(records, ExampleRecord(), 0);
    LOGDATA second = ExampleRecord();
    second.Second = 8;
    second.Item[3] = 0xFFFFFFFF;
    AppendRecord(records, second, 2); // a message row stood in between; it is not exported

    const QString path = dir.File(QStringLiteral("two.csv"));
    ASSERT_TRUE(SaveCsvFile(path, records, settings.LogItem, Only({1, 5 + 3})).ok);
    EXPECT_EQ(ReadFile(path).toStdString(), "Time,BatteryStatus\r\n05:06:07,103\r\n05:06:08,-1\r\n");

    // An empty log: the header line only.
    CLogRecords none;
    ASSERT_TRUE(SaveCsvFile(path, none, settings.LogItem, Only({1, 5 + 3})).ok);
    EXPECT_EQ(ReadFile(path).toStdString(), "Time,BatteryStatus\r\n");
}

TEST(CsvExport, AllColumnsByTheirOwnModes) {
    CTestDir dir;
    CIniSetting settings;
    settings.LogItem[2].ItemMode = kModeHex32; // item 3 keeps its own field
    settings.LogItem[28].ItemMode = kModeHex32;
    CLogRecords records;
    LOGDATA r = ExampleRecord();
    r.Item[2] = 0x0001;
    r.Item[3] = 0x0002;
    AppendRecord(records, r, 0);

    std::string header = "Date,Time,RSOC,Temp,Volt";
    for (const tagLOGITEM& item : settings.LogItem) {
        header += "," + item.ItemName.toStdString();
    }
    // Defaults: item 4 Temp, items 10 to 15 Hex16, the rest Dec.
    std::string line = "2021/03/04,05:06:07,85,25.3,3912,853,101,0x00020001,2,25.1,105,106,107,108,109,"
                       "0x006e,0x006f,0x0070,0x0071,0x0072,0x0073,116,-120,118,119,3915,3909,-15,123,124,125,"
                       "126,127,0x00000080";
    const QString path = dir.File(QStringLiteral("all.csv"));
    ASSERT_TRUE(SaveCsvFile(path, records, settings.LogItem, CCsvColumnChecks()).ok);
    EXPECT_EQ(ReadFile(path).toStdString(), header + "\r\n" + line + "\r\n");
}

TEST(CsvExport, QuotedNamesAndFailures) {
    const struct {
        const char* name;
        const char* field;
    } cases[] = {
        {"plain", "plain"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"", ""},
        {"two\nlines", "\"two\nlines\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvQuote(QString::fromUtf8(c.name)), QString::fromUtf8(c.field)) << c.name;
    }

    CTestDir dir;
    CIniSetting settings;
    settings.LogItem[0].ItemName = QStringLiteral("Volt,mV");
    settings.LogItem[1].ItemName = QStringLiteral("T\u00b0C");
    CLogRecords records;
    AppendRecord(records, ExampleRecord(), 0);
    const QString path = dir.File(QStringLiteral("q.csv"));
    ASSERT_TRUE(SaveCsvFile(path, records, settings.LogItem, Only({0, 5, 6})).ok);
    EXPECT_EQ(ReadFile(path).toStdString(), "Date,\"Volt,mV\",T\xb0"
                                            "C\r\n2021/03/04,853,101\r\n");

    // A name Windows-1252 cannot hold: refused with the reason, the earlier file kept.
    settings.LogItem[1].ItemName = QStringLiteral("\u03a9");
    const LogFileResult bad = SaveCsvFile(path, records, settings.LogItem, Only({0, 6}));
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.error.contains(QStringLiteral("U+03A9"))) << bad.error.toStdString();
    EXPECT_EQ(ReadFile(path).toStdString(), "Date,\"Volt,mV\",T\xb0"
                                            "C\r\n2021/03/04,853,101\r\n");
    // An unencodable name in a column that is not exported does not matter.
    EXPECT_TRUE(SaveCsvFile(path, records, settings.LogItem, Only({0})).ok);

    const QString missing = dir.File(QStringLiteral("gone/x.csv"));
    const LogFileResult cannot = SaveCsvFile(missing, records, settings.LogItem, CCsvColumnChecks());
    EXPECT_FALSE(cannot.ok);
    EXPECT_TRUE(cannot.error.contains(QDir::toNativeSeparators(missing))) << cannot.error.toStdString();
}

} // namespace
