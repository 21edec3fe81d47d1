/*
 * Answers settings from a preference store, falling back to registered defaults, and converts them
 * to the type asked for. Every typed getter reads through object, which keeps answers for as long
 * as the store's revision stands still. Writes go straight to the store and are synchronized at
 * once, and the first failure to do so is reported. The mutex guards the defaults, the kept
 * answers and the reporter, and is not held during calls to the store.
 */
#include "sim/SimUserDefaults.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace velmora::sim {

namespace {

bool isSpace(char c) {
  // The cast matters: std::isspace is undefined for negative values, which bytes above 127 can be
  // where char is signed.
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// NSString.boolValue: after white space and an optional sign, "Y", "y", "T", "t" or a digit 1 to 9
// (leading zeros skipped) mean true; the rest of the text does not matter.
bool stringBoolValue(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  // Nothing but zeros, or no text at all, is false. "-0042" stops at the 4 and is true, while
  // "0.5" stops at the point and is false.
  if (i == text.size()) return false;
  char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// NSString.integerValue: the leading decimal integer after white space, saturating; 0 without one.
std::int64_t stringIntegerValue(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    int digit = text[i] - '0';
    // Tested before multiplying, as signed overflow is undefined. At 922337203685477580 a further
    // 7 still fits, but an 8 saturates.
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
      return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

std::int64_t truncated(double number) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(number)) return 0;
  // The bound is 2 to the 63rd, since the largest 64-bit integer has no exact double. Within the
  // bounds the cast drops the fraction: -2.9 becomes -2.
  if (number >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (number <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(number);
}

}  // namespace

SimUserDefaults::SimUserDefaults(PreferenceStore& store, std::string domain)
    : store_(store), domain_(std::move(domain)) {}

void SimUserDefaults::registerDefaults(const PlistValue::Dictionary& defaults) {
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : defaults) registered_.insert_or_assign(key, value);
  // Kept answers may hold an old default or none, and registering does not go through the store,
  // so its revision cannot expire them.
  kept_.clear();
}

PlistValue::Dictionary SimUserDefaults::registeredDefaults() const {
  std::lock_guard lock(mutex_);
  return registered_;
}

std::optional<PlistValue> SimUserDefaults::object(std::string_view key) {
  // Read before the copy: a change the copy misses raises it past what the answer is kept under. A
  // copy hook wants to see every copy.
  const std::uint64_t revision = store_.revision();
  const bool keep = !store_.hasCopyHook();
  if (keep) {
    std::lock_guard lock(mutex_);
    // One revision stands for all kept answers, so a single change in the store puts every one out
    // of use.
    if (keptAt_ == revision) {
      if (auto it = kept_.find(key); it != kept_.end()) return it->second;
    }
  }
  std::optional<PlistValue> value = store_.copyValue(key, domain_);
  std::lock_guard lock(mutex_);
  if (!value) {
    if (auto it = registered_.find(key); it != registered_.end()) value = it->second;
  }
  if (keep) {
    if (keptAt_ != revision) {
      kept_.clear();
      keptAt_ = revision;
    }
    // A key without a value is kept too, so asking again for a missing setting does not copy from
    // the store. The default was looked up under this same lock, so no registration can slip in
    // between.
    kept_.insert_or_assign(std::string(key), value);
  }
  return value;
}

bool SimUserDefaults::boolForKey(std::string_view key) {
  auto value = object(key);
  if (!value) return false;
  if (auto number = value->number()) return *number != 0;
  if (const std::string* text = value->string()) return stringBoolValue(*text);
  return false;
}

std::int64_t SimUserDefaults::integerForKey(std::string_view key) {
  auto value = object(key);
  if (!value) return 0;
  // The integer form comes first because a double cannot hold every integer beyond 2 to the 53rd.
  if (auto integer = value->integer()) return *integer;
  if (auto number = value->number()) return truncated(*number);
  if (const std::string* text = value->string()) return stringIntegerValue(*text);
  return 0;
}

std::optional<std::string> SimUserDefaults::stringForKey(std::string_view key) {
  auto value = object(key);
  if (!value) return std::nullopt;
  if (const std::string* text = value->string()) return *text;
  return value->numberString();
}

std::optional<std::vector<std::uint8_t>> SimUserDefaults::dataForKey(std::string_view key) {
  auto value = object(key);
  if (!value || !value->data()) return std::nullopt;
  return *value->data();
}

void SimUserDefaults::setWriteFailureReporter(WriteFailureReporter reporter) {
  std::lock_guard lock(mutex_);
  reportWriteFailure_ = std::move(reporter);
}

void SimUserDefaults::synchronize() {
  if (store_.synchronize(domain_)) return;
  WriteFailureReporter report;
  {
    std::lock_guard lock(mutex_);
    // Reported once in this object's life. Without a reporter the flag stays unset, so one
    // installed later still hears of the next failure.
    if (writeFailureReported_ || !reportWriteFailure_) return;
    writeFailureReported_ = true;
    report = reportWriteFailure_;
  }
  // Called on a copy and without the lock, so the reporter may itself read or change settings
  // without a deadlock.
  report(store_.preferenceFilePath(domain_),
         store_.fileIsDamaged(domain_)
             ? "the file is not a property list of settings; it is kept as it is, and no setting of this "
               "run is saved"
             : "the file cannot be written");
}

void SimUserDefaults::set(std::string_view key, PlistValue value) {
  // UserDefaults persists on its own; writing through keeps the file as current as a Mac soon has it.
  store_.setValue(key, std::move(value), domain_);
  synchronize();
}

void SimUserDefaults::removeObject(std::string_view key) {
  // Only the stored value goes; a registered default for the key shows through again.
  store_.setValue(key, std::nullopt, domain_);
  synchronize();
}

}  // namespace velmora::sim
