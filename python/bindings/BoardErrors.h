#pragma once
// The module's exceptions, one per failure status of the operations on a sub board (the exit
// statuses of voltaris-cli): Error (1, the base of all), NotFound (3), NoAnswer (4),
// CommunicationError (5), Disconnected (6), VerifyError (7), FlashWriteAborted (8), I2cError (9).

#include "python/bindings/PySupport.h"
#include "session/BoardCommands.h"

void RegisterBoardErrors(py::module_& m);

// Raises the exception of the outcome's status with its message; nothing for a success. An
// interruption raises the pending KeyboardInterrupt.
void RaiseIfFailed(const BoardOutcome& outcome);
[[noreturn]] void RaiseBoardError(int status, const QString& message);
