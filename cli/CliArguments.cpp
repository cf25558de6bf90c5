/*
 * Turns the argument list into CliArguments by checking it against a fixed command table. The
 * first non-option word names the command and later ones become operands. Global options are
 * accepted anywhere, but a command's options are matched only against the spec of the command
 * already seen, so one given before the command is unknown. Only the first error is kept, and it
 * ends the scan. The operand count is checked afterwards, unless --help or --version was given.
 */
#include "cli/CliArguments.h"

namespace {

// The communication settings a device command sends when it connects; see cli/README.md.
const std::vector<CliOptionSpec> kCommOptions = {{"period", true}, {"clock", true}, {"type", true}};

// The communication options go after the command's own ones, which keeps the command's options
// first in the table order.
std::vector<CliOptionSpec> WithComm(std::vector<CliOptionSpec> own) {
    own.insert(own.end(), kCommOptions.begin(), kCommOptions.end());
    return own;
}

// The accepted keys after "--simulate-"; any other suffix is an unknown option.
const char* const kSimulateOptions[] = {"fault", "interval", "record", "initial", "user-id", "unanswered"};

} // namespace

// The table is built once, on first use. FindCliCommand returns pointers into it, and they stay
// valid because the table is never changed.
const std::vector<CliCommandSpec>& CliCommands() {
    static const std::vector<CliCommandSpec> commands = {
        {"detect", 0, 0, WithComm({})},
        {"measure", 0, 0,
         WithComm({{"out", true}, {"count", true}, {"duration", true}, {"extended", false}})},
        {"read-word", 1, 1, WithComm({})},
        {"write-word", 2, 2, WithComm({})},
        {"flash-info", 1, 1, {}},
        {"flash", 1, 1, WithComm({{"id", true}, {"yes", false}, {"go-on-without-snapshot", false}})},
        {"user-id", 0, 0, WithComm({{"write", true}})},
        {"initial", 0, 0, WithComm({{"read", false}, {"save", true}, {"write", true}})},
        {"convert", 1, 1,
         {{"out", true}, {"extended", false}, {"normal", false}, {"csv", true}, {"from", true}, {"to", true}}},
        {"stats", 1, 1, {{"from", true}, {"to", true}, {"rsense", true}, {"json", false}}},
        {"plot", 1, 1,
         {{"out", true}, {"width", true}, {"height", true}, {"scale", true}, {"from", true}, {"to", true},
          {"graph1", true}, {"graph2", true}, {"range1", true}, {"range2", true}, {"overlay", true, true},
          {"align", true}}},
        {"accuracy", 1, 1,
         {{"rsense", true}, {"terminate", true}, {"json", false}, {"report", true}, {"csv", true}, {"plot", true},
          {"compare", true, true}}},
        {"simulate-log", 0, 0,
         {{"out", true}, {"period", true}, {"cycles", true}, {"count", true}, {"extended", false},
          {"start", true}, {"model", true}, {"load", true}, {"charge", true}, {"cutoff", true}, {"rest", true},
          {"gauge-capacity", true}, {"gauge-offset", true}, {"gauge-jump", true}, {"gauge-noise", true},
          {"seed", true}}},
        {"snapshot", 0, 0, WithComm({{"out", true}, {"yes", false}})},
        {"diff", 2, 2, {}},
        {"restore", 1, 1, WithComm({{"yes", false}})},
        {"list", 0, 0, {}},
        {"settings", 0, 0, kCommOptions},
    };
    return commands;
}

// An exact, case-sensitive match on the name; nullptr for anything not in the table.
const CliCommandSpec* FindCliCommand(const QString& name) {
    for (const CliCommandSpec& c : CliCommands()) {
        if (name == QLatin1String(c.name)) {
            return &c;
        }
    }
    return nullptr;
}

// An absent option and a flag both give an empty text, so Has() is what tells them apart.
QString CliArguments::Value(const char* option) const {
    const auto it = options.find(QString::fromLatin1(option));
    return it == options.end() ? QString() : it->second;
}

QStringList CliArguments::Values(const char* option) const {
    const auto it = repeated.find(QString::fromLatin1(option));
    return it == repeated.end() ? QStringList() : it->second;
}

