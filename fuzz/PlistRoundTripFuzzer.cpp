// Reads arbitrary bytes as a property list and writes what it read in both forms. The binary form
// must read back equal to what was read, and write the same bytes again. The XML form keeps whole
// seconds and UTF-8 only (so two keys that differ in malformed bytes alone become one): it must read
// back, and what it reads must then write the same text again. Any crash, sanitizer report or
// differing round trip is a failure.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <unordered_map>

#include "base/PlistValue.h"

namespace {

using velmora::PlistValue;

// Past this many values counted at every reference, the deep comparison and the XML form (which
// writes a shared object at each reference) would take most of a run; the binary checks still run.
constexpr uint64_t kWalkedValues = 20000;

uint64_t expandedValues(const PlistValue& value, std::unordered_map<const void*, uint64_t>& seen) {
  if (!value.isArray() && !value.isDictionary()) return 1;
  if (auto it = seen.find(value.identity()); it != seen.end()) return it->second;
  uint64_t count = 1;
  if (const auto* array = value.array()) {
    for (const PlistValue& item : *array) count += expandedValues(item, seen);
  } else {
    for (const auto& [key, item] : *value.dictionary()) count += 1 + expandedValues(item, seen);
  }
  seen.emplace(value.identity(), count);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  auto value = PlistValue::fromBytes(std::span(bytes, size));
  if (!value) return 0;

  const auto binary = value->toBinary();
  const auto fromBinary = PlistValue::fromBytes(binary);
  if (!fromBinary || fromBinary->toBinary() != binary) std::abort();

  std::unordered_map<const void*, uint64_t> seen;
  if (expandedValues(*value, seen) > kWalkedValues) return 0;
  if (!(*fromBinary == *value)) std::abort();
  const auto fromXml = PlistValue::fromBytes(value->toXml());
  if (!fromXml) std::abort();
  const auto xml = fromXml->toXml();
  const auto again = PlistValue::fromBytes(xml);
  if (!again || again->toXml() != xml) std::abort();
  return 0;
}
