#pragma once
// The options the commands over a log's figures share.

#include <optional>

struct CliContext;

// --rsense MOHM into `senseResistorMohm` (left as it is without the option). Returns a usage status
// (after printing why) for a value that is not a usable sense resistor.
std::optional<int> TakeSenseResistorOption(CliContext& c, double& senseResistorMohm);
