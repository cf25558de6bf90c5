/*
 * Checks the command-line surface without a real board. Requests for help or the version must
 * print to stdout, leave stderr empty and exit with 0; each malformed command line must exit with
 * 2, with exactly one stderr line and nothing on stdout. Both tests run a table of rows through
 * one CCliRig, and Args turns each row's C strings into the QStringList the rig passes on.
 */
#include "tests/cli/CliRig.h"

#include <gtest/gtest.h>

namespace {

// Each argument is decoded as UTF-8, so the tables can stay plain braced lists of C strings.
QStringList Args(std::initializer_list<const char*> args) {
    QStringList list;
    for (const char* a : args) {
        list << QString::fromUtf8(a);
    }
    return list;
}

TEST(CliUsage, HelpAndVersionPrintAndSucceed) {
    const CCliRig rig;
    const struct {
        std::initializer_list<const char*> args;
        const char* out;
    } cases[] = {
        {{"--version"}, "Voltaris For QX81x Version "},
        {{"--help"}, "Commands:"},
        {{"-h"}, "Exit status: 0 success"},
        {{"measure", "--help"}, "Usage: voltaris-cli measure --out FILE"},
        {{"--help", "flash"}, "Usage: voltaris-cli flash FILE"},    // the option may come first
        {{"read-word", "-h"}, "Usage: voltaris-cli read-word REG"}, // help needs no operands
        {{"convert", "--help"}, "6-34 = Item1-Item29"},
    };
    for (const auto& c : cases) {
        const CliResult r = rig.Run(Args(c.args));
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        // Only a telling fragment of the output is checked, so the help wording around it may
        // change.
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.out))) << r.out.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
}

// Rows cover the command, options, operand counts and value ranges. The rows with --simulate have
// a board, so only the argument check can fail; "123" is refused because it is above FF, and
// "12345" because it is above FFFF.
TEST(CliUsage, AWrongCommandLineFailsWithOneLine) {
    const CCliRig rig;
    const struct {
        std::initializer_list<const char*> args;
        const char* reason;
    } cases[] = {
        {{}, "no command given"},
        {{"bogus"}, "unknown command: bogus"},
        {{"detect", "--bogus"}, "unknown option for detect: --bogus"},
        {{"--bogus", "detect"}, "unknown option: --bogus"},
        {{"list", "extra"}, "list takes no arguments: extra"},
        {{"read-word"}, "wrong number of arguments for read-word"},
        {{"--simulate", "read-word", "123"}, "REG must be hexadecimal 00 to FF: 123"},
        {{"--simulate", "read-word", "1G"}, "REG must be hexadecimal 00 to FF: 1G"},
        {{"--simulate", "write-word", "12", "12345"}, "VALUE must be hexadecimal 0000 to FFFF: 12345"},
        {{"--simulate", "detect", "--period", "0"}, "--period must be 1 to 300 seconds: 0"},
        {{"--simulate", "detect", "--period=301"}, "--period must be 1 to 300 seconds: 301"},
        {{"--simulate", "detect", "--clock", "200"}, "--clock must be 100 or 400: 200"},
        {{"--simulate", "detect", "--type", "SPI"}, "--type must be I2C or SOLO: SPI"},
        {{"--simulate=QX99", "detect"}, "unknown model for --simulate: QX99"},
        {{"--simulate", "--simulate-fault=bogus", "detect"}, "unknown --simulate-fault: bogus"},
        {{"--simulate-fault=silent", "detect"}, "--simulate-fault needs --simulate"},
        {{"--simulate", "measure"}, "measure needs --out FILE"},
        {{"--simulate", "measure", "--out", "x.txt", "--count", "1", "--duration", "5"},
         "--count and --duration exclude each other"},
        {{"--simulate", "measure", "--out", "x.txt", "--count", "0"}, "--count must be a positive number: 0"},
        {{"--simulate", "measure", "--out", "x.txt", "--duration", "5x"}, "--duration must be a time"},
        {{"--simulate", "measure", "--out"}, "option --out needs a value"},
        {{"--simulate", "measure", "--out", "x.txt", "--extended=1"}, "option --extended takes no value"},
        {{"--simulate", "flash", "f.txt", "--id", "123456789"}, "--id must be 1 to 8 hexadecimal digits"},
        {{"--simulate", "user-id", "--write", "0x"}, "--write must be 1 to 8 hexadecimal digits"},
        {{"--simulate", "initial"}, "initial needs either --read or --write FILE.bin"},
        {{"--simulate", "initial", "--read", "--write", "a.bin"}, "initial needs either --read or --write"},
        {{"convert", "in.txt"}, "convert needs --out FILE"},
        {{"convert", "in.txt", "--out", "o", "--normal", "--extended"}, "choose one of --extended, --normal"},
        {{"convert", "in.txt", "--out", "o", "--csv", "Date,Nope"}, "unknown CSV column: Nope"},
    };
    for (const auto& c : cases) {
        const CliResult r = rig.Run(Args(c.args));
        const QString reason = QString::fromUtf8(c.reason);
        EXPECT_EQ(r.status, 2) << reason.toStdString() << "\n" << r.err.toStdString();
        // Exactly one stderr line, even where a value is both badly formed and out of range.
        ASSERT_EQ(r.ErrLines().size(), 1) << reason.toStdString() << "\n" << r.err.toStdString();
        // The reason must follow the program prefix directly; more detail may come after it, as
        // after "--duration must be a time".
        EXPECT_TRUE(r.ErrLines()[0].startsWith(QStringLiteral("voltaris-cli: ") + reason))
            << r.ErrLines()[0].toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

} // namespace
