#pragma once
// How an operation on a sub board ended, one status per kind of outcome. voltaris-cli exits with these
// numbers (README.md, "Command line"); the Python module raises an exception named after each failure.

enum BoardStatus : int {
    kExitOk = 0,
    kExitFailed = 1,       // the operation failed: a file, a value out of range, a refused write
    kExitNotFound = 3,     // "Sub board was not found"
    kExitNoAnswer = 4,     // the sub board did not answer in time
    kExitCommError = 5,    // "Communication error": the sub board reported a failed exchange
    kExitDisconnected = 6, // the sub board went away ("Disconnect the USB device", "USB communication error")
    kExitVerifyError = 7,  // "Verify error"
    kExitFlashAborted = 8, // "Flash write aborted."
    kExitI2cError = 9,     // "I2C communication error" that the write did not recover from
    kExitInterrupted = 130, // SIGINT or SIGTERM (Ctrl-C in Python) ended an operation other than a measurement
};
