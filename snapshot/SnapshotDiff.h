#pragma once
// Comparing two IC snapshots line by line: registers by address, initial parameters by label, the
// model, the communication settings and the user ID by name. The time of a snapshot is not compared:
// two snapshots of an unchanged IC are equal whenever they were taken.

#include "snapshot/Snapshot.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct SnapshotDiffRow {
    QString name;
    QString a; // the value in the first snapshot; empty when it has no such line
    QString b;
    bool differs;
};

// Every line of either snapshot, in the order of the first (lines only the second holds follow at
// the place they hold there), with the time first and never marked as differing.
std::vector<SnapshotDiffRow> CompareSnapshots(const IcSnapshot& a, const IcSnapshot& b);
int CountDifferences(const std::vector<SnapshotDiffRow>& rows);

// The difference as text with LF line ends: the two snapshots (`nameA` and `nameB`, with the time each
// was taken), one aligned line per differing value, then the count ("No differences." when none).
QString FormatDifference(const std::vector<SnapshotDiffRow>& rows, const QString& nameA, const QString& nameB);
