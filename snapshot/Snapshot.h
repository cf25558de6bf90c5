#pragma once
// An IC snapshot - what a QX81x held at one moment: its model, the communication settings it was read
// with, the user ID, a range of 16-bit registers and, on a QX81C, the 14 initial parameters - and its
// file, a small self-describing text, one "name = value" per line:
//
//   Voltaris IC snapshot = 1
//   time = 2025-03-04T10:11:12+01:00
//   model = QX81C
//   period = 2 s
//   communication = I2C 100 kHz
//   user id = 0x00C0FFEE
//   registers = 0x00-0xFF
//   0x00 = 0x0000
//   ...
//   0x40 = unread
//   ...
//   APA (HEX) = 0x0030
//   APT = 1000
//   ...
//   end = 275
//
// Registers go by their address, initial parameters by the labels of the initial parameter dialog, in
// the dialog's format (hex fields "0x%04x", the others decimal). "unread" stands for a value the IC did
// not give. Lines end in CR LF (LF is read too); blank lines and lines starting with "#" are ignored,
// so a file may be annotated by hand. The end line counts the value lines above it: a file cut short
// has none, or a count that does not match.

#include "device/DeviceRequests.h"
#include "measure/IcModel.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

inline constexpr int kSnapshotFormat = 1;

struct IcSnapshot {
    QString time;          // local time with its offset, ISO 8601 ("2025-03-04T10:11:12+01:00")
    IcModel model = IC_NONE; // as detected; IC_NONE: no detection answer
    uint16_t period = 0;   // measurement period, s
    uint16_t commType = 0; // 0 I2C, otherwise SOLO
    uint16_t i2cClock = 0; // kHz
    std::optional<uint32_t> userId;
    uint8_t firstRegister = 0x00;
    uint8_t lastRegister = 0xFF;
    // One entry per register from firstRegister to lastRegister; nothing for a register that did not
    // answer.
    std::vector<std::optional<uint16_t>> registers;
    bool hasInitial = false; // a QX81C: the 14 initial parameters were read
    std::array<std::optional<uint16_t>, kInitialParameterCount> initial{};

    std::optional<uint16_t> Register(uint8_t reg) const;
    int UnreadCount() const;
};

// The model's name in a snapshot: the log file's names, and "none" for no model.
QString SnapshotModelName(IcModel model);
// A user ID as snapshots, the flash-write history and the restore show it: "0x00C0FFEE".
QString UserIdText(uint32_t id);

// One value line of the file.
struct SnapshotLine {
    QString name;
    QString value;
};
// The value lines in file order, without the end line.
std::vector<SnapshotLine> SnapshotLines(const IcSnapshot& snapshot);
// The whole file.
QByteArray FormatSnapshot(const IcSnapshot& snapshot);

struct SnapshotParse {
    std::optional<IcSnapshot> snapshot;
    QString error; // why the text is not a usable snapshot ("line 7: ..."); empty on success
};
// Reads a snapshot back. Anything that is not exactly a snapshot - an unknown or repeated name, a value
// that does not fit its name, a register missing from the range, a file cut short - is refused with a
// message that names the line.
SnapshotParse ParseSnapshot(const QByteArray& bytes);

// The file at `path`; the error names the path. Files larger than any snapshot are not read.
SnapshotParse LoadSnapshotFile(const QString& path);
// Writes the file through a temporary file renamed over the target.
bool SaveSnapshotFile(const QString& path, const IcSnapshot& snapshot, QString* error);
