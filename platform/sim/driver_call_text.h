#pragma once
// Recorded driver calls made readable, for test failures and for comparing call sequences.

#include <string>
#include <vector>

#include "platform/sim/emulated_reader.h"

namespace lk {

// One line per driver call, e.g. "count", "open Velmor-TQ9", "write 0108000304FF0000",
// "status 19", "read 19/19".
std::string Describe(const DriverCall& call);
// The same, with every run of queue-status and read calls folded into one "receive" line.
std::vector<std::string> Outline(const std::vector<DriverCall>& calls);

}  // namespace lk
