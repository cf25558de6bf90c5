#pragma once
// How the tool is started: the operating mode from the command-line tail and the keys held at start,
// and our own launch options (--simulate, --help, --version).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct KeysAtStart {
    bool shift = false;
    bool ctrl = false;
    bool escape = false;
};

struct OperatingMode {
    int demoMode = 0;      // m_nDemoMode: 0 live data, 1 demo mode 1, 2 demo mode 2
    bool extended = false; // m_bExtended
};

// The whole tail is compared, ignoring case, with "-demo1", "-demo2" and "-Extended"; anything
// besides the word (a further argument, a trailing blank) matches none. Unless the tail is a demo
// word, the keys decide: Shift+Ctrl demo mode 2, Shift+Escape extended, Shift alone demo mode 1.
OperatingMode ChooseOperatingMode(const QString& tail, const KeysAtStart& keys);

// Status pane 1: " [Demo Mode1]", " [Demo Mode2]", " [Extended Mode]" or empty.
QString ModeStatusText(const OperatingMode& mode);

struct LaunchOptions {
    QString tail;                          // the command-line tail the mode is chosen from
    std::optional<uint16_t> simulateModel; // --simulate[=MODEL]: register 0x1B value of the simulated IC
    bool help = false;                     // the tail is exactly "--help" (or "-h")
    bool version = false;                  // the tail is exactly "--version"
    QString error;                         // a --simulate value that is not understood
};

// `args` are the arguments after the program name. "--simulate[=QX81A|QX81B|QX81C|UNKNOWN]" is taken
// only as the first argument and removed before the tail is built; the tail is the remaining
// arguments joined with single blanks.
LaunchOptions ParseLaunchArguments(const QStringList& args);

// The register 0x1B value for a model name (case-insensitive); std::nullopt for an unknown name.
std::optional<uint16_t> SimulatedModelValue(const QString& name);

QString UsageText();
