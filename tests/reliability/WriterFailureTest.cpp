// Every file the user asks for is written beside its target and renamed over it only once all of it
// was written: a write that fails part-way (a full disk, a quota) leaves an older file whole and no
// stray file behind. The failure is made real with a file-size limit, which holds for root as well.

#include "device/InitialParameters.h"
#include "graph/GraphImageFile.h"
#include "log/CsvExport.h"
#include "log/LogFileWriter.h"
#include "settings/IniSetting.h"
#include "snapshot/FlashHistory.h"
#include "snapshot/Snapshot.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>

#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

CLogRecords SomeRecords(int count) {
    CLogRecords records;
    for (int i = 0; i < count; ++i) {
        LOGDATA r{};
        r.ListRow = i;
        r.Year = 2026;
        r.Month = 12;
        r.Day = 12;
        r.Rsoc = 50;
        r.Temp = 25.5;
        r.Volt = 3800;
        records.push_back(r);
    }
    return records;
}

// A picture that compresses badly, so its file is large enough to fail part-way.
void NoisyPicture(QPainter& p) {
    uint32_t seed = 12345;
    for (int y = 0; y < 200; y += 2) {
        for (int x = 0; x < 300; x += 2) {
            seed = seed * 1664525u + 1013904223u;
            p.fillRect(x, y, 2, 2, QColor::fromRgb(seed >> 8));
        }
    }
}

struct Writer {
    const char* name;
    std::function<bool(const QString&)> write; // true when the writer reports success
};

// Every writer of a file the user asks for.
std::vector<Writer> AllWriters(const CLogRecords& records, const CIniSetting& settings) {
    return {
        {"log file",
         [&](const QString& path) {
             const LogFileHeader h =
                 MakeLogFileHeader(settings, true, QStringLiteral("QX81A"), QStringLiteral("Version 1"));
             return WriteLogFile(path, records, h).ok;
         }},
        {"CSV file",
         [&](const QString& path) {
             return SaveCsvFile(path, records, settings.LogItem, CCsvColumnChecks()).ok;
         }},
        {"initial data file",
         [&](const QString& path) {
             QString error;
             return SaveInitialDataFile(path, BuildInitialDataBlock(InitialParameterTable{}), &error);
         }},
        {"settings file", [&](const QString& path) { return settings.Save(path); }},
        {"graph picture (PNG)",
         [&](const QString& path) {
             return WriteGraphImage(path, GraphImageFormat::Png, QSize(300, 200), 2, NoisyPicture).ok;
         }},
        {"graph picture (SVG)",
         [&](const QString& path) {
             return WriteGraphImage(path, GraphImageFormat::Svg, QSize(300, 200), 1, NoisyPicture).ok;
         }},
        {"IC snapshot",
         [&](const QString& path) {
             IcSnapshot snapshot;
             snapshot.time = QStringLiteral("2026-12-12T10:00:00+01:00");
             snapshot.registers.assign(256, uint16_t{0x1234});
             QString error;
             return SaveSnapshotFile(path, snapshot, &error);
         }},
    };
}

// Runs `body` in a child process whose file permissions are enforced: root, whom they do not stop,
// becomes the unprivileged user "nobody" there first. The child's result: 1 true, 0 false, -1 the
// child could not run.
int RunUnprivileged(const std::function<bool()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(3);
        }
        _exit(body() ? 1 : 0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace

TEST(WriterFailure, AWriteThatFailsPartWayKeepsTheOlderFileWhole) {
    const CLogRecords records = SomeRecords(2000);
    CIniSetting settings;
    std::vector<Writer> writers = AllWriters(records, settings);
    // The flash-write history lives in the program's own data folder, never in one that takes no new
    // file (it needs its lock file there), so it is only here.
    writers.push_back({"flash-write history", [](const QString& path) {
                           FlashHistoryEntry entry;
                           entry.time = QStringLiteral("2026-12-12T10:00:00.000+01:00");
                           entry.result = QStringLiteral("Flash write success");
                           QString error;
                           return CFlashHistory(path).Append(entry, &error);
                       }});
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        CTestDir dir;
        const QString path = dir.File(QStringLiteral("target"));
        // The size of the whole file, written once without a limit.
        ASSERT_TRUE(w.write(dir.File(QStringLiteral("sample"))));
        const rlim_t size = static_cast<rlim_t>(QFile(dir.File(QStringLiteral("sample"))).size());
        QFile::remove(dir.File(QStringLiteral("sample")));
        ASSERT_GT(size, 8u);

        // The disk fills in the middle of the file, and with the last few bytes only.
        for (const rlim_t room : {size / 2, size - 3}) {
            SCOPED_TRACE(testing::Message() << room << " of " << size << " bytes fit");
            const QByteArray older = "the older file\r\n";
            {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(older);
            }
            {
                CFileSizeLimit limit(room);
                EXPECT_FALSE(w.write(path));
            }
            EXPECT_EQ(ReadFile(path), older);
            EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QStringLiteral("target")});
        }
    }
}

TEST(WriterFailure, AFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    const CLogRecords records = SomeRecords(50);
    CIniSetting settings;
    constexpr auto kOpen = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                           QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                           QFileDevice::ExeOther;
    constexpr auto kNoNewFiles = kOpen & ~QFileDevice::Permissions(QFileDevice::WriteOwner);
    for (const Writer& w : AllWriters(records, settings)) {
        SCOPED_TRACE(w.name);
        CTestDir dir;
        const QString path = dir.File(QStringLiteral("target"));
        const QByteArray older = "the older file\r\n";
        WriteFile(path, older);
        // Anyone may write the file; nobody may add a file to its folder.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                        QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                        QFileDevice::WriteOther);
        ASSERT_TRUE(QFile::setPermissions(dir.Path(), kNoNewFiles));

        EXPECT_EQ(RunUnprivileged([&] { return w.write(path); }), 1) << "the existing file is written";
        EXPECT_EQ(RunUnprivileged([&] { return w.write(dir.File(QStringLiteral("new"))); }), 0)
            << "a new file cannot be created there, and the writer says so";
        QFile::setPermissions(dir.Path(), kOpen);

        const QByteArray now = ReadFile(path);
        EXPECT_NE(now, older);
        EXPECT_GT(now.size(), older.size());
        EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("target")});
    }
}
