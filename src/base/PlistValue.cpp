/*
 * Stores a property-list value as one variant and gives typed access to it, deep equality and
 * conversion to and from bytes. Scalars sit in the variant itself, while strings, data, arrays and
 * dictionaries sit behind shared pointers to const, which the constructors allocate. Accessors ask
 * for one alternative and return nullptr or nullopt on a mismatch, and the numeric ones also
 * convert between booleans, integers and reals where the value allows it. Parsing and writing are
 * handed to the codec functions, with the binary check deciding which decoder sees the bytes.
 */
#include "base/PlistValue.h"

#include <cmath>
#include <string>

#include "base/NumberText.h"
#include "base/PlistCodec.h"

namespace velmora {

namespace {
// One shared empty dictionary: default-constructed values are common (map slots, placeholders).
const std::shared_ptr<const PlistValue::Dictionary>& emptyDictionary() {
  static const auto empty = std::make_shared<const PlistValue::Dictionary>();
  return empty;
}
}  // namespace

// Copies the shared pointer, so a default value allocates nothing after the first one.
PlistValue::PlistValue() : storage_(emptyDictionary()) {}
PlistValue::PlistValue(std::string value) : storage_(std::make_shared<const std::string>(std::move(value))) {}
PlistValue::PlistValue(std::string_view value) : PlistValue(std::string(value)) {}
PlistValue::PlistValue(const char* value) : PlistValue(std::string(value)) {}
PlistValue::PlistValue(Array value) : storage_(std::make_shared<const Array>(std::move(value))) {}
PlistValue::PlistValue(Dictionary value) : storage_(std::make_shared<const Dictionary>(std::move(value))) {}

PlistValue PlistValue::data(std::vector<uint8_t> bytes) {
  // Names the Storage type explicitly to reach the private constructor.
  return PlistValue(Storage(std::make_shared<const std::vector<uint8_t>>(std::move(bytes))));
}
PlistValue PlistValue::date(double secondsSince2001) {
  // Wrapped in Date because a bare double would select the real alternative and lose the type.
  return PlistValue(Storage(Date{secondsSince2001}));
}
PlistValue PlistValue::uid(uint64_t value) {
  return PlistValue(Storage(Uid{value}));
}

PlistValue::Type PlistValue::type() const {
  // Entries follow the order of the alternatives in Storage, where int64_t and Unsigned both
  // report integer. The assertion below catches a changed count but not a changed order, so
  // reorder both together.
  static constexpr Type byIndex[] = {Type::boolean,    Type::integer, Type::integer, Type::real,
                                     Type::string,     Type::data,    Type::date,    Type::array,
                                     Type::dictionary, Type::uid};
  static_assert(std::size(byIndex) == std::variant_size_v<Storage>);
  return byIndex[storage_.index()];
}

const std::string* PlistValue::string() const {
  auto* p = std::get_if<std::shared_ptr<const std::string>>(&storage_);
  return p ? p->get() : nullptr;
}

const PlistValue::Array* PlistValue::array() const {
  auto* p = std::get_if<std::shared_ptr<const Array>>(&storage_);
  return p ? p->get() : nullptr;
}

const PlistValue::Dictionary* PlistValue::dictionary() const {
  auto* p = std::get_if<std::shared_ptr<const Dictionary>>(&storage_);
  return p ? p->get() : nullptr;
}

const std::vector<uint8_t>* PlistValue::data() const {
  auto* p = std::get_if<std::shared_ptr<const std::vector<uint8_t>>>(&storage_);
  return p ? p->get() : nullptr;
}

std::optional<bool> PlistValue::boolean() const {
  if (auto* b = std::get_if<bool>(&storage_)) return *b;
  return std::nullopt;
}

std::optional<double> PlistValue::number() const {
  if (auto* b = std::get_if<bool>(&storage_)) return *b ? 1.0 : 0.0;
  if (auto* i = std::get_if<int64_t>(&storage_)) return static_cast<double>(*i);
  // Integers beyond 2^53 may round here; integer() and unsignedInteger() keep them exact.
  if (auto* u = std::get_if<Unsigned>(&storage_)) return static_cast<double>(u->value);
  if (auto* d = std::get_if<double>(&storage_)) return *d;
  return std::nullopt;
}

std::optional<int64_t> PlistValue::integer() const {
  if (auto* b = std::get_if<bool>(&storage_)) return *b ? 1 : 0;
  if (auto* i = std::get_if<int64_t>(&storage_)) return *i;
  // NaN fails the trunc comparison because it never equals itself, and infinities fail the range
  // test. An Unsigned value is not tried at all, since makeInteger uses that form only above
  // INT64_MAX.
  if (auto* d = std::get_if<double>(&storage_)) {
    // -2^63 is exact as a double; 2^63 is already out of range.
    if (std::trunc(*d) == *d && *d >= -0x1p63 && *d < 0x1p63) return static_cast<int64_t>(*d);
  }
  return std::nullopt;
}

std::optional<uint64_t> PlistValue::unsignedInteger() const {
  if (auto* u = std::get_if<Unsigned>(&storage_)) return u->value;
  // Reals are handled before the call to integer(), which stops below 2^63. The real 2^63
  // therefore gives 9223372036854775808 here but nullopt there.
  if (auto* d = std::get_if<double>(&storage_)) {
    if (std::trunc(*d) == *d && *d >= 0 && *d < 0x1p64) return static_cast<uint64_t>(*d);
    return std::nullopt;
  }
  auto signedValue = integer();
  if (signedValue && *signedValue >= 0) return static_cast<uint64_t>(*signedValue);
  return std::nullopt;
}

std::optional<std::string> PlistValue::numberString() const {
  if (auto* b = std::get_if<bool>(&storage_)) return std::string(*b ? "1" : "0");
  if (auto* i = std::get_if<int64_t>(&storage_)) return std::to_string(*i);
  if (auto* u = std::get_if<Unsigned>(&storage_)) return std::to_string(u->value);
  if (auto* d = std::get_if<double>(&storage_)) return shortestNumberText(*d);
  return std::nullopt;
}

std::optional<double> PlistValue::date() const {
  if (auto* d = std::get_if<Date>(&storage_)) return d->seconds;
  return std::nullopt;
}

std::optional<uint64_t> PlistValue::uid() const {
  if (auto* u = std::get_if<Uid>(&storage_)) return u->value;
  return std::nullopt;
}

const void* PlistValue::identity() const {
  return std::visit(
      [](const auto& stored) -> const void* {
        // Picks out the shared_ptr alternatives by their get() member; the scalars and small
        // structs have none.
        if constexpr (requires { stored.get(); }) {
          return stored.get();
        } else {
          return nullptr;
        }
      },
      storage_);
}

const PlistValue* PlistValue::find(std::string_view key) const {
  const Dictionary* dict = dictionary();
  if (!dict) return nullptr;
  // The dictionary's transparent std::less<> lets the string_view be looked up without building a
  // std::string.
  auto it = dict->find(key);
  return it == dict->end() ? nullptr : &it->second;
}

namespace {
bool sameReal(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

template <typename T>
bool sameShared(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b) {
  // The same pointer settles equality without walking the contents, and agrees with a full walk
  // because NaN counts as equal to itself. Otherwise the container's own comparison comes back to
  // operator== for each nested value.
  return a == b || *a == *b;
}
}  // namespace

bool operator==(const PlistValue& a, const PlistValue& b) {
  // Also keeps std::get below from throwing. No integer is split by this test, as makeInteger
  // gives each number just one of its two forms.
  if (a.storage_.index() != b.storage_.index()) return false;
  return std::visit(
      [&](const auto& left) -> bool {
        using T = std::decay_t<decltype(left)>;
        const T& right = std::get<T>(b.storage_);
        if constexpr (std::is_same_v<T, double>) {
          return sameReal(left, right);
        } else if constexpr (std::is_same_v<T, PlistValue::Date>) {
          return sameReal(left.seconds, right.seconds);
        } else if constexpr (std::is_same_v<T, PlistValue::Unsigned> || std::is_same_v<T, PlistValue::Uid>) {
          return left.value == right.value;
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int64_t>) {
          return left == right;
        } else {
          return sameShared(left, right);
        }
      },
      a.storage_);
}

std::optional<PlistValue> PlistValue::fromBytes(std::span<const uint8_t> bytes) {
  std::string whyNot;
  return fromBytes(bytes, whyNot);
}

std::optional<PlistValue> PlistValue::fromBytes(std::span<const uint8_t> bytes, std::string& whyNot) {
  // Anything without the binary signature goes to the XML decoder, so its reason is the one
  // reported for unrecognised bytes.
  if (isBinaryPlist(bytes)) return decodeBinaryPlist(bytes, &whyNot);
  return decodeXmlPlist(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &whyNot);
}

std::vector<uint8_t> PlistValue::toXml() const {
  return encodeXmlPlist(*this);
}
std::vector<uint8_t> PlistValue::toBinary() const {
  return encodeBinaryPlist(*this);
}

}  // namespace velmora
