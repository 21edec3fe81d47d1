#include "base/PlistValue.h"

namespace velmora {

PlistValue::PlistValue() : storage_(std::make_shared<const Dictionary>()) {}
PlistValue::PlistValue(std::string value) : storage_(std::make_shared<const std::string>(std::move(value))) {}
PlistValue::PlistValue(std::string_view value) : PlistValue(std::string(value)) {}
PlistValue::PlistValue(const char* value) : PlistValue(std::string(value)) {}
PlistValue::PlistValue(Array value) : storage_(std::make_shared<const Array>(std::move(value))) {}
PlistValue::PlistValue(Dictionary value) : storage_(std::make_shared<const Dictionary>(std::move(value))) {}

PlistValue PlistValue::data(std::vector<uint8_t> bytes) {
  return PlistValue(Storage(std::make_shared<const std::vector<uint8_t>>(std::move(bytes))));
}
PlistValue PlistValue::date(double secondsSince2001) { return PlistValue(Storage(Date{secondsSince2001})); }
PlistValue PlistValue::uid(uint64_t value) { return PlistValue(Storage(Uid{value})); }

PlistValue::Type PlistValue::type() const { return Type::dictionary; }
const std::string* PlistValue::string() const { return nullptr; }
const PlistValue::Array* PlistValue::array() const { return nullptr; }
const PlistValue::Dictionary* PlistValue::dictionary() const { return nullptr; }
const std::vector<uint8_t>* PlistValue::data() const { return nullptr; }
std::optional<bool> PlistValue::boolean() const { return std::nullopt; }
std::optional<double> PlistValue::number() const { return std::nullopt; }
std::optional<int64_t> PlistValue::integer() const { return std::nullopt; }
std::optional<uint64_t> PlistValue::unsignedInteger() const { return std::nullopt; }
std::optional<std::string> PlistValue::numberString() const { return std::nullopt; }
std::optional<double> PlistValue::date() const { return std::nullopt; }
std::optional<uint64_t> PlistValue::uid() const { return std::nullopt; }
const PlistValue* PlistValue::find(std::string_view) const { return nullptr; }
bool operator==(const PlistValue&, const PlistValue&) { return false; }
std::optional<PlistValue> PlistValue::fromBytes(std::span<const uint8_t>) { return std::nullopt; }
std::vector<uint8_t> PlistValue::toXml() const { return {}; }
std::vector<uint8_t> PlistValue::toBinary() const { return {}; }

}  // namespace velmora
