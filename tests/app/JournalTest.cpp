// The recovery journal: the file itself, the window's use of it (kept while measuring, removed by a
// normal stop or exit, offered at the next start otherwise), and a window process killed mid-run.

#include "app/RecoveryJournal.h"
#include "link/ReceiveDispatch.h"
#include "log/LogFileLoader.h"
#include "log/LogItemFormat.h"
#include "tests/app/WindowFixture.h"

#include <cmath>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

LOGDATA Sample(int i) {
    LOGDATA r{};
    r.Year = 2026;
    r.Month = 12;
    r.Day = 12;
    r.Hour = static_cast<uint16_t>(10 + i / 3600);
    r.Minute = static_cast<uint16_t>(i / 60 % 60);
    r.Second = static_cast<uint16_t>(i % 60);
    r.Rsoc = static_cast<uint32_t>(90 - i % 91);
    r.Temp = 25.0 + i % 100 / 10.0;
    r.Volt = static_cast<uint16_t>(4000 - i % 1000);
    return r;
}

LogFileHeader Header() {
    CIniSetting settings;
    return MakeLogFileHeader(settings, false, QStringLiteral("QX81A"), QStringLiteral("Version 1.0.0.0"));
}

// The records of a log file as the loader reads them (normal mode).
CLogRecords LoadRecords(const QString& path) {
    CLogRecords records;
    CLogFileLoader loader;
    if (loader.Open(path).ok) {
        loader.Load(records, 0, false);
    }
    return records;
}

QString Key(const LOGDATA& r) {
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(RecordDateText(r), RecordTimeText(r))
        .arg(r.Rsoc)
        .arg(r.Volt)
        .arg(std::lround(r.Temp * 10));
}

const QString kQuestion = QStringLiteral("Recover the log of the interrupted measurement?");

// A program started with a plain fork and exec (ThreadSanitizer follows those, unlike the vfork-style
// start QProcess uses), its standard output read through a pipe.
class CHostProcess {
public:
    ~CHostProcess() {
        if (m_pid > 0) {
            Kill();
        }
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    bool Start(const QStringList& args) {
        std::vector<QByteArray> store;
        for (const QString& a : args) {
            store.push_back(a.toLocal8Bit());
        }
        std::vector<char*> argv;
        for (QByteArray& a : store) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        int fds[2];
        if (::pipe(fds) != 0) {
            return false;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        m_fd = fds[0];
        return m_pid > 0;
    }
    // The complete lines that came within `ms`; false once the output has ended.
    bool ReadLines(QStringList& lines, int ms) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            m_pending.append(buffer, n);
        }
        qsizetype nl;
        while ((nl = m_pending.indexOf('\n')) >= 0) {
            lines << QString::fromUtf8(m_pending.left(nl));
            m_pending.remove(0, nl + 1);
        }
        return true;
    }
    // Kills the process and returns the signal that ended it (0 when it had exited by itself).
    int Kill() {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    QByteArray m_pending;
};

} // namespace

TEST(RecoveryJournal, KeepsTheLogLineByLineAndRemovesItOnDiscard) {
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("state/Recovery.log")); // the folder is made on demand
    CLogRecords before;
    before.push_back(Sample(0));
    before.push_back(Sample(1));
    {
        CRecoveryJournal journal(path);
        EXPECT_FALSE(journal.HasOrphan());
        ASSERT_TRUE(journal.Begin(Header(), before).ok);
        ASSERT_TRUE(journal.WaitWritten()); // the records held at the start, written in the background
        journal.Append(Sample(2));
        EXPECT_TRUE(journal.IsActive());
        // Readable while it is still being written: every record so far is on disk.
        const CLogRecords read = LoadRecords(path);
        ASSERT_EQ(read.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Key(read[static_cast<size_t>(i)]), Key(Sample(i)));
        }
        journal.Discard();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_FALSE(journal.HasOrphan());
    }
}

