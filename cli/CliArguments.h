#pragma once
// The command line of voltaris-cli: global options (anywhere on the line), one command, and that
// command's options and operands. Options are "--name value" or "--name=value"; "--" ends the options.
// Parsing is pure; the commands check the values they take.

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

struct CliOptionSpec {
    const char* name; // without the leading "--"
    bool takesValue;
    bool repeats = false; // may be given more than once; Values() holds each value in order
};

struct CliCommandSpec {
    const char* name;
    int minOperands;
    int maxOperands;
    std::vector<CliOptionSpec> options;
};

// Every command with its options, in the order the help lists them.
const std::vector<CliCommandSpec>& CliCommands();
const CliCommandSpec* FindCliCommand(const QString& name);

struct CliArguments {
    // Global options.
    bool help = false;
    bool version = false;
    std::optional<QString> simulate; // --simulate[=MODEL]; empty text for the default model
    QString settingsPath;            // --settings FILE; empty: the window's settings file
    QString device;                  // --device ID; empty: the last sub board found
    // Test-only options of the simulator (see cli/README.md).
    std::map<QString, QString> simulateOptions; // "fault", "interval", "record", "initial", "user-id", "unanswered"

    // The command, its options (flags map to an empty text) and operands.
    QString command;
    std::map<QString, QString> options;
    QStringList operands;

    QString error; // a usage error, one line; empty when the line is understood

    bool Has(const char* option) const { return options.count(QString::fromLatin1(option)) != 0; }
    QString Value(const char* option) const;
    // Every value of an option that repeats, in the order given (the last one is also its Value).
    QStringList Values(const char* option) const;
    std::map<QString, QStringList> repeated;
};

// `args` are the arguments after the program name.
CliArguments ParseCliArguments(const QStringList& args);