CliArguments ParseCliArguments(const QStringList& args) {
    CliArguments a;
    const CliCommandSpec* commandSpec = nullptr;
    bool optionsEnded = false;
    // Keeps only the first error. A later call cannot replace it.
    auto fail = [&a](const QString& error) {
        if (a.error.isEmpty()) {
            a.error = error;
        }
    };

    for (qsizetype i = 0; i < args.size() && a.error.isEmpty(); ++i) {
        const QString& arg = args[i];
        // After "--" every argument is a non-option. A lone "-" is never an option.
        const bool isOption = !optionsEnded && arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-");
        if (!isOption) {
            // Example: "stats --from 5 log.bin" sets the command to stats, the value of --from to
            // 5 and log.bin as the operand.
            if (!commandSpec) {
                commandSpec = FindCliCommand(arg);
                if (!commandSpec) {
                    fail(QStringLiteral("unknown command: %1 (see voltaris-cli --help)").arg(arg));
                    break;
                }
                a.command = arg;
            } else {
                a.operands << arg;
            }
            continue;
        }
        // The "--" marker is consumed; it is never an operand.
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // "-h" is the only single-dash option; any other, such as "-x", fails just below.
        if (arg == QLatin1String("-h")) {
            a.help = true;
            continue;
        }
        if (!arg.startsWith(QLatin1String("--"))) {
            fail(QStringLiteral("unknown option: %1").arg(arg));
            break;
        }
        // Example: "--from=5" has "=" at index 6, so the name is mid(2, 4) = "from" and the inline
        // value is "5". "--from=" gives an inline value that is present but empty.
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        const QString name = arg.mid(2, eq < 0 ? -1 : eq - 2);
        const std::optional<QString> inlineValue =
            eq < 0 ? std::nullopt : std::optional<QString>(arg.mid(eq + 1));
        // The value of an option that takes one: after "=", or the next argument.
        auto takeValue = [&]() -> std::optional<QString> {
            if (inlineValue) {
                return inlineValue;
            }
            if (i + 1 >= args.size()) {
                fail(QStringLiteral("option --%1 needs a value").arg(name));
                return std::nullopt;
            }
            return args[++i];
        };
        // Any "=" makes a flag fail, even with nothing after it, as in "--json=".
        auto noValue = [&]() {
            if (inlineValue) {
                fail(QStringLiteral("option --%1 takes no value").arg(name));
                return false;
            }
            return true;
        };

        if (name == QLatin1String("help")) {
            if (noValue()) {
                a.help = true;
            }
        } else if (name == QLatin1String("version")) {
            if (noValue()) {
                a.version = true;
            }
        } else if (name == QLatin1String("simulate")) {
            // --simulate takes only an inline value. In "--simulate X", X is read as the command
            // or an operand, and simulate holds an empty text.
            a.simulate = inlineValue.value_or(QString());
        } else if (name == QLatin1String("settings")) {
            if (const auto v = takeValue()) {
                a.settingsPath = *v;
            }
        } else if (name == QLatin1String("device")) {
            if (const auto v = takeValue()) {
                a.device = *v;
            }
        } else if (name.startsWith(QLatin1String("simulate-"))) {
            // The nine characters of "simulate-" are cut, leaving the key, such as "fault".
            const QString key = name.mid(9);
            bool known = false;
            for (const char* k : kSimulateOptions) {
                known = known || key == QLatin1String(k);
            }
            if (!known) {
                fail(QStringLiteral("unknown option: --%1").arg(name));
            } else if (const auto v = takeValue()) {
                a.simulateOptions[key] = *v;
            }
        } else {
            const CliOptionSpec* option = nullptr;
            if (commandSpec) {
                // The loop has no break, so with duplicate names in a spec the last one would win.
                for (const CliOptionSpec& o : commandSpec->options) {
                    if (name == QLatin1String(o.name)) {
                        option = &o;
                    }
                }
            }
            if (!option) {
                // An option for a command that has not been seen yet ends here, with the message
                // that names no command.
                fail(commandSpec ? QStringLiteral("unknown option for %1: --%2").arg(a.command, name)
                                 : QStringLiteral("unknown option: --%1").arg(name));
            } else if (option->takesValue) {
                if (const auto v = takeValue()) {
                    a.options[name] = *v;
                    // A repeated option fills both maps. "--overlay a --overlay b" gives Value "b"
                    // and Values [a, b]. Giving a non-repeating option twice leaves only the last
                    // value.
                    if (option->repeats) {
                        a.repeated[name] << *v;
                    }
                }
            } else if (noValue()) {
                a.options[name] = QString();
            }
        }
    }

    // Help and version skip the command and operand checks, so "--help" alone is not an error.
    if (a.error.isEmpty() && !a.help && !a.version) {
        if (!commandSpec) {
            fail(QStringLiteral("no command given (see voltaris-cli --help)"));
        } else if (a.operands.size() < commandSpec->minOperands ||
                   a.operands.size() > commandSpec->maxOperands) {
            // Commands that take no operands list the extra ones. Example: "detect x y" gives
            // "detect takes no arguments: x y". Other commands point to their help.
            fail(commandSpec->minOperands == commandSpec->maxOperands && commandSpec->minOperands == 0
                     ? QStringLiteral("%1 takes no arguments: %2")
                           .arg(a.command, a.operands.join(QLatin1Char(' ')))
                     : QStringLiteral("wrong number of arguments for %1 (see voltaris-cli %1 --help)")
                           .arg(a.command));
        }
    }
    return a;
}
