#pragma once
// Records for the log tests.

#include "log/LogData.h"
#include "log/LogRecords.h"

#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <random>

// 2021/03/04 05:06:07, RSOC 85 %, 25.3 C, 3912 mV, ITE 853, Temp2 25.1 C, Acurrent -120, cell
// voltages 3915 / 3909 mV, MinDcurrent -15; the mirrored items hold the same raw words and the other
// items hold 100 + k.
LOGDATA ExampleRecord();

// A record with every field drawn from `rng`, within the ranges a measurement can produce (items are
// 16-bit words, the mirrored ones sign-extended where the figure is signed).
LOGDATA RandomRecord(std::mt19937& rng);

// Appends `record` with ListRow = `row`.
void AppendRecord(CLogRecords& records, LOGDATA record, int row);

// UTF-8 literals as a list of texts.
QStringList Texts(std::initializer_list<const char*> texts);

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
