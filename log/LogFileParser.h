#pragma once
// Reading the lines of a log text file: which kind a line is, and how a data line fills a record.
// Files of either mode are read in either mode: the normal-mode figures and the extended-mode items
// that mirror them are converted both ways.

#include "log/LogData.h"

#include <cstdint>
#include <string_view>

enum class LogLineKind {
    Empty,  // nothing but white space
    Marker, // "<...>" naming an extended-mode file: "Extended Mode LogData" or "DebugMode LogData"
    Header, // any other "<...>" line (information, title)
    Data,   // begins with a digit
    Other,  // ignored
};

// `line` is taken with C white space removed at both ends.
LogLineKind ClassifyLogLine(std::string_view line);

// The raw item value of an extended-mode field, inverting the item mode texts: "0x..." is read as
// hexadecimal (Hex16, Hex32), a text with "." as a temperature in degrees C back into 0.1 K (Temp),
// anything else as a decimal number (Dec).
int32_t ParseLogValue(std::string_view field);

// Fills the zero-filled `record` from a data line. Fields are separated by "," (runs of separators
// count as one); missing fields leave 0, malformed ones read as far as they go, fields past the 33rd
// are ignored. `extendedFile`: the file carried the extended-mode marker; `extendedProgram`: the
// items are filled as well.
// `record` comes zero-filled. Lines exactly as the writer makes them are read in one quick pass; any
// other line is read by the rules, field by field, with the same result.
void ParseLogDataLine(std::string_view line, bool extendedFile, bool extendedProgram, LOGDATA& record);

// Sets the items that mirror the normal-mode figures from the figures, as an extended-mode program
// reads them from a normal-mode line (Temp2 back into 0.1 K).
void MirrorFiguresToItems(LOGDATA& record);

// The field-by-field reading by the rules alone (what ParseLogDataLine gives for every line).
void ParseLogDataLineByRules(std::string_view line, bool extendedFile, bool extendedProgram, LOGDATA& record);
