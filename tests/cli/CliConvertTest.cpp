/*
 * Runs the convert and settings commands on a hand-made normal-mode log and checks the files they
 * write. The cases are normal to extended and back byte for byte, rewrites in the same mode, CSV
 * with chosen columns, files that cannot be read or written, a file with no records, and the
 * settings a later simulated measurement names. NormalLog supplies the input with CRLF endings and
 * values at their limits. Version puts the build's own version text into its header, so the
 * expected bytes match whatever build runs. DataLines keeps only record lines, so records can be
 * counted and split into fields.
 */
#include "common/VersionInfo.h"
#include "tests/cli/CliRig.h"

#include <gtest/gtest.h>

namespace {

QByteArray Version() {
    // Latin-1 bytes, so the version text can be joined into the byte strings NormalLog and the
    // expected headers are built from.
    return GetVersionText(kVersionText).toLatin1();
}

// A normal-mode log as the window writes it: SOLO, QX81B, 5 s; extreme values included.
QByteArray NormalLog() {
    // The second and third records hold boundary values such as 65535, 32767, -32768, -1 and
    // -273.2; the tests below use them to see that each field lands in its own item and survives
    // the round trip.
    return "<<Information>> Detect IC : QX81B    Period of measure : 5s    CommType : SOLO    GUI : " +
           Version() +
           "\r\n"
           "<<Title>> Date/Time,RSOC[%],Temp[C],Volt[mV],ITE[(x10)%],Temp2[C],Acurrent[uV],MaxCellVolt[mV],"
           "MinCellVolt[mV],MinDcurrent[uV]\r\n"
           "2021/03/04 05:06:07,85,25.3,3912,853,25.1,-120,3915,3909,-15\r\n"
           "2021/03/04 05:06:12,84,-10.1,3900,-1,2.3,32767,65535,0,-32768\r\n"
           "2021/12/31 23:59:59,0,-273.2,65535,1000,-273.2,-32768,0,65535,32767\r\n";
}

QStringList DataLines(const QByteArray& file) {
    QStringList lines;
    for (const QByteArray& line : file.split('\n')) {
        // Header lines start with "<<", so only records begin with a digit; trimmed() also drops
        // the trailing \r left after splitting on \n.
        if (!line.isEmpty() && line[0] >= '0' && line[0] <= '9') {
            lines << QString::fromLatin1(line.trimmed());
        }
    }
    return lines;
}

// Sends the normal log to extended mode and back, and checks that an explicit same-mode request
// leaves a file as it was.
TEST(CliConvert, NormalAndExtendedRoundTrip) {
    const CCliRig rig;
    const QString normal = rig.File(QStringLiteral("normal.txt"));
    WriteFile(normal, NormalLog());
    const QString extended = rig.File(QStringLiteral("extended.txt"));
    const QString back = rig.File(QStringLiteral("back.txt"));
    const QString again = rig.File(QStringLiteral("again.txt"));

    // Without a mode, each file goes to the other mode.
    const CliResult toExtended =
        rig.Run({QStringLiteral("convert"), normal, QStringLiteral("--out"), extended});
    // No --normal or --extended was given, so the normal input is written in extended mode; the
    // run must print nothing at all.
    ASSERT_EQ(toExtended.status, 0) << toExtended.err.toStdString();
    EXPECT_TRUE(toExtended.out.isEmpty() && toExtended.err.isEmpty());
    const QByteArray ext = ReadFile(extended);
    EXPECT_TRUE(ext.startsWith(
        "<<Extended Mode LogData>>\r\n<<Information>> Detect IC : QX81B    Period of measure : "
        "5s    CommType : SOLO    GUI : " +
        Version() + "\r\n<<Title>> Date/Time,RSOC[%],Temp[C],Volt[mV],ITE,"))
        << ext.left(300).toStdString();
    const QStringList extLines = DataLines(ext);
    ASSERT_EQ(extLines.size(), 3);
    // Every extended record has 33 comma-separated fields, whatever the normal record held.
    EXPECT_EQ(extLines[0].split(QLatin1Char(',')).size(), 33);
    // The normal figures sit in their items: ITE (1), Temp2 (5, a Temp item), the currents and voltages.
    const QStringList f = extLines[1].split(QLatin1Char(','));
    // The second record traced into its extended fields: index 4 gets ITE -1, index 8 Temp2 2.3,
    // index 21 Acurrent 32767, index 24 MaxCellVolt 65535 and index 26 MinDcurrent -32768.
    EXPECT_EQ(f[4], QStringLiteral("-1"));
    EXPECT_EQ(f[8], QStringLiteral("2.3"));
    EXPECT_EQ(f[21], QStringLiteral("32767"));
    EXPECT_EQ(f[24], QStringLiteral("65535"));
    EXPECT_EQ(f[26], QStringLiteral("-32768"));

    const CliResult toNormal = rig.Run({QStringLiteral("convert"), extended, QStringLiteral("--out"), back});
    ASSERT_EQ(toNormal.status, 0) << toNormal.err.toStdString();
    // Header text, record values and CRLF endings all come back unchanged, so the extended file
    // carries everything the normal file needs.
    EXPECT_EQ(ReadFile(back), NormalLog()); // byte for byte

    // The same mode on request: an extended file written as an extended file again is unchanged.
    const CliResult same = rig.Run(
        {QStringLiteral("convert"), extended, QStringLiteral("--out"), again, QStringLiteral("--extended")});
    ASSERT_EQ(same.status, 0) << same.err.toStdString();
    // Rewriting an extended file as extended gives the same bytes as the first conversion.
    EXPECT_EQ(ReadFile(again), ext);
    const CliResult normalToNormal = rig.Run(
        {QStringLiteral("convert"), normal, QStringLiteral("--out"), again, QStringLiteral("--normal")});
    ASSERT_EQ(normalToNormal.status, 0);
    // The normal-to-normal rewrite overwrites the same output file and must reproduce the input
    // exactly.
    EXPECT_EQ(ReadFile(again), NormalLog());
}

// Writes CSV with columns picked by name, by number and by range, with item names taken from the
// settings file.
TEST(CliConvert, CsvWithChosenColumns) {
    const CCliRig rig;
    // Item 1 is renamed to a name containing a comma and item 5 to Ambient; the CSV headers below
    // use these names.
    WriteFile(rig.SettingsPath(), "[LogItem]\r\nItemName1=Ite,x\r\nItemName5=Ambient\r\n");
    const QString normal = rig.File(QStringLiteral("normal.txt"));
    WriteFile(normal, NormalLog());
    const QString csv = rig.File(QStringLiteral("out.csv"));
    const struct {
        const char* columns;
        QByteArray file;
    } cases[] = {
        {"Time,RSOC,ambient",
         "Time,RSOC,Ambient\r\n05:06:07,85,25.1\r\n05:06:12,84,2.3\r\n23:59:59,0,-273.2\r\n"},
        // Numbers and ranges; an item name with a comma is quoted in the header.
        {"6,1-2", "Date,Time,\"Ite,x\"\r\n2021/03/04,05:06:07,853\r\n2021/03/04,05:06:12,-1\r\n2021/12/"
                  "31,23:59:59,1000\r\n"},
    };
    // In the second case "6,1-2" comes out as Date, Time, then item 6, so columns follow their
    // order in the log rather than the order given. In the first case "ambient" matches Ambient
    // regardless of case, and Time alone prints the clock time without the date.
    for (const auto& c : cases) {
        const CliResult r = rig.Run({QStringLiteral("convert"), normal, QStringLiteral("--out"), csv,
                                     QStringLiteral("--csv"), QString::fromLatin1(c.columns)});
        ASSERT_EQ(r.status, 0) << c.columns << r.err.toStdString();
        EXPECT_EQ(ReadFile(csv), c.file) << c.columns;
    }
    const CliResult all = rig.Run(
        {QStringLiteral("convert"), normal, QStringLiteral("--out"), csv, QStringLiteral("--csv=all")});
    ASSERT_EQ(all.status, 0);
    const QList<QByteArray> lines = ReadFile(csv).split('\n');
    // With --csv=all the first record has 33 commas, that is 34 columns; date and time are
    // separate columns here, unlike in the log.
    EXPECT_EQ(lines[1].count(','), 33);
}

// Each failure exits with status 1 and exactly one error line, which starts with the program
// prefix and the reason.
TEST(CliConvert, FilesThatCannotBeReadOrWritten) {
    const CCliRig rig;
    const QString normal = rig.File(QStringLiteral("normal.txt"));
    WriteFile(normal, NormalLog());
    const QString existing = rig.File(QStringLiteral("existing.txt"));
    WriteFile(existing, "keep me\r\n");
    const struct {
        QString in;
        QString out;
        const char* reason;
    } cases[] = {
        {rig.File(QStringLiteral("missing.txt")), rig.File(QStringLiteral("o.txt")), "Cannot open"},
        {normal, rig.File(QStringLiteral("no/folder/o.txt")), "Cannot create"},
        {normal, rig.File(QString()), "Cannot create"}, // the output is a folder
    };
    // The cases are an unreadable input, an output in a folder that does not exist, and an output
    // path that is the rig's folder itself.
    for (const auto& c : cases) {
        const CliResult r = rig.Run({QStringLiteral("convert"), c.in, QStringLiteral("--out"), c.out});
        EXPECT_EQ(r.status, 1) << c.reason;
        ASSERT_EQ(r.ErrLines().size(), 1) << r.err.toStdString();
        EXPECT_TRUE(
            r.ErrLines()[0].startsWith(QStringLiteral("voltaris-cli: ") + QString::fromLatin1(c.reason)))
            << r.ErrLines()[0].toStdString();
    }
    // An item name the log file's code page cannot hold fails the write and keeps the older file.
    WriteFile(rig.SettingsPath(), QStringLiteral("[LogItem]\r\nItemName1=\u4e2d\r\n").toUtf8());
    // The item name cannot be encoded in the log's code page, so the write fails; the check that
    // follows shows the existing file is not truncated before encoding succeeds.
    const CliResult r = rig.Run(
        {QStringLiteral("convert"), normal, QStringLiteral("--out"), existing, QStringLiteral("--extended")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadFile(existing), QByteArray("keep me\r\n"));
}

// Input with no records still converts; a single warning line names the file.
TEST(CliConvert, AFileWithoutRecordsIsConvertedWithAWarning) {
    const CCliRig rig;
    const QString empty = rig.File(QStringLiteral("not-a-log.txt"));
    WriteFile(empty, "garbage\r\n");
    const QString out = rig.File(QStringLiteral("o.txt"));
    const CliResult r = rig.Run({QStringLiteral("convert"), empty, QStringLiteral("--out"), out});
    // The warning does not change the status; the output is still written with the extended
    // header, because the default goes to extended mode.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.ErrLines(),
              QStringList{QStringLiteral("voltaris-cli: warning: \"%1\" holds no log records").arg(empty)});
    EXPECT_TRUE(ReadFile(out).startsWith("<<Extended Mode LogData>>\r\n"));

    // A log with records converts silently.
    const QString normal = rig.File(QStringLiteral("normal.txt"));
    // A real log through the same command must leave stderr empty, so the warning above is caused
    // only by the missing records.
    WriteFile(normal, NormalLog());
    const CliResult quiet = rig.Run({QStringLiteral("convert"), normal, QStringLiteral("--out"), out});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();
}

// The settings command prints the settings file path and then its values; given options, it
// changes them.
TEST(CliConvert, TheSettingsCommandAloneWritesTheSettings) {
    const CCliRig rig;
    const CliResult shown = rig.Run({QStringLiteral("settings")});
    ASSERT_EQ(shown.status, 0);
    // Before anything is written these are the shown defaults: 1 s, I2C, 100 kHz.
    EXPECT_EQ(shown.OutLines(), (QStringList{QStringLiteral("Settings file: ") + rig.SettingsPath(),
                                             QStringLiteral("Period of measure: 1 s"),
                                             QStringLiteral("Communication type: I2C"),
                                             QStringLiteral("I2C clock frequency: 100 kHz")}));
    const CliResult changed =
        rig.Run({QStringLiteral("settings"), QStringLiteral("--period"), QStringLiteral("60"),
                 QStringLiteral("--type"), QStringLiteral("SOLO"), QStringLiteral("--clock=400")});
    ASSERT_EQ(changed.status, 0) << changed.err.toStdString();
    const CliResult again = rig.Run({QStringLiteral("settings")});
    // mid(1) skips the path line, which does not change between runs.
    EXPECT_EQ(again.OutLines().mid(1), (QStringList{QStringLiteral("Period of measure: 60 s"),
                                                    QStringLiteral("Communication type: SOLO"),
                                                    QStringLiteral("I2C clock frequency: 400 kHz")}));
    // A measurement log names what the settings file says.
    const QString out = rig.File(QStringLiteral("run.txt"));
    // --simulate comes before the command. The measurement log header must carry the stored period
    // and type, 60s and SOLO.
    const CliResult run = rig.Run({QStringLiteral("--simulate"), QStringLiteral("measure"),
                                   QStringLiteral("--out"), out, QStringLiteral("--count=1")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(ReadFile(out).contains("Period of measure : 60s    CommType : SOLO    GUI : "));
}

} // namespace
