/*
 * Tests the CLI's measure command against a simulated sub board, checking that the log file it
 * writes is the one the window writes and that the window's loader reads it back. Runs end by a
 * record count, a duration, SIGINT or SIGTERM, SIGKILL or a failure, and each end is checked for
 * its exit status, its single stderr line and the number of complete data lines left in the file.
 * CCliRig starts the process and reads the HID record, and LoadLog feeds the result through
 * CLogFileLoader as the window would. A fast simulated board keeps the tests short while the
 * one-second measuring period still applies.
 */
#include "common/VersionInfo.h"
#include "log/LogFileLoader.h"
#include "tests/cli/CliRig.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString kSim = QStringLiteral("--simulate");
// Measurement blocks every 50 ms, of which the 1 s period keeps one per second.
const QString kQuickBoard = QStringLiteral("--simulate-interval=50");

// The records a load produced together with the loader's own result flags, so tests can check
// both.
struct Loaded {
    CLogRecords records;
    LogLoadResult result;
};

// The file as the window's "Load LogFile" reads it.
Loaded LoadLog(const QString& path, bool extendedProgram) {
    Loaded l;
    CLogFileLoader loader;
    EXPECT_TRUE(loader.Open(path).ok) << path.toStdString();
    // extendedProgram tells the loader whether the reading program runs in extended mode; the
    // result's extendedFile says whether the file itself was one.
    l.result = loader.Load(l.records, 0, extendedProgram);
    EXPECT_FALSE(l.result.readError);
    return l;
}

// Every record is a plausible sample of the simulated battery, stamped with a real time.
void ExpectPlausible(const CLogRecords& records) {
    // Bounds are loose on purpose, only to catch zeroed or garbled fields: a year from 2000, RSOC
    // at most 100, more than 2000 mV and above -40 °C.
    for (size_t i = 0; i < records.size(); ++i) {
        const LOGDATA& r = records[i];
        EXPECT_GE(r.Year, 2000) << i;
        EXPECT_LE(r.Rsoc, 100u) << i;
        EXPECT_GT(r.Volt, 2000) << i;
        EXPECT_GT(r.Temp, -40.0) << i;
    }
}