TEST(RecoveryJournal, AJournalLeftBehindIsAnOrphanForTheNextOwnerOnly) {
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("Recovery.log"));
    {
        CRecoveryJournal first(path);
        ASSERT_TRUE(first.Begin(Header(), CLogRecords()).ok);
        first.Append(Sample(0));
        // A second instance while the first one runs: not its journal to offer or to write.
        CRecoveryJournal second(path);
        EXPECT_FALSE(second.HasOrphan());
        EXPECT_FALSE(second.Begin(Header(), CLogRecords()).ok);
        second.Discard();
        EXPECT_TRUE(QFile::exists(path));
    } // the first ends without a normal stop
    CRecoveryJournal next(path);
    EXPECT_TRUE(next.HasOrphan());
    EXPECT_EQ(LoadRecords(path).size(), 1u);
}

TEST(RecoveryJournal, APartialLastLineIsDroppedBeforeRecovery) {
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("Recovery.log"));
    {
        CRecoveryJournal journal(path);
        CLogRecords records;
        records.push_back(Sample(0));
        ASSERT_TRUE(journal.Begin(Header(), records).ok);
    }
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("2026/12/12,10:00:01,8"); // a line cut by the end of the process
    }
    CRecoveryJournal journal(path);
    ASSERT_TRUE(journal.HasOrphan());
    journal.DropPartialLine();
    const CLogRecords read = LoadRecords(path);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(Key(read[0]), Key(Sample(0)));
}

CLogRecords SampleLog(int count) {
    CLogRecords records;
    for (int i = 0; i < count; ++i) {
        records.push_back(Sample(i));
    }
    return records;
}

TEST(RecoveryJournal, TheLogHeldAtTheStartIsWrittenInTheBackgroundAndNewRecordsFollowIt) {
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("Recovery.log"));
    constexpr int kOld = 10000; // several of the background writer's writes
    CLogRecords log = SampleLog(kOld);
    CRecoveryJournal journal(path);
    journal.HoldNextBackfillForTest();
    ASSERT_TRUE(journal.Begin(Header(), log).ok);
    EXPECT_TRUE(journal.IsActive());
    // Begin wrote the header only: the old records are left to the background writer.
    EXPECT_EQ(LoadRecords(path).size(), 0u);
    // Meanwhile the window goes on: its log may even be cleared, and new records come.
    log.clear();
    journal.Append(Sample(kOld));
    journal.Append(Sample(kOld + 1));
    EXPECT_EQ(LoadRecords(path).size(), 0u) << "new records wait for the old ones";

    ASSERT_TRUE(journal.WaitWritten());
    journal.Append(Sample(kOld + 2)); // now written at once, by the caller
    const CLogRecords read = LoadRecords(path);
    ASSERT_EQ(read.size(), static_cast<size_t>(kOld + 3));
    for (int i = 0; i < kOld + 3; ++i) {
        ASSERT_EQ(Key(read[static_cast<size_t>(i)]), Key(Sample(i))) << i;
    }
}

TEST(RecoveryJournal, EndingOrRestartingWhileTheOldRecordsAreWrittenIsSafe) {
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("Recovery.log"));
    const CLogRecords log = SampleLog(5000);
    {
        CRecoveryJournal journal(path);
        journal.HoldNextBackfillForTest();
        ASSERT_TRUE(journal.Begin(Header(), log).ok);
        journal.Append(Sample(5000));
        journal.Discard(); // a stop before the writer got going
        EXPECT_FALSE(journal.IsActive());
        EXPECT_FALSE(QFile::exists(path));
        journal.Append(Sample(5001)); // no journal: nothing

        // The log cleared while measuring: the journal begins again with the (now short) log.
        journal.HoldNextBackfillForTest();
        ASSERT_TRUE(journal.Begin(Header(), log).ok);
        ASSERT_TRUE(journal.Begin(Header(), SampleLog(2)).ok);
        journal.Append(Sample(2));
        ASSERT_TRUE(journal.WaitWritten());
        EXPECT_EQ(LoadRecords(path).size(), 3u);

        // A window that ends without a normal stop leaves the whole log for the next start.
        journal.HoldNextBackfillForTest();
        ASSERT_TRUE(journal.Begin(Header(), log).ok);
        journal.Append(Sample(5000));
    }
    const CLogRecords left = LoadRecords(path);
    ASSERT_EQ(left.size(), 5001u);
    EXPECT_EQ(Key(left[4999]), Key(Sample(4999)));
    EXPECT_EQ(Key(left[5000]), Key(Sample(5000)));
}

