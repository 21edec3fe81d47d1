#pragma once

#include <string>

namespace velmora {

// The text Foundation gives a double: whole values as plain digits (64, not 64.0), anything else
// in the shortest form that reads back as the same double. Non-finite values give "nan", "inf"
// or "-inf"; callers that cannot carry those check first.
std::string shortestNumberText(double value);

}  // namespace velmora
