#pragma once
// Running the voltaris-cli program itself, as a script on a bench would: arguments in, exit status,
// stdout and stderr out. Every run gets the rig's own settings file and data folder (its snapshots and
// flash-write history), so no test reads or changes the developer's.

#include "link/Protocol.h"
#include "tests/support/TestPaths.h"

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

struct CliResult {
    int status = -1; // the exit status; -1 when the program did not end normally
    QString out;
    QString err;
    QStringList OutLines() const;
    QStringList ErrLines() const;
    // stdout as one JSON object (--json); a text that is not one fails the test.
    QJsonObject OutJson() const;
};

class CCliRig {
public:
    // A temporary folder with a settings file whose measurement period is 1 s.
    CCliRig();

    QString File(const QString& name) const { return m_dir.File(name); }
    QString SettingsPath() const { return m_settings; }
    // $XDG_DATA_HOME of the runs, and the snapshot folder in it.
    QString DataHome() const { return m_dir.File(QStringLiteral("data")); }
    QString SnapshotFolder() const { return DataHome() + QStringLiteral("/Voltaris/snapshots"); }

    // Runs the program with --settings and `args`, and waits for its end (a generous bound).
    CliResult Run(const QStringList& args, int timeoutMs = 60000) const;
    // Starts it and returns at once.
    std::unique_ptr<QProcess> Start(const QStringList& args) const;
    static CliResult Finish(QProcess& process, int timeoutMs = 60000);

private:
    CTestDir m_dir;
    QString m_settings;
};

// The reports a simulated board received (--simulate-record), in order.
std::vector<HidReport> ReadRecord(const QString& path);
// Those whose P0 is `code` (single-report commands come three times each).
std::vector<HidReport> WithCode(const std::vector<HidReport>& reports, uint8_t code);

// The data lines of a log file that are complete (ended by CR LF).
QStringList CompleteDataLines(const QString& path);
// Waits until a log file holds at least `count` complete data lines; false after `timeoutMs`.
bool WaitForDataLines(const QString& path, int count, int timeoutMs = 30000);

// A flash-write file's text: `blocks` blocks of 128 bytes, erased except the profile ID (word 0), the
// file ID (word 1) and the 32-bit ID (words 64 and 65), as upper-case hexadecimal in lines of 256.
QByteArray FlashFileText(uint16_t profileId, int blocks, uint16_t fileId, uint32_t id);
