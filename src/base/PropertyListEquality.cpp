/*
 * Decides equality of property-list trees by recursion: two number-like values go to numbersEqual,
 * containers recurse through the array and dictionary overloads, and the remaining kinds must
 * match in type before PlistValue's own == decides.
 */
#include "base/PropertyListEquality.h"

#include <algorithm>

namespace velmora {

namespace {

bool isNumber(PlistValue::Type type) {
  return type == PlistValue::Type::boolean || type == PlistValue::Type::integer ||
         type == PlistValue::Type::real;
}

bool numbersEqual(const PlistValue& a, const PlistValue& b) {
  // A conversion without a result leaves its pair undecided and falls through: 1 against 1.5
  // passes both tests and ends as false, since the types differ.
  if (auto x = a.integer(), y = b.integer(); x && y) return *x == *y;
  // Above the signed range: unsigned integers and whole reals up to 2^64.
  if (auto x = a.unsignedInteger(), y = b.unsignedInteger(); x && y) return *x == *y;
  // Reals without an exact integer value equal only each other.
  return a.type() == PlistValue::Type::real && b.type() == PlistValue::Type::real && a == b;
}

}  // namespace

bool propertyListEqual(const PlistValue& a, const PlistValue& b) {
  const PlistValue::Type type = a.type();
  if (isNumber(type) && isNumber(b.type())) return numbersEqual(a, b);
  if (type != b.type()) return false;
  if (type == PlistValue::Type::array) return propertyListEqual(*a.array(), *b.array());
  if (type == PlistValue::Type::dictionary) return propertyListEqual(*a.dictionary(), *b.dictionary());
  return a == b;
}

bool propertyListEqual(const PlistValue::Array& a, const PlistValue::Array& b) {
  return std::ranges::equal(a, b,
                            [](const PlistValue& x, const PlistValue& y) { return propertyListEqual(x, y); });
}

bool propertyListEqual(const PlistValue::Dictionary& a, const PlistValue::Dictionary& b) {
  // Entries are paired by position, so equal dictionaries must iterate their keys in the same
  // order; a difference in length already makes them unequal.
  return std::ranges::equal(a, b, [](const auto& x, const auto& y) {
    return x.first == y.first && propertyListEqual(x.second, y.second);
  });
}

}  // namespace velmora