TEST(CliMeasure, WritesTheLogFileOfTheWindow) {
    const CCliRig rig;
    const QString out = rig.File(QStringLiteral("run.txt"));
    QElapsedTimer timer;
    timer.start();
    // --count 3 ends the run after three data lines, and status 0 is the normal end.
    const CliResult r = rig.Run({kSim, kQuickBoard, QStringLiteral("measure"), QStringLiteral("--out"), out,
                                 QStringLiteral("--count"), QStringLiteral("3")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString(); // no progress lines when stderr is no terminal
    // Three samples on the 1 s grid span at least two periods, however fast the board sends.
    EXPECT_GE(timer.elapsed(), 1800);

    const QByteArray bytes = ReadFile(out);
    // The header must match byte for byte, including CRLF line ends and the GUI version text the
    // CLI shares with the window.
    const QByteArray header =
        "<<Information>> Detect IC : QX81A    Period of measure : 1s    I2C clock frequency : "
        "100kHz    GUI : " +
        GetVersionText(kVersionText).toLatin1() +
        "\r\n<<Title>> Date/Time,RSOC[%],Temp[C],Volt[mV],ITE[(x10)%],Temp2[C],Acurrent[uV],"
        "MaxCellVolt[mV],MinCellVolt[mV],MinDcurrent[uV]\r\n";
    EXPECT_TRUE(bytes.startsWith(header)) << bytes.left(400).toStdString();
    const QStringList lines = CompleteDataLines(out);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    for (const QString& line : lines) {
        // Nine commas give the ten columns of the title line.
        EXPECT_EQ(line.count(QLatin1Char(',')), 9) << line.toStdString();
    }
    const Loaded loaded = LoadLog(out, false);
    EXPECT_EQ(loaded.records.size(), 3u);
    EXPECT_FALSE(loaded.result.extendedFile);
    ExpectPlausible(loaded.records);
}

TEST(CliMeasure, ExtendedModeForTheBoardAndTheFile) {
    const CCliRig rig;
    // The settings file names log items 1 and 29, and those names must turn up in the extended
    // title; ReceiveInterval stays 1 as in the rig's default.
    WriteFile(rig.SettingsPath(),
              "[Comm]\r\nReceiveInterval=1\r\n[LogItem]\r\nItemName1=First\r\nItemName29=Last\r\n");
    const QString out = rig.File(QStringLiteral("ext.txt"));
    const QString record = rig.File(QStringLiteral("record.txt"));
    const CliResult r =
        rig.Run({QStringLiteral("--simulate=QX81C"), kQuickBoard, QStringLiteral("--simulate-record"), record,
                 QStringLiteral("measure"), QStringLiteral("--out=") + out, QStringLiteral("--count=2"),
                 QStringLiteral("--extended")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QByteArray bytes = ReadFile(out);
    EXPECT_TRUE(bytes.startsWith("<<Extended Mode LogData>>\r\n<<Information>> Detect IC : QX81C    "));
    EXPECT_TRUE(bytes.contains("\r\n<<Title>> Date/Time,RSOC[%],Temp[C],Volt[mV],First,"));
    EXPECT_TRUE(bytes.contains(",Last\r\n"));
    const QStringList lines = CompleteDataLines(out);
    ASSERT_EQ(lines.size(), 2);
    // Date/Time, RSOC, Temp and Volt plus 29 extended items make 33 fields, so 32 commas.
    EXPECT_EQ(lines[0].count(QLatin1Char(',')), 32);
    const Loaded loaded = LoadLog(out, true);
    EXPECT_TRUE(loaded.result.extendedFile);
    EXPECT_EQ(loaded.records.size(), 2u);
    ExpectPlausible(loaded.records);
    // The board was told the extended mode (P35).
    const std::vector<HidReport> set = WithCode(ReadRecord(record), CMD_SET_COMM);
    ASSERT_FALSE(set.empty());
    // CMD_SET_COMM reports carry the extended flag at payload byte 35; the first one sent must
    // have it set.
    EXPECT_EQ(P(set[0], 35), 1);
}

TEST(CliMeasure, ADurationEndsTheRun) {
    const CCliRig rig;
    const QString out = rig.File(QStringLiteral("run.txt"));
    QElapsedTimer timer;
    timer.start();
    const CliResult r = rig.Run({kSim, kQuickBoard, QStringLiteral("measure"), QStringLiteral("--out"), out,
                                 QStringLiteral("--duration"), QStringLiteral("2s")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // A 2 s run on a 1 s grid may cut its first or last sample, so anywhere from one to four lines
    // is accepted.
    EXPECT_GE(timer.elapsed(), 2000);
    const qsizetype lines = CompleteDataLines(out).size();
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 4);
}

TEST(CliMeasure, SignalsStopTheBoardAndFinishTheFile) {
    // Two runs at once, each on its own simulated board and file: neither disturbs the other.
    const CCliRig rig;
    // The first run gets SIGINT and the second SIGTERM, so both stop paths are covered in one
    // test.
    const int stopSignals[] = {SIGINT, SIGTERM};
    std::unique_ptr<QProcess> runs[2];
    for (int i = 0; i < 2; ++i) {
        runs[i] = rig.Start({kSim, kQuickBoard, QStringLiteral("--simulate-record"),
                             rig.File(QStringLiteral("record%1.txt").arg(i)), QStringLiteral("measure"),
                             QStringLiteral("--out"), rig.File(QStringLiteral("run%1.txt").arg(i))});
    }
    for (int i = 0; i < 2; ++i) {
        // Both runs must be measuring before the signals go out, or there would be no stop to
        // check.
        ASSERT_TRUE(WaitForDataLines(rig.File(QStringLiteral("run%1.txt").arg(i)), 2));
    }
    for (int i = 0; i < 2; ++i) {
        ::kill(static_cast<pid_t>(runs[i]->processId()), stopSignals[i]);
    }
    for (int i = 0; i < 2; ++i) {
        const CliResult r = CCliRig::Finish(*runs[i]);
        // A stop by signal is a normal end of the command, so the exit status is 0 rather than -1.
        EXPECT_EQ(r.status, 0) << "signal " << stopSignals[i] << ": " << r.err.toStdString();
        const QString out = rig.File(QStringLiteral("run%1.txt").arg(i));
        const qsizetype lines = CompleteDataLines(out).size();
        EXPECT_GE(lines, 2);
        EXPECT_TRUE(ReadFile(out).endsWith("\r\n"));
        // The loader must find exactly the complete lines, so the signal left no half-written line
        // at the end.
        EXPECT_EQ(LoadLog(out, false).records.size(), static_cast<size_t>(lines));
        // "Stop measure" went to the board after "Start measure".
        const std::vector<HidReport> reports = ReadRecord(rig.File(QStringLiteral("record%1.txt").arg(i)));
        ASSERT_GE(reports.size(), 3u);
        EXPECT_EQ(P(reports.back(), 0), CMD_STOP);
        EXPECT_EQ(P(reports.back(), 1), kStopStartKey);
        // Exactly three CMD_START reports must appear in each record.
        EXPECT_EQ(WithCode(reports, CMD_START).size(), 3u);
    }
}

TEST(CliMeasure, AKilledRunLeavesAFileTheWindowLoads) {
    const CCliRig rig;
    const QString out = rig.File(QStringLiteral("killed.txt"));
    const std::unique_ptr<QProcess> run =
        rig.Start({kSim, kQuickBoard, QStringLiteral("measure"), QStringLiteral("--out"), out});
    ASSERT_TRUE(WaitForDataLines(out, 3));
    ::kill(static_cast<pid_t>(run->processId()), SIGKILL);
    const CliResult r = CCliRig::Finish(*run);
    // CCliRig::Finish reports -1 for any process that did not exit normally, so a SIGKILL shows as
    // -1 and not as a signal number.
    EXPECT_EQ(r.status, -1); // killed, not ended

    const QStringList lines = CompleteDataLines(out);
    ASSERT_GE(lines.size(), 3);
    const Loaded loaded = LoadLog(out, false);
    // Every complete line is a record; only a line cut by the kill may add a damaged last one.
    ASSERT_GE(loaded.records.size(), static_cast<size_t>(lines.size()));
    ASSERT_LE(loaded.records.size(), static_cast<size_t>(lines.size()) + 1);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Field indexes follow the title: 1 is RSOC, 3 Volt and 9 MinDcurrent, each compared as
        // the decimal text the file holds.
        const QStringList fields = lines[i].split(QLatin1Char(','));
        const LOGDATA& record = loaded.records[static_cast<size_t>(i)];
        EXPECT_EQ(QString::number(record.Rsoc), fields[1]) << i;
        EXPECT_EQ(QString::number(record.Volt), fields[3]) << i;
        EXPECT_EQ(QString::number(record.MinDcurrent), fields[9]) << i;
    }
    // Only the records of complete lines are checked for plausibility, because a line cut by the
    // kill may load as nonsense.
    CLogRecords complete;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        complete.push_back(loaded.records[static_cast<size_t>(i)]);
    }
    ExpectPlausible(complete);
}

// Each failing end has the window's message and status, and the file keeps only what was measured
// before it, or does not exist when the failure came before measuring.
TEST(CliMeasure, EndsAsTheWindowDoes) {
    const CCliRig rig;
    const QString record = rig.File(QStringLiteral("record.txt"));
    const struct {
        QStringList options;
        QString out;
        int status;
        const char* reason;
        // With -1 the output file must not exist; otherwise the file must hold exactly that many
        // complete lines, all loadable.
        int lines; // -1: no file at all
    } cases[] = {
        // After two records the board reports failed exchanges: the run ends with the window's message.
        {{QStringLiteral("--simulate-interval=20"), QStringLiteral("--simulate-fault=comm-error:2")},
         rig.File(QStringLiteral("comm.txt")),
         5,
         "Communication error",
         2},
        {{kQuickBoard, QStringLiteral("--simulate-fault=unplug:1")},
         rig.File(QStringLiteral("unplug.txt")),
         6,
         "Disconnect the USB device",
         1},
        {{QStringLiteral("--device=SB-9")},
         rig.File(QStringLiteral("none.txt")),
         3,
         "Sub board was not found",
         -1},
        {{QStringLiteral("--simulate-fault=silent")},
         rig.File(QStringLiteral("silent.txt")),
         4,
         "No answer from the sub board",
         -1},
        {{QStringLiteral("--simulate-record=") + record},
         rig.File(QStringLiteral("no/such/folder/run.txt")),
         1,
         "Cannot create",
         -1},
    };
    for (const auto& c : cases) {
        // Every case asks for ten records, so any case that ends sooner shows its failure path.
        const CliResult r = rig.Run(QStringList{kSim} + c.options +
                                    QStringList{QStringLiteral("measure"), QStringLiteral("--out"), c.out,
                                                QStringLiteral("--count"), QStringLiteral("10")});
        EXPECT_EQ(r.status, c.status) << c.reason << "\n" << r.err.toStdString();
        // Exactly one stderr line is allowed, and it must start with the case's reason; the rest
        // of the line is not checked.
        ASSERT_EQ(r.ErrLines().size(), 1) << r.err.toStdString();
        EXPECT_TRUE(
            r.ErrLines()[0].startsWith(QStringLiteral("voltaris-cli: ") + QString::fromLatin1(c.reason)))
            << r.ErrLines()[0].toStdString();
        if (c.lines < 0) {
            EXPECT_FALSE(QFile::exists(c.out)) << c.reason;
        } else {
            EXPECT_EQ(CompleteDataLines(c.out).size(), c.lines) << c.reason;
            EXPECT_EQ(LoadLog(c.out, false).records.size(), static_cast<size_t>(c.lines));
        }
    }
    // A file that cannot be created stops the command before the board starts measuring.
    EXPECT_TRUE(WithCode(ReadRecord(record), CMD_START).empty());
    EXPECT_FALSE(WithCode(ReadRecord(record), CMD_SET_COMM).empty());
}

} // namespace
