/*
 * Turns the program's arguments and the keys held at start into launch options and an operating
 * mode. ParseLaunchArguments strips a leading --simulate and builds the tail, which
 * ChooseOperatingMode then matches along with the keys. ModeStatusText renders the chosen mode for
 * the status bar, and UsageText describes the same switches.
 */
#include "app/OperatingMode.h"

#include "measure/IcModel.h"

OperatingMode ChooseOperatingMode(const QString& tail, const KeysAtStart& keys) {
    OperatingMode mode;
    // A demo word in the tail wins outright: the keys are not looked at, and extended stays false.
    if (tail.compare(QStringLiteral("-demo1"), Qt::CaseInsensitive) == 0) {
        mode.demoMode = 1;
        return mode;
    }
    if (tail.compare(QStringLiteral("-demo2"), Qt::CaseInsensitive) == 0) {
        mode.demoMode = 2;
        return mode;
    }
    // Shift below can still add a demo mode on top of this: "-Extended" with Shift alone ends with
    // demoMode 1 and extended still true.
    mode.extended = tail.compare(QStringLiteral("-Extended"), Qt::CaseInsensitive) == 0;
    if (!keys.shift) {
        return mode;
    }
    // Ctrl is tested before Escape, so Shift+Ctrl+Escape gives demo mode 2.
    if (keys.ctrl) {
        mode.demoMode = 2;
    } else if (keys.escape) {
        mode.extended = true;
    } else {
        mode.demoMode = 1;
    }
    return mode;
}

QString ModeStatusText(const OperatingMode& mode) {
    if (mode.demoMode == 1) {
        return QStringLiteral(" [Demo Mode1]");
    }
    if (mode.demoMode == 2) {
        return QStringLiteral(" [Demo Mode2]");
    }
    return mode.extended ? QStringLiteral(" [Extended Mode]") : QString();
}

std::optional<uint16_t> SimulatedModelValue(const QString& name) {
    // Upper-casing makes the match case-insensitive, so "qx81b" finds the QX81B value.
    const QString n = name.toUpper();
    if (n == QStringLiteral("QX81A")) {
        return kModelValueQX81A;
    }
    if (n == QStringLiteral("QX81B")) {
        return kModelValueQX81B;
    }
    if (n == QStringLiteral("QX81C")) {
        return kModelValueQX81C;
    }
    if (n == QStringLiteral("UNKNOWN")) {
        return uint16_t{0x0100};
    }
    return std::nullopt;
}

LaunchOptions ParseLaunchArguments(const QStringList& args) {
    LaunchOptions o;
    QStringList rest = args;
    if (!rest.isEmpty() && (rest.first() == QStringLiteral("--simulate") ||
                            rest.first().startsWith(QStringLiteral("--simulate=")))) {
        // Taken off the list here, so the tail built below never contains the --simulate argument.
        const QString arg = rest.takeFirst();
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        // A bare --simulate with no '=' means QX81A; "--simulate=" with nothing after it reaches
        // the error branch, because the empty name matches no model.
        if (eq < 0) {
            o.simulateModel = kModelValueQX81A;
        } else if (const auto value = SimulatedModelValue(arg.mid(eq + 1))) {
            o.simulateModel = *value;
        } else {
            o.error = QStringLiteral("unknown model for --simulate: %1 (use QX81A, QX81B, QX81C or UNKNOWN)")
                          .arg(arg.mid(eq + 1));
        }
    }
    o.tail = rest.join(QLatin1Char(' '));
    // The whole joined tail is compared, so "--help --version" sets neither flag.
    o.help = o.tail == QStringLiteral("--help") || o.tail == QStringLiteral("-h");
    o.version = o.tail == QStringLiteral("--version");
    return o;
}

QString UsageText() {
    return QStringLiteral(
        "Usage: voltaris [--simulate[=QX81A|QX81B|QX81C|UNKNOWN]] [-Extended | -demo1 | -demo2]\n"
        "\n"
        "Evaluation tool for the QX81x battery fuel-gauge ICs.\n"
        "\n"
        "  --simulate[=MODEL]  use the built-in simulated sub board (default QX81A) instead of a real one\n"
        "  -Extended           extended mode: the 29 raw log items, CSV export, log item setting\n"
        "  -demo1              demo mode 1: demo samples, the sub board must be attached\n"
        "  -demo2              demo mode 2: demo samples, no sub board needed\n"
        "  --help              show this text and exit\n"
        "  --version           show the version and exit\n"
        "\n"
        "Keys held at start: Shift = demo mode 1, Shift+Ctrl = demo mode 2, Shift+Escape = extended mode.\n");
}
