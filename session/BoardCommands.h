#pragma once
// The operations on a sub board that voltaris-cli's commands and the Python module's SubBoard are made
// of, one call each on an open session. Each tells the user what goes wrong through the session's
// prompts, as the window would, and returns how it ended: a status (session/BoardStatus.h) and the
// program's own words for it.

#include "device/DeviceRequests.h"
#include "session/BoardStatus.h"

#include <QString>

#include <cstdint>
#include <optional>

class CBoardSession;
class CFlashWriteGuard;
class CSimulation;
class ISnapshotProgress;

struct BoardOutcome {
    int status = kExitOk;
    // What went wrong, one line; on success the text the program shows for it, if any ("Flash write
    // success").
    QString message;
    bool shown = false;   // the prompts have shown `message` already
    bool refused = false; // a Yes/No question answered No beforehand stopped it
    bool Ok() const { return status == kExitOk; }
};

// How long opening waits for the answer to the IC detection.
inline constexpr int kDetectWaitMs = 3000;

// Connects and waits for the IC detection: a command cannot go on without it, since a board that does
// not answer that answers nothing else either. `simulation` (may be null) gets its moments.
BoardOutcome OpenBoard(CBoardSession& s, CSimulation* simulation);

// A register word, waited for as the user ID dialog waits for it.
BoardOutcome ReadWord(CBoardSession& s, uint8_t reg, uint16_t* value);
// The window's Write word: sent, no answer expected.
BoardOutcome WriteWord(CBoardSession& s, uint8_t reg, uint16_t value);

BoardOutcome ReadUserId(CBoardSession& s, uint32_t* id);
BoardOutcome WriteUserId(CBoardSession& s, uint32_t id);

// The first parameter out of its range, with the initial data dialog's message.
BoardOutcome CheckInitialParameters(const InitialParameterTable& table);
// A 128-byte initial data file, its parameters checked.
BoardOutcome LoadInitialDataFile(const QString& path, InitialParameterTable* table);
// Both need a QX81C.
BoardOutcome ReadInitialParameters(CBoardSession& s, InitialParameterTable* table);
BoardOutcome WriteInitialParameters(CBoardSession& s, const InitialParameterTable& table);

// The window's flash write of a flash-write file: loaded and checked, the ID of `id` (else the file's),
// written and verified. A change of the IC's ID is asked through the prompts (answered beforehand).
// On success `message` is the result the window shows. With `guard` (made on this session's device
// operations) the write is guarded as the window's is (snapshot/FlashWriteGuard.h): a snapshot before
// it, shown through `progress`, the flash-write history, and a snapshot after a successful write.
BoardOutcome FlashWrite(CBoardSession& s, const QString& path, std::optional<uint32_t> id, CSimulation* simulation,
                        CFlashWriteGuard* guard = nullptr, ISnapshotProgress* progress = nullptr);

// "Start measure"; `simulation` (may be null) gets its moment.
void StartMeasurement(CBoardSession& s, CSimulation* simulation);
// A measurement the board or the link ended by itself (the board went away, a communication error);
// success while it goes on.
BoardOutcome MeasurementEnded(CBoardSession& s);
