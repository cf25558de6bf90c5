// A main window measuring on the simulated sub board until it is killed, for the recovery test.
// Arguments: the settings file and the journal path. Each record is printed on stdout, after the
// window has journaled it, as "record <index> <date> <time> <rsoc> <volt> <temp x 10>".
//
// The tick runs ten times as fast as the clock, so records come every few hundred milliseconds
// with the shortest measurement period the settings allow.

#include "app/VoltarisDlg.h"
#include "log/LogItemFormat.h"
#include "sim/SimSubBoard.h"
#include "tests/support/ScriptedPrompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

class CFastTick final : public ITickSource {
public:
    CFastTick() { m_clock.start(); }
    uint32_t Now() override { return static_cast<uint32_t>(m_clock.elapsed() * 10 + 1000); }

private:
    QElapsedTimer m_clock;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: journal_crash_host SETTINGS JOURNAL\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    SimOptions simOptions;
    simOptions.MeasureIntervalMs = 30;
    CSimSubBoard sim(simOptions);
    CScriptedPrompts prompts;
    CFastTick tick;

    VoltarisDlgOptions options;
    options.transport = &sim;
    options.deviceEvents = &sim;
    options.prompts = &prompts;
    options.tick = &tick;
    options.settingsPath = QString::fromLocal8Bit(argv[1]);
    options.journalPath = QString::fromLocal8Bit(argv[2]);
    CVoltarisDlg dlg(options);

    QObject::connect(&dlg, &CVoltarisDlg::recordAppended, &dlg, [&dlg] {
        const size_t index = dlg.Records().size() - 1;
        const LOGDATA& r = dlg.Records()[index];
        std::printf("record %zu %s %s %d %u %ld\n", index, qPrintable(RecordDateText(r)),
                    qPrintable(RecordTimeText(r)), static_cast<int>(r.Rsoc), static_cast<unsigned>(r.Volt),
                    std::lround(r.Temp * 10));
        std::fflush(stdout);
    });
    // Start once the detection has answered, as a user would.
    QTimer::singleShot(300, &dlg, [&dlg] {
        dlg.Button(1000)->click();
        std::printf("measuring\n");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
