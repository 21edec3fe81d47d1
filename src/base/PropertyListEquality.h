#pragma once

#include "base/PlistValue.h"

namespace velmora {

// The system's equality of property-list values (isEqual: on the bridged objects), where
// PlistValue's own == is type-exact: numbers compare by value, so the integer 1, the real 1.0 and
// true are equal, while 1 and 1.5 are not. Arrays and dictionaries compare member by member under
// the same rule; strings, data, dates and UIDs as PlistValue compares them.
bool propertyListEqual(const PlistValue& a, const PlistValue& b);
bool propertyListEqual(const PlistValue::Array& a, const PlistValue::Array& b);
bool propertyListEqual(const PlistValue::Dictionary& a, const PlistValue::Dictionary& b);

}  // namespace velmora
