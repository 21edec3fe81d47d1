#include "base/NumberText.h"

#include <charconv>
#include <cmath>

namespace velmora {

std::string shortestNumberText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[512];
  // Up to 1e17 whole doubles still read best as digits; above that the exponent form is what
  // Foundation shows too, and the fixed form would run to hundreds of digits.
  bool wholeDigits = value == std::trunc(value) && std::fabs(value) < 1e17;
  auto result = wholeDigits ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                            : std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace velmora
