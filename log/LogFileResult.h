#pragma once
// The outcome of writing or opening one of the log's files. The core shows nothing; the window
// decides what the user sees, and `error` says what went wrong in words a user can act on (the path
// and the system's reason).

#include <QString>

struct LogFileResult {
    bool ok = true;
    QString error; // empty when ok

    static LogFileResult Success() { return {}; }
    static LogFileResult Failure(QString reason) { return {false, std::move(reason)}; }
};
