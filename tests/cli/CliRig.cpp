/*
 * Runs the voltaris-cli executable for the CLI tests and reads what it leaves behind. CCliRig
 * keeps a temporary folder with a settings file, starts the process there with its own data home
 * and collects exit status, stdout and stderr into CliResult. Free helpers parse the simulator's
 * HID record, take the complete data lines out of a log file, poll for those lines while a run
 * goes on, and build flash text files for the flash tests.
 */
#include "tests/cli/CliRig.h"

#include "device/FlashWord.h"

#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QStringList Lines(const QString& text) {
    // Splits on '\n' and drops the empty piece after a final newline, so "a\nb\n" gives two lines
    // and empty output gives an empty list, which the tests compare with {}.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

} // namespace

QStringList CliResult::OutLines() const {
    return Lines(out);
}
QStringList CliResult::ErrLines() const {
    return Lines(err);
}
QJsonObject CliResult::OutJson() const {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(out.toUtf8(), &error);
    // A parse failure is only recorded as a test failure; the returned object is then whatever
    // QJsonDocument gives for broken input.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
    return doc.object();
}

CCliRig::CCliRig() : m_settings(m_dir.File(QStringLiteral("Voltaris.ini"))) {
    // Every run gets this settings file through --settings unless a test overwrites it, so
    // ReceiveInterval=1 is the default.
    WriteFile(m_settings, "[Comm]\r\nReceiveInterval=1\r\n");
}

std::unique_ptr<QProcess> CCliRig::Start(const QStringList& args) const {
    auto process = std::make_unique<QProcess>();
    process->setWorkingDirectory(m_dir.Path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // XDG_DATA_HOME points at the rig's own data folder, so a run never shares data files with the
    // user's or with another rig.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), DataHome());
    process->setProcessEnvironment(environment);
    process->start(QStringLiteral(VOLTARIS_CLI_PATH),
                   QStringList{QStringLiteral("--settings"), m_settings} + args);
    EXPECT_TRUE(process->waitForStarted(10000)) << "voltaris-cli did not start";
    return process;
}

CliResult CCliRig::Finish(QProcess& process, int timeoutMs) {
    CliResult r;
    // On timeout the process is killed and the result still collected, so a hung run fails its
    // test and the next case still runs.
    if (!process.waitForFinished(timeoutMs)) {
        ADD_FAILURE() << "voltaris-cli did not end within " << timeoutMs << " ms";
        process.kill();
        process.waitForFinished(5000);
    }
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

CliResult CCliRig::Run(const QStringList& args, int timeoutMs) const {
    const std::unique_ptr<QProcess> process = Start(args);
    return Finish(*process, timeoutMs);
}

std::vector<HidReport> ReadRecord(const QString& path) {
    std::vector<HidReport> reports;
    for (const QByteArray& line : ReadFile(path).split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        const QByteArray bytes = QByteArray::fromHex(line);
        HidReport r{};
        EXPECT_EQ(bytes.size(), static_cast<qsizetype>(r.size()));
        // The copy is bounded by both sizes, so a short or long line neither reads nor writes past
        // either buffer; the size check above reports it.
        std::copy_n(bytes.begin(), std::min<size_t>(r.size(), static_cast<size_t>(bytes.size())), r.begin());
        reports.push_back(r);
    }
    return reports;
}

std::vector<HidReport> WithCode(const std::vector<HidReport>& reports, uint8_t code) {
    std::vector<HidReport> found;
    for (const HidReport& r : reports) {
        if (P(r, 0) == code) {
            found.push_back(r);
        }
    }
    return found;
}

QStringList CompleteDataLines(const QString& path) {
    const QByteArray bytes = ReadFile(path);
    QStringList lines;
    qsizetype start = 0;
    // Only text ending in CRLF counts; a tail without CRLF, such as a line still being written, is
    // never returned.
    for (qsizetype end = bytes.indexOf("\r\n"); end >= 0; end = bytes.indexOf("\r\n", start)) {
        const QByteArray line = bytes.mid(start, end - start);
        // Data lines start with a digit of the date; header lines start with '<' and are skipped.
        if (!line.isEmpty() && line[0] >= '0' && line[0] <= '9') {
            lines << QString::fromLatin1(line);
        }
        start = end + 2;
    }
    return lines;
}

bool WaitForDataLines(const QString& path, int count, int timeoutMs) {
    // Polls every 50 ms; a file that does not exist yet simply gives no lines until it appears.
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (CompleteDataLines(path).size() >= count) {
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

QByteArray FlashFileText(uint16_t profileId, int blocks, uint16_t fileId, uint32_t id) {
    // Starts from an erased image of 0xFF bytes, 128 per block, and sets only words 0, 1, 64 and
    // 65.
    QByteArray image(blocks * 128, '\xFF');
    auto put = [&](size_t word, uint16_t value) {
        WriteFlashWord(reinterpret_cast<uint8_t*>(image.data()), word, value);
    };
    put(0, profileId);
    put(1, fileId);
    // The ID is split into two 16-bit words, low half first: 0x1234ABCD puts 0xABCD in word 64 and
    // 0x1234 in word 65.
    put(64, static_cast<uint16_t>(id & 0xFFFF));
    put(65, static_cast<uint16_t>(id >> 16));
    const QByteArray hex = image.toHex().toUpper();
    QByteArray text;
    // Upper-case hex in lines of 256 digits, which is 128 bytes, so there is one line per block.
    for (qsizetype i = 0; i < hex.size(); i += 256) {
        text += hex.mid(i, 256) + "\r\n";
    }
    return text;
}
