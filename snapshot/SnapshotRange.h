#pragma once
// The registers an IC snapshot reads, from the section "Snapshot" of the settings file:
//
//   [Snapshot]
//   FirstRegister=0x00
//   LastRegister=0xFF
//
// Hexadecimal, 0x optional, 00 to FF, first not above last. The section is read only (the program
// never writes it): without it the whole range 0x00-0xFF is read.

#include <QString>

#include <cstdint>

class CIniFile;

struct SnapshotRange {
    uint8_t first = 0x00;
    uint8_t last = 0xFF;
    int Count() const { return last - first + 1; }
};

struct SnapshotRangeSetting {
    SnapshotRange range;
    QString problem; // a value that could not be used, and that the whole default range is read instead
};

SnapshotRangeSetting ReadSnapshotRange(const CIniFile& ini);
// From the settings file at `path` (a missing file gives the default range).
SnapshotRangeSetting LoadSnapshotRange(const QString& path);
