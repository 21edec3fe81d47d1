#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/PlistValue.h"

namespace velmora {
namespace {

using Type = PlistValue::Type;

static_assert(!std::is_constructible_v<PlistValue, int*>, "pointers must not become Booleans");
static_assert(!std::is_constructible_v<PlistValue, std::nullptr_t>);

TEST(PlistValue, ConstructorsPickTheIntendedType) {
  EXPECT_EQ(PlistValue("text").type(), Type::string);
  EXPECT_EQ(*PlistValue("text").string(), "text");
  EXPECT_EQ(PlistValue(std::string_view("view")).type(), Type::string);
  EXPECT_EQ(PlistValue(true).type(), Type::boolean);
  EXPECT_EQ(PlistValue(7).type(), Type::integer);
  EXPECT_EQ(PlistValue(7u).type(), Type::integer);
  EXPECT_EQ(PlistValue(uint64_t{UINT64_MAX}).type(), Type::integer);
  EXPECT_EQ(PlistValue(2.5).type(), Type::real);
  EXPECT_EQ(PlistValue::data({1, 2}).type(), Type::data);
  EXPECT_EQ(PlistValue::date(0).type(), Type::date);
  EXPECT_EQ(PlistValue::uid(3).type(), Type::uid);
  EXPECT_EQ(PlistValue(PlistValue::Array{}).type(), Type::array);
  EXPECT_EQ(PlistValue().type(), Type::dictionary);
  EXPECT_TRUE(PlistValue().dictionary()->empty());
}

TEST(PlistValue, OneNumberViewWithBooleansAsZeroAndOne) {
  struct Case {
    PlistValue value;
    std::optional<double> number;
    std::optional<int64_t> integer;
    std::optional<std::string> text;
  } cases[] = {
      {PlistValue(true), 1.0, 1, "1"},
      {PlistValue(false), 0.0, 0, "0"},
      {PlistValue(1234), 1234.0, 1234, "1234"},
      {PlistValue(-5), -5.0, -5, "-5"},
      {PlistValue(int64_t{INT64_MIN}), -0x1p63, INT64_MIN, "-9223372036854775808"},
      {PlistValue(uint64_t{3000000000}), 3e9, 3000000000, "3000000000"},
      {PlistValue(uint64_t{UINT64_MAX}), 0x1p64, std::nullopt, "18446744073709551615"},
      {PlistValue(36.36363983154297), 36.36363983154297, std::nullopt, "36.36363983154297"},
      {PlistValue(64.0), 64.0, 64, "64"},
      {PlistValue(1575166304.0), 1575166304.0, 1575166304, "1575166304"},
      {PlistValue(0.1), 0.1, std::nullopt, "0.1"},
      {PlistValue("12"), std::nullopt, std::nullopt, std::nullopt},
      {PlistValue::date(5), std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("not a number"));
    EXPECT_EQ(c.value.number(), c.number);
    EXPECT_EQ(c.value.integer(), c.integer);
    EXPECT_EQ(c.value.numberString(), c.text);
  }
  EXPECT_EQ(PlistValue(uint64_t{UINT64_MAX}).unsignedInteger(), UINT64_MAX);
  EXPECT_EQ(PlistValue(-1).unsignedInteger(), std::nullopt);
  EXPECT_EQ(PlistValue(true).boolean(), true);
  EXPECT_EQ(PlistValue(1).boolean(), std::nullopt);
}

TEST(PlistValue, AccessorsAnswerOnlyForTheirType) {
  PlistValue text("x");
  EXPECT_EQ(text.array(), nullptr);
  EXPECT_EQ(text.dictionary(), nullptr);
  EXPECT_EQ(text.data(), nullptr);
  EXPECT_EQ(text.find("x"), nullptr);
  EXPECT_EQ(text.date(), std::nullopt);
  EXPECT_EQ(text.uid(), std::nullopt);
  EXPECT_EQ(PlistValue(1).string(), nullptr);
}

TEST(PlistValue, FindLooksUpDictionaryMembers) {
  PlistValue tile(PlistValue::Dictionary{{"GUID", 7}, {"tile-type", "file-tile"}});
  ASSERT_NE(tile.find("GUID"), nullptr);
  EXPECT_EQ(tile.find("GUID")->integer(), 7);
  EXPECT_EQ(*tile.find(std::string_view("tile-type"))->string(), "file-tile");
  EXPECT_EQ(tile.find("tile-data"), nullptr);
}

TEST(PlistValue, EqualityIsDeepAndTypeExact) {
  auto make = [](int64_t inner) {
    return PlistValue(PlistValue::Dictionary{
        {"list", PlistValue::Array{1, "two", PlistValue(PlistValue::Dictionary{{"n", inner}})}}});
  };
  EXPECT_EQ(make(3), make(3));
  EXPECT_NE(make(3), make(4));
  EXPECT_NE(PlistValue(1), PlistValue(1.0));
  EXPECT_NE(PlistValue(1), PlistValue(true));
  EXPECT_NE(PlistValue(-1), PlistValue(uint64_t{UINT64_MAX}));
  EXPECT_NE(PlistValue::date(1), PlistValue(1.0));
  EXPECT_NE(PlistValue::uid(1), PlistValue(1));
  EXPECT_EQ(PlistValue(std::nan("")), PlistValue(std::nan("")));
  EXPECT_NE(PlistValue::data({1}), PlistValue::data({1, 0}));
}

TEST(PlistValue, CopiesShareTheirContents) {
  PlistValue::Array tiles;
  for (int i = 0; i < 60; ++i) tiles.push_back(PlistValue(PlistValue::Dictionary{{"GUID", i}}));
  PlistValue domain(PlistValue::Dictionary{{"persistent-apps", std::move(tiles)}});
  PlistValue copy = domain;
  EXPECT_EQ(copy.dictionary(), domain.dictionary());
  EXPECT_EQ(copy, domain);
}

}  // namespace
}  // namespace velmora