class JournalWindowTest : public WindowFixture {
protected:
    QString JournalPath() const { return dir.File(QStringLiteral("Recovery.log")); }

    // Measures until the log holds `records` records.
    void MeasureRecords(size_t records) {
        ASSERT_TRUE(WaitForDetection());
        Click(1000);
        ASSERT_TRUE(WaitFor([&] { return dlg->Records().size() >= records; }, 30000));
    }
    // Leaves a journal as a killed window would: written by an owner that never discards it.
    void LeaveJournal(int count) {
        CRecoveryJournal journal(JournalPath());
        CLogRecords records;
        for (int i = 0; i < count; ++i) {
            records.push_back(Sample(i));
        }
        ASSERT_TRUE(journal.Begin(Header(), records).ok);
    }
};

TEST_F(JournalWindowTest, AMeasurementKeepsItsLogOnDiskUntilItStops) {
    StartOptions o;
    o.manualTick = true;
    Start(o);
    ASSERT_TRUE(WaitForDetection());
    // Records already in the log before the start belong to the journal too.
    dlg->AppendSample(Sample(0));
    Click(1000);
    for (int i = 0; i < 3; ++i) {
        const size_t want = dlg->Records().size() + 1;
        tick.Advance(2000);
        ASSERT_TRUE(WaitFor([&] { return dlg->Records().size() >= want; }));
    }
    // The record held before the start is written in the background; the new ones follow it.
    ASSERT_TRUE(WaitFor([&] { return LoadRecords(JournalPath()).size() == dlg->Records().size(); }));
    const CLogRecords onDisk = LoadRecords(JournalPath());
    ASSERT_EQ(onDisk.size(), dlg->Records().size());
    for (size_t i = 0; i < onDisk.size(); ++i) {
        EXPECT_EQ(Key(onDisk[i]), Key(dlg->Records()[i])) << i;
    }

    // Clearing the log while measuring starts the journal afresh.
    prompts.QueueAnswer(PromptAnswer::Ok);
    Click(1006);
    EXPECT_TRUE(QFile::exists(JournalPath()));
    EXPECT_EQ(LoadRecords(JournalPath()).size(), 0u);

    Click(1001);
    EXPECT_FALSE(QFile::exists(JournalPath()));
}

TEST_F(JournalWindowTest, StartingWithALongLogJournalsAllOfItTheOldRecordsFirst) {
    constexpr int kOld = 20000;
    const QString logPath = dir.File(QStringLiteral("long.txt"));
    ASSERT_TRUE(WriteLogFile(logPath, SampleLog(kOld), Header()).ok);
    StartOptions o;
    o.manualTick = true;
    Start(o);
    ASSERT_TRUE(WaitForDetection());
    prompts.QueueFile(logPath);
    dlg->OnLoadLogFile();
    ASSERT_EQ(dlg->Records().size(), static_cast<size_t>(kOld));

    Click(1000);
    for (int i = 0; i < 2; ++i) {
        const size_t want = dlg->Records().size() + 1;
        tick.Advance(2000);
        ASSERT_TRUE(WaitFor([&] { return dlg->Records().size() >= want; }));
    }
    ASSERT_TRUE(WaitFor([&] { return LoadRecords(JournalPath()).size() == dlg->Records().size(); }, 30000));
    const CLogRecords onDisk = LoadRecords(JournalPath());
    for (size_t i = 0; i < onDisk.size(); ++i) {
        ASSERT_EQ(Key(onDisk[i]), Key(dlg->Records()[i])) << i;
    }
    Click(1001);
    EXPECT_FALSE(QFile::exists(JournalPath()));
}

