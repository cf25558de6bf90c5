/*
 * Holds the help of voltaris-cli as constant UTF-8 texts: one general text and a table that pairs
 * each command name with its own text. CliUsage looks the given name up in that table by exact
 * match and falls back to the general text for any name that is in no entry. A command's options
 * are described in two places, its line in the general text and its entry in the table, so a
 * change to a command needs both texts edited to stay in agreement.
 */
#include "cli/Usage.h"

namespace {

// The general help is one string built from adjacent literals, each ending in a newline. It covers
// the command summary, global options, the communication-setting overrides, the snapshot folder
// and the exit statuses. In the command list the descriptions start in a fixed column, and a
// description that runs on continues on an indented line in that same column, as for flash, plot
// and accuracy. A new command keeps that layout so the list stays aligned. The exit-status
// paragraph is the only place here that lists every status together, including diff's own 0/1/2
// meaning.
const char* const kGeneral =
    "Usage: voltaris-cli [GLOBAL OPTIONS] COMMAND [OPTIONS] [ARGUMENTS]\n"
    "\n"
    "Voltaris without a window: the same sub board, log files and settings as the window.\n"
    "\n"
    "Commands:\n"
    "  detect                          print the IC model\n"
    "  measure --out FILE ...          measure, writing the log file line by line\n"
    "  read-word REG                   read a 16-bit register\n"
    "  write-word REG VALUE            write a 16-bit register\n"
    "  flash-info FILE                 show what a flash-write file holds\n"
    "  flash FILE [--id HEX] [--yes]   write a flash-write file into the IC, with snapshots before\n"
    "                                  and after and a line in the flash-write history\n"
    "  user-id [--write HEX]           read (or write, then read back) the user ID\n"
    "  initial --read [--save FILE]    read the initial parameters of a QX81C\n"
    "  initial --write FILE            write the initial parameters of a QX81C\n"
    "  convert IN --out OUT ...        convert a log file (normal, extended, CSV), or a range of it\n"
    "  stats LOG [--from T] [--to T]   statistics of a log file or a range: charge, current, energy\n"
    "  plot LOG --out FILE.png|.svg    draw the graph of a log file or a range as a picture, with\n"
    "                                  other logs laid over it (--overlay)\n"
    "  accuracy LOG [--json] ...       how right the gauge's RSOC was over each discharge of a log;\n"
    "                                  --compare sets several logs side by side\n"
    "  simulate-log --out FILE ...     make the log of a simulated bench run in simulated time\n"
    "  snapshot [--out FILE] [--yes]   read the IC into a snapshot file\n"
    "  diff A B                        compare two snapshot files (status 0 same, 1 different)\n"
    "  restore FILE [--yes]            write a snapshot's user ID (and initial parameters) back\n"
    "  list                            list the attached sub boards\n"
    "  settings                        show or change the communication settings\n"
    "\n"
    "Global options:\n"
    "  --simulate[=MODEL]   the simulated sub board (QX81A, QX81B, QX81C or UNKNOWN; default QX81A)\n"
    "  --settings FILE      the settings file (default: the window's Voltaris.ini)\n"
    "  --device ID          the sub board with this serial number or hidraw path\n"
    "  -h, --help           this help; after a command, that command's help\n"
    "  --version            the version\n"
    "\n"
    "Commands that talk to a sub board send the communication settings first, taken from the\n"
    "settings file unless --period S (1-300), --clock 100|400 or --type I2C|SOLO override them.\n"
    "\n"
    "Snapshots and the flash-write history are kept in $XDG_DATA_HOME/Voltaris/snapshots\n"
    "(~/.local/share/Voltaris/snapshots), shared with the window.\n"
    "\n"
    "Exit status: 0 success, 1 failed, 2 usage error, 3 sub board not found, 4 no answer,\n"
    "5 communication error, 6 sub board disconnected, 7 verify error, 8 flash write aborted,\n"
    "9 I2C communication error, 130 interrupted. diff: 0 same, 1 different, 2 trouble.\n";

// One row of the per-command help table; both members point at string literals with static
// lifetime, so nothing is owned or freed.
struct CommandHelp {
    // The command word exactly as typed after the global options; the lookup compares it with
    // case, so "Detect" finds no entry.
    const char* command;
    // A command's full help: one or more Usage lines, with continuation lines indented to line up
    // under the first option, then a blank line and the prose, each line ending in a newline.
    const char* text;
};

// Has one entry for each command of the general list, 18 in all. The lookup is a linear scan and
// the first matching name wins, so each name must appear once. A command added to the general text
// but not here still prints help, but only the general text.
const CommandHelp kCommands[] = {
    {"detect",
     "Usage: voltaris-cli detect [--period S] [--clock 100|400] [--type I2C|SOLO]\n"
     "\n"
     "Connects, sends the communication settings and prints the detected model: QX81A, QX81B, QX81C\n"
     "or Unknown IC. Waits at most 3 s for the answer.\n"},
    {"measure",
     "Usage: voltaris-cli measure --out FILE [--period S] [--count N | --duration T] [--extended]\n"
     "                            [--clock 100|400] [--type I2C|SOLO]\n"
     "\n"
     "Measures every S seconds (default: the settings file) and writes the log file of the window's\n"
     "\"Store log...\": the header first, then one line per record, each on the disk before the next\n"
     "one is taken. Ends after N records, after T (90, 90s, 15m, 2h, 3d), or on SIGINT/SIGTERM, which\n"
     "stop the sub board and end with status 0. A communication error or a lost sub board ends the run\n"
     "as in the window, with a non-zero status. --extended writes the extended mode's 29 log items.\n"
     "Progress goes to stderr when it is a terminal.\n"},
    {"read-word",
     "Usage: voltaris-cli read-word REG\n"
     "\n"
     "Reads register REG (hexadecimal 00-FF, 0x allowed) and prints its value as four hexadecimal\n"
     "digits.\n"},
    {"write-word",
     "Usage: voltaris-cli write-word REG VALUE\n"
     "\n"
     "Writes VALUE (hexadecimal 0000-FFFF) into register REG (00-FF). The sub board sends no answer.\n"},
    {"flash-info",
     "Usage: voltaris-cli flash-info FILE\n"
     "\n"
     "Prints the file type, the ID and the profile ID of a flash-write file, or the window's error:\n"
     "\"open file error\", \"File size error\", \"Not supported (81N)\", \"Not supported (---)\".\n"},
    {"flash",
     "Usage: voltaris-cli flash FILE [--id HEX] [--yes] [--go-on-without-snapshot]\n"
     "\n"
     "Writes a flash-write file into the IC after the window's checks: the profile must fit the\n"
     "detected model. --id writes this 32-bit ID (1-8 hexadecimal digits) instead of the file's; a\n"
     "different ID needs --yes. Prints the result: \"Flash write success\", or fails with \"Verify\n"
     "error\" (7), \"Flash write aborted.\" (8), \"I2C communication error\" (9) or \"USB communication\n"
     "error\" (6).\n"
     "\n"
     "Before the write a snapshot of the IC is stored in the snapshot folder, and after a successful\n"
     "write another; stderr names them and how many writes the flash-write history holds for the IC's\n"
     "user ID. Every attempt goes into the history. A snapshot that cannot be taken or stored stops\n"
     "the write (status 1) unless --go-on-without-snapshot is given; --yes also lets the snapshot go on\n"
     "past a register that does not answer (recorded as unread).\n"},
    {"user-id",
     "Usage: voltaris-cli user-id [--write HEX]\n"
     "\n"
     "Prints the 32-bit user ID. With --write, writes HEX (1-8 hexadecimal digits) first; the ID is\n"
     "then read back and printed, followed by \"User ID Changed.\" (or \"User ID Write Failed.\").\n"},
    {"initial",
     "Usage: voltaris-cli initial --read [--save FILE.bin]\n"
     "       voltaris-cli initial --write FILE.bin\n"
     "\n"
     "The 14 initial parameters of a QX81C. --read prints them and, with --save, stores them as the\n"
     "128-byte initial data file. --write writes such a file into the IC's flash. Values out of range\n"
     "are refused with the window's messages.\n"},
    {"convert",
     "Usage: voltaris-cli convert IN --out OUT [--extended | --normal | --csv COLUMNS]\n"
     "                            [--from TIME] [--to TIME]\n"
     "\n"
     "Loads a log file of either mode and writes it as a log file of the other mode (or the mode\n"
     "chosen), or as CSV with the chosen columns. COLUMNS is a comma-separated list of names (Date,\n"
     "Time, RSOC, Temp, Volt, the item names of the settings, Item1-Item29), numbers (1 = Date ...\n"
     "5 = Volt, 6-34 = Item1-Item29), ranges such as 6-10, or all.\n"
     "--from and --to (\"YYYY/MM/DD HH:MM:SS\" as in the log) keep only the records from the first one\n"
     "stamped at or after --from to the last one stamped at or before --to.\n"},
    {"stats",
     "Usage: voltaris-cli stats LOG [--from TIME] [--to TIME] [--rsense MOHM] [--json]\n"
     "\n"
     "Prints the statistics of a log file, or of the records from --from to --to (\"YYYY/MM/DD\n"
     "HH:MM:SS\" as in the log, both included): first and last time, duration, records and Standby\n"
     "records, the period, gaps (steps longer than three periods, not integrated over), passed\n"
     "charge (mAh), mean current (mA) and energy (mWh), and first, last, difference, minimum, maximum\n"
     "and mean of RSOC, Temp, Volt and the current. The current is Acurrent [uV] divided by the sense\n"
     "resistor: --rsense MOHM, else SenseResistor of the settings file's [Analysis] section (default\n"
     "10); DischargeNegative there (default 1) says which sign is discharge. --json prints one JSON\n"
     "object instead (charge_mAh, mean_current_mA, energy_mWh, duration_s, gaps, rsoc, temp, volt,\n"
     "...; a figure that does not exist is null). Formulas: docs/ANALYSIS.md.\n"},
    {"plot",
     "Usage: voltaris-cli plot LOG --out FILE.png|FILE.svg [--width PX] [--height PX] [--scale 1|2]\n"
     "                         [--from TIME] [--to TIME] [--graph1 ITEM] [--graph2 ITEM|none]\n"
     "                         [--range1 MIN,MAX] [--range2 MIN,MAX]\n"
     "                         [--overlay OTHER.txt [--overlay ...]] [--align time|charge|soc]\n"
     "\n"
     "Draws the graph of a log file as the window draws it (graph 1 blue on the left scale, graph 2\n"
     "magenta on the right), the whole log or the records from --from to --to fitted into the width,\n"
     "into a PNG (--scale 2: twice the pixels) or an SVG file. No display is needed. Default size\n"
     "1000 x 400 pixels. The items are the graph's defaults (RSOC and Temp) unless --graph1/--graph2\n"
     "name others as the graph shows them (in the extended mode the settings file's item names, or\n"
     "Item1-Item29); --range1/--range2 set their scales in the units of the graph setting dialog.\n"
     "--overlay draws up to eight more log files over the log in lighter dashed lines of the same\n"
     "colours, with a legend naming each file; whole logs, side by side on one axis: --align time\n"
     "(default) from each log's first record, charge (mAh passed from the start of each log's first\n"
     "discharge run) or soc (its reference SOC, 100 % down to 0 %; docs/ANALYSIS.md). A log without\n"
     "such a run is named and left out with a warning. --from/--to do not combine with --overlay.\n"},
    {"accuracy",
     "Usage: voltaris-cli accuracy LOG [--rsense MOHM] [--terminate MV] [--json] [--report FILE.pdf]\n"
     "                             [--csv FILE.csv] [--plot FILE.png|FILE.svg]\n"
     "       voltaris-cli accuracy LOG --compare OTHER.txt [--compare ...] [--json] [--rsense MOHM]\n"
     "                             [--terminate MV]\n"
     "\n"
     "The gauge accuracy report of a log file. Each discharge that starts from full (RSOC 95 % or\n"
     "more, or right after a charge) and runs down to the terminate voltage (--terminate MV, else\n"
     "TerminateVoltage of the settings file's [Analysis] section, default 3000) is a run: the charge\n"
     "it delivered from its start (Q, mAh), the reference state of charge 100 x (1 - passed charge /\n"
     "Q) at each record, and the errors of RSOC and ITE against it (points): largest with its time and\n"
     "reference, RMS, at 50, 20, 10 and 5 %, where RSOC first read 0 against the terminate voltage\n"
     "(minutes early; negative: late) and RSOC jumps. A discharge that stops above the terminate\n"
     "voltage is listed as incomplete, without errors. The current is Acurrent [uV] divided by the\n"
     "sense resistor (--rsense, else SenseResistor of [Analysis], default 10). --json prints one JSON\n"
     "object (runs and phases; a figure that does not exist is null); --csv writes each analysed\n"
     "record (time, passed charge, reference, RSOC, error, ITE, ITE error); --report writes the\n"
     "report with its plots as PDF; --plot draws the plot of the first analysed run (1000 x 400).\n"
     "Exit status 0 when at least one run was analysed; otherwise 1, with the reason on stderr.\n"
     "--compare sets the first complete run of each file side by side: Q, max |error|, RMS error and\n"
     "how early RSOC read 0, each with its difference to LOG; --json prints {\"files\": [...]}, one\n"
     "entry per file with its \"report\", \"first_complete\" and \"difference\" (null for LOG). Exit\n"
     "status 1 when a file has no complete run (named on stderr). Formulas: docs/ANALYSIS.md.\n"},
    {"simulate-log",
     "Usage: voltaris-cli simulate-log --out FILE [--period S] [--cycles N | --count N] [--extended]\n"
     "                                 [--start TIME] [--model MODEL] [--load MA] [--charge MA]\n"
     "                                 [--cutoff MV] [--rest T] [--seed N] [--gauge-capacity PCT]\n"
     "                                 [--gauge-offset POINTS] [--gauge-jump SOC:POINTS[,...]]\n"
     "                                 [--gauge-noise POINTS]\n"
     "\n"
     "Writes the log file of a bench run of the simulated cell (3000 mAh) without waiting for it: the\n"
     "cell rests at full for T (default 10m), is discharged at --load mA (default 1500) until its\n"
     "voltage reaches --cutoff mV (default 2900), rests for T, is charged at --charge mA (default\n"
     "1200) back to full, and after N cycles (default 1) rests at full for T once more. --count N\n"
     "writes N records instead, cycling as long as it takes. Each record stands for one period of S\n"
     "seconds (default: the settings file) and is stamped S seconds after the one before, from TIME\n"
     "(\"YYYY/MM/DD HH:MM:SS\", default now), as a real run at that period would be.\n"
     "The simulated gauge reads the cell exactly unless told otherwise: --gauge-capacity PCT takes\n"
     "the capacity for PCT % larger (or, negative, smaller) than it is, --gauge-offset adds POINTS to\n"
     "every reading, --gauge-jump SOC:POINTS adds POINTS while the true state of charge is below SOC\n"
     "%, --gauge-noise adds a uniform error within +-POINTS. --seed chooses the noise (default 1).\n"
     "The model of the header is QX81A unless --model names another one.\n"},
    {"snapshot",
     "Usage: voltaris-cli snapshot [--out FILE] [--yes] [--period S] [--clock 100|400] [--type I2C|SOLO]\n"
     "\n"
     "Reads the IC into a snapshot file, as the window's \"IC snapshot...\": the model, the\n"
     "communication settings, the user ID, the registers of [Snapshot] FirstRegister-LastRegister in\n"
     "the settings file (default 00-FF) and, on a QX81C, the 14 initial parameters. Writes FILE, or\n"
     "a new file in the snapshot folder, and prints its path. A register that does not answer stops\n"
     "the snapshot (status 4) unless --yes is given: it is then recorded as unread.\n"},
    {"diff",
     "Usage: voltaris-cli diff A B\n"
     "\n"
     "Compares two snapshot files value by value (the time they were taken is not compared). Prints\n"
     "nothing and ends with status 0 when they hold the same values; prints the values that differ\n"
     "and ends with status 1 when they do not; status 2 when a file cannot be read or is not a\n"
     "snapshot (the message names the line).\n"},
    {"restore",
     "Usage: voltaris-cli restore FILE [--yes] [--period S] [--clock 100|400] [--type I2C|SOLO]\n"
     "\n"
     "Prints what writing the snapshot's user ID and, on a QX81C, its initial parameters back would\n"
     "change in the IC (\"name: now -> snapshot\"); with --yes writes them, through the same block\n"
     "writes as user-id --write and initial --write, and prints \"User ID Changed.\" and \"Flash\n"
     "Write Done.\". Only what differs is written. Without --yes nothing is written (status 1).\n"},
    {"list", "Usage: voltaris-cli list\n"
             "\n"
             "Prints each attached sub board: its hidraw path, a tab, and its serial number (- when it has\n"
             "none). Either can be given to --device.\n"},
    {"settings", "Usage: voltaris-cli settings [--period S] [--clock 100|400] [--type I2C|SOLO]\n"
                 "\n"
                 "Prints the communication settings of the settings file; with options, changes them in the\n"
                 "file first. No other command writes the settings file.\n"},
};

} // namespace

// The default empty argument matches no entry, because every table name is non-empty, so a plain
// CliUsage() returns the general help. Each call builds a new QString from the literal.
QString CliUsage(const QString& command) {
    for (const CommandHelp& h : kCommands) {
        // QString compared with QLatin1String avoids converting each table name to a QString. The
        // names are plain ASCII, so the Latin-1 view reads them exactly.
        if (command == QLatin1String(h.command)) {
            // The texts are decoded as UTF-8, the encoding of the source literals.
            return QString::fromUtf8(h.text);
        }
    }
    // An unknown command, for example "flahs", gets the general help instead of an error; telling
    // the user the name is wrong is left to the caller.
    return QString::fromUtf8(kGeneral);
}
