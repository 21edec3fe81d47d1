#include <gtest/gtest.h>

#include <cmath>

#include "base/PropertyListEquality.h"

namespace velmora {
namespace {

TEST(PropertyListEquality, NumbersByValueEverythingElseByTypeAndValue) {
  struct Case {
    const char* what;
    PlistValue a;
    PlistValue b;
    bool equal;
  };
  const PlistValue::Dictionary tileOne{{"GUID", PlistValue(1)}, {"tile-type", PlistValue("file-tile")}};
  const PlistValue::Dictionary tileOneReal{{"GUID", PlistValue(1.0)}, {"tile-type", PlistValue("file-tile")}};
  const PlistValue::Dictionary tileOtherKey{{"GUID", PlistValue(1)}, {"tile-kind", PlistValue("file-tile")}};
  const Case cases[] = {
      {"integer and real", PlistValue(1), PlistValue(1.0), true},
      {"integer and a fraction", PlistValue(1), PlistValue(1.5), false},
      {"Boolean and integer", PlistValue(true), PlistValue(1), true},
      {"Boolean and real", PlistValue(false), PlistValue(0.0), true},
      {"negative zero", PlistValue(0), PlistValue(-0.0), true},
      {"negative integers", PlistValue(-7), PlistValue(-7.0), true},
      {"above the signed range", PlistValue(uint64_t{1} << 63), PlistValue(0x1p63), true},
      {"unsigned and another real", PlistValue(uint64_t{1} << 63), PlistValue(0x1p62), false},
      {"reals", PlistValue(2.5), PlistValue(2.5), true},
      {"NaN", PlistValue(std::nan("")), PlistValue(std::nan("")), true},
      {"a number's text", PlistValue("1"), PlistValue(1), false},
      {"a date and its seconds", PlistValue::date(10), PlistValue(10.0), false},
      {"strings", PlistValue("a"), PlistValue("a"), true},
      {"data and a string", PlistValue::data({'a'}), PlistValue("a"), false},
      {"nested in arrays and dictionaries", PlistValue(PlistValue::Array{PlistValue(tileOne)}),
       PlistValue(PlistValue::Array{PlistValue(tileOneReal)}), true},
      {"another key", PlistValue(tileOne), PlistValue(tileOtherKey), false},
      {"a shorter array", PlistValue(PlistValue::Array{PlistValue(1), PlistValue(2)}),
       PlistValue(PlistValue::Array{PlistValue(1)}), false},
      {"an array and a dictionary", PlistValue(PlistValue::Array{}), PlistValue(PlistValue::Dictionary{}),
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(propertyListEqual(c.a, c.b), c.equal) << c.what;
    EXPECT_EQ(propertyListEqual(c.b, c.a), c.equal) << c.what << ", turned round";
  }
}

}  // namespace
}  // namespace velmora