TEST_F(JournalWindowTest, EveryWayAMeasurementEndsNormallyRemovesTheJournal) {
    Start();
    MeasureRecords(1);
    EXPECT_TRUE(QFile::exists(JournalPath()));
    sim->SetMeasureIntervalMs(10);
    sim->InjectCommErrors(kCommErrorsPerNotice); // the window stops with "Communication error"
    ASSERT_TRUE(WaitFor([&] { return !dlg->IsMeasuring(); }));
    EXPECT_FALSE(QFile::exists(JournalPath()));

    Click(1000);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(JournalPath()); }));
    sim->Unplug(); // "Disconnect the USB device"
    ASSERT_TRUE(WaitFor([&] { return !dlg->IsMeasuring(); }));
    EXPECT_FALSE(QFile::exists(JournalPath()));

    // The removal notification of the pulled board may still be on its way here; it must not cut
    // the connection that follows.
    sim->PlugIn();
    ASSERT_TRUE(WaitFor([&] { return dlg->IsDeviceOpen(); }));
    MeasureRecords(dlg->Records().size() + 1);
    dlg.reset(); // closing the window while measuring
    EXPECT_FALSE(QFile::exists(JournalPath()));
    EXPECT_FALSE(QFile::exists(JournalPath() + QStringLiteral(".lock")));
}

TEST_F(JournalWindowTest, TheNextStartOffersTheLogLeftBehind) {
    LeaveJournal(5);
    prompts.QueueAnswer(PromptAnswer::Yes);
    Start();
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, kQuestion);
    EXPECT_EQ(prompts.Messages()[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(prompts.Messages()[0].icon, PromptIcon::Question);
    ASSERT_EQ(dlg->Records().size(), 5u);
    // The connection's message row of the start-up stays first; the records follow it.
    ASSERT_EQ(Rows(), 6);
    EXPECT_EQ(Cell(0, 11),
              QStringLiteral("<Communicate> Period of measure:2s Communication type:I2C I2C clock frequency:100kHz"));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Key(dlg->Records()[static_cast<size_t>(i)]), Key(Sample(i)));
        EXPECT_EQ(dlg->Records()[static_cast<size_t>(i)].ListRow, i + 1);
    }
    EXPECT_EQ(Cell(1, 0), QStringLiteral("2026/12/12"));
    EXPECT_EQ(Cell(5, 0), QStringLiteral("2026/12/12"));
    EXPECT_FALSE(QFile::exists(JournalPath())); // offered once
}

TEST_F(JournalWindowTest, DecliningTheRecoveryDropsTheJournal) {
    LeaveJournal(3);
    prompts.QueueAnswer(PromptAnswer::No);
    Start();
    EXPECT_EQ(prompts.MessageTexts(), QStringList{kQuestion});
    EXPECT_EQ(dlg->Records().size(), 0u);
    EXPECT_FALSE(QFile::exists(JournalPath()));
    dlg.reset();
    prompts.Clear();
    Start(); // asked once only
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(JournalWindowTest, AKilledWindowLeavesEveryRecordButAtMostTheLastForTheNextStart) {
    CHostProcess host;
    ASSERT_TRUE(host.Start(
        {QStringLiteral(VOLTARIS_JOURNAL_HOST), dir.File(QStringLiteral("Voltaris.ini")), JournalPath()}));
    QStringList printed;
    QElapsedTimer timer;
    timer.start();
    while (printed.size() < 12 && timer.elapsed() < 60000) {
        QStringList lines;
        ASSERT_TRUE(host.ReadLines(lines, 200)) << "the window process ended by itself";
        for (const QString& line : lines) {
            if (line.startsWith(QStringLiteral("record "))) {
                printed << line.section(QLatin1Char(' '), 2); // without the index
            }
        }
    }
    ASSERT_GE(printed.size(), 12);
    EXPECT_EQ(host.Kill(), SIGKILL);
    ASSERT_TRUE(QFile::exists(JournalPath()));

    prompts.QueueAnswer(PromptAnswer::Yes);
    Start();
    EXPECT_EQ(prompts.MessageTexts(), QStringList{kQuestion});
    const CLogRecords& recovered = dlg->Records();
    // Every record the killed window had shown; records it made after the last one read here may follow.
    ASSERT_GE(recovered.size(), static_cast<size_t>(printed.size()));
    for (qsizetype i = 0; i < printed.size(); ++i) {
        EXPECT_EQ(Key(recovered[static_cast<size_t>(i)]), printed[i]) << i;
    }
}
