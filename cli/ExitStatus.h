#pragma once
// The exit statuses of voltaris-cli, one per kind of outcome, so that a script can tell them apart.
// README.md ("Command line") lists them for users. Those of the operations on a sub board are shared
// with the Python module (session/BoardStatus.h); the others are the command line's own.

#include "session/BoardStatus.h"

enum CliExitStatus : int {
    kExitUsage = 2, // the command line is wrong
};

// diff answers as diff(1) does.
enum CliDiffStatus : int {
    kExitDiffer = 1,      // the snapshots differ
    kExitDiffTrouble = 2, // a file cannot be read or is not a snapshot
};
