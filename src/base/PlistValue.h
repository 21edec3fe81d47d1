#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace velmora {

// An immutable property-list value. Strings, data, arrays and dictionaries are shared, so copying a
// value (a whole preference domain, say) only bumps reference counts, and copies may go to any
// thread. To change a dictionary, copy *dictionary(), edit the copy and wrap it again.
class PlistValue {
 public:
  enum class Type { boolean, integer, real, string, data, date, array, dictionary, uid };
  using Array = std::vector<PlistValue>;
  using Dictionary = std::map<std::string, PlistValue, std::less<>>;

  // An empty dictionary, the usual top level of a preference domain.
  PlistValue();

  // Only a real bool becomes a Boolean; pointers and numbers never decay into one.
  template <std::same_as<bool> B>
  PlistValue(B value) : storage_(value) {}
  // Any other integer; unsigned values above INT64_MAX stay unsigned.
  template <std::integral I>
  requires(!std::same_as<I, bool>) PlistValue(I value) : storage_(makeInteger(value)) {}
  PlistValue(double value) : storage_(value) {}
  PlistValue(std::string value);
  PlistValue(std::string_view value);
  PlistValue(const char* value);
  PlistValue(std::nullptr_t) = delete;
  PlistValue(Array value);
  PlistValue(Dictionary value);

  static PlistValue data(std::vector<uint8_t> bytes);
  static PlistValue date(double secondsSince2001);
  static PlistValue uid(uint64_t value);

  Type type() const;
  bool isString() const { return type() == Type::string; }
  bool isDictionary() const { return type() == Type::dictionary; }
  bool isArray() const { return type() == Type::array; }

  const std::string* string() const;
  const Array* array() const;
  const Dictionary* dictionary() const;
  const std::vector<uint8_t>* data() const;
  std::optional<bool> boolean() const;
  // Booleans count as 0/1, as property-list numbers do on macOS.
  std::optional<double> number() const;
  // Booleans as 0/1, integers that fit in int64, and reals with an exact int64 value.
  std::optional<int64_t> integer() const;
  // Non-negative integers (booleans as 0/1), including those above INT64_MAX.
  std::optional<uint64_t> unsignedInteger() const;
  // The number's standard text: decimal digits for whole numbers, shortest round-trip text otherwise;
  // booleans "0"/"1". nullopt for anything that is not a number.
  std::optional<std::string> numberString() const;
  // Seconds since 2001-01-01 00:00:00 UTC.
  std::optional<double> date() const;
  std::optional<uint64_t> uid() const;

  // The dictionary member named `key`, or nullptr (also when this is not a dictionary).
  const PlistValue* find(std::string_view key) const;

  // Deep and type-exact: the integer 1, the real 1.0 and true are three different values. NaN equals
  // NaN, so that a value read back compares equal to what was written.
  friend bool operator==(const PlistValue& a, const PlistValue& b);

  // The address of the shared contents of a string, data, array or dictionary, nullptr for the
  // other types. Copies share it, so a writer can tell one object met through many references.
  const void* identity() const;

  // The most values (dictionary keys included) a property list may hold once every shared object is
  // counted at each of its references. A binary list can make 2^n of them from n objects, and every
  // reader of the value walks them all, so one past this is refused as damaged.
  static constexpr uint64_t kMaxExpandedValues = uint64_t{1} << 20;

  // XML or binary, detected from the bytes. nullopt for anything that is not one whole property
  // list (empty, truncated or damaged bytes, the text form printed by `defaults read`, one past the
  // bounds of nesting or of expanded values, ...); the second form also says why.
  static std::optional<PlistValue> fromBytes(std::span<const uint8_t> bytes);
  static std::optional<PlistValue> fromBytes(std::span<const uint8_t> bytes, std::string& whyNot);
  // The system's XML layout. Dates keep whole seconds only, as that format does, and text that is
  // not UTF-8 (which no XML document can hold) has U+FFFD for each malformed byte.
  std::vector<uint8_t> toXml() const;
  // "bplist00"; loses nothing, integers above INT64_MAX and strings that are not UTF-8 included.
  // Each distinct object is written once, however many references it has.
  std::vector<uint8_t> toBinary() const;

 private:
  struct Unsigned {
    uint64_t value;
  };
  struct Date {
    double seconds;
  };
  struct Uid {
    uint64_t value;
  };
  using Storage = std::variant<bool, int64_t, Unsigned, double, std::shared_ptr<const std::string>,
                               std::shared_ptr<const std::vector<uint8_t>>, Date,
                               std::shared_ptr<const Array>, std::shared_ptr<const Dictionary>, Uid>;

  template <std::integral I>
  static Storage makeInteger(I value) {
    if constexpr (std::is_unsigned_v<I>) {
      if (static_cast<uint64_t>(value) > static_cast<uint64_t>(INT64_MAX)) {
        return Unsigned{static_cast<uint64_t>(value)};
      }
    }
    return static_cast<int64_t>(value);
  }

  explicit PlistValue(Storage storage) : storage_(std::move(storage)) {}

  Storage storage_;
};

}  // namespace velmora
