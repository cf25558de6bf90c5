/*
 * Checks that writing logs, loading them back and exporting CSV do not depend on the C or Qt
 * default locale. WriteAndLoad writes one example record as a normal log file, an extended log
 * file and a CSV file, then reads each log file back. The test runs it once under the starting
 * locales and once under a German comma-decimal locale. All three outputs must match byte for
 * byte, and the loaded figures must keep their decimal values.
 */
#include "log/CsvExport.h"
#include "log/LogFileLoader.h"
#include "log/LogFileWriter.h"

#include "tests/log/LogTestData.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <string>

namespace {

// Writes a log file in both modes and a CSV file, and loads the log files back.
struct Outputs {
    QByteArray normal;
    QByteArray extended;
    QByteArray csv;
    // Both log files are loaded in the loop, so these end up holding the values read from the
    // extended file, the last one written.
    double loadedTemp = 0;
    double loadedTemp2 = 0;
    uint32_t loadedItem4 = 0;
};

// The file names inside `folder` are fixed, so each run needs a folder of its own or it would
// overwrite the other run's files.
Outputs WriteAndLoad(const QString& folder) {
    CIniSetting settings;
    CLogRecords records;
    AppendRecord(records, ExampleRecord(), 0);
    Outputs out;
    for (bool extended : {false, true}) {
        const QString path = folder + (extended ? QStringLiteral("/ext.txt") : QStringLiteral("/normal.txt"));
        const LogFileHeader h =
            MakeLogFileHeader(settings, extended, QStringLiteral("QX81A"), QStringLiteral("Version 1.0.0.0"));
        EXPECT_TRUE(WriteLogFile(path, records, h).ok);
        (extended ? out.extended : out.normal) = ReadFile(path);
        CLogFileLoader loader;
        EXPECT_TRUE(loader.Open(path).ok);
        CLogRecords loaded;
        // Exactly one data line is expected, matching the single record appended at row 0.
        EXPECT_EQ(loader.Load(loaded, 0, true).dataLines, 1u);
        if (!loaded.empty()) {
            out.loadedTemp = loaded[0].Temp;
            out.loadedTemp2 = loaded[0].Temp2;
            out.loadedItem4 = loaded[0].Item[kItemTemp2];
        }
    }
    const QString csv = folder + QStringLiteral("/all.csv");
    EXPECT_TRUE(SaveCsvFile(csv, records, settings.LogItem, CCsvColumnChecks()).ok);
    out.csv = ReadFile(csv);
    return out;
}

TEST(LogLocale, CommaDecimalLocaleChangesNothing) {
    CTestDir plainDir;
    const Outputs plain = WriteAndLoad(plainDir.Path());
    // Pins the plain run's dot-decimal format (Temp, Volt, Ite, Temp2), so the comparisons below
    // cannot pass with both runs wrong in the same way.
    EXPECT_TRUE(plain.normal.contains("25.3,3912,853,25.1,"));

    // The name is copied into a std::string because the pointer setlocale returns may be
    // overwritten by the next setlocale call.
    const std::string saved = setlocale(LC_ALL, nullptr);
    const QLocale savedQt;
    // A failed setlocale leaves the locale unchanged, so a skip needs no restore.
    if (!setlocale(LC_ALL, "de_DE.UTF-8")) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CTestDir commaDir;
    const Outputs comma = WriteAndLoad(commaDir.Path());
    // Both locales are restored right after the comma run, before any comparison.
    setlocale(LC_ALL, saved.c_str());
    QLocale::setDefault(savedQt);

    EXPECT_EQ(comma.normal, plain.normal);
    EXPECT_EQ(comma.extended, plain.extended);
    EXPECT_EQ(comma.csv, plain.csv);
    EXPECT_EQ(comma.loadedTemp, 25.3);
    EXPECT_EQ(comma.loadedTemp2, 25.1);
    // 2983 is the raw 0.1 K word ExampleRecord stores for 25.1 C.
    EXPECT_EQ(comma.loadedItem4, 2983u);
}

} // namespace
