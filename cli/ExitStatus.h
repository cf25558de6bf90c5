#pragma once
// The exit statuses of voltaris-cli, one per kind of outcome, so that a script can tell them apart.
// README.md ("Command line") lists them for users.

enum CliExitStatus : int {
    kExitOk = 0,
    kExitFailed = 1,       // the operation failed: a file, a value out of range, a refused write
    kExitUsage = 2,        // the command line is wrong
    kExitNotFound = 3,     // "Sub board was not found"
    kExitNoAnswer = 4,     // the sub board did not answer in time
    kExitCommError = 5,    // "Communication error": the sub board reported a failed exchange
    kExitDisconnected = 6, // the sub board went away ("Disconnect the USB device", "USB communication error")
    kExitVerifyError = 7,  // "Verify error"
    kExitFlashAborted = 8, // "Flash write aborted."
    kExitI2cError = 9,     // "I2C communication error" that the write did not recover from
    kExitInterrupted = 130, // SIGINT or SIGTERM ended a command other than a measurement
};
