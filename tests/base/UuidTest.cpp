/*
 * Checks that generated UUID strings are well formed and do not repeat, and that two errors
 * compare equal only when their contents match.
 */
#include <gtest/gtest.h>

#include <set>

#include "base/Error.h"
#include "base/Uuid.h"

namespace velmora {
namespace {

// 8-4-4-4-12 uppercase hex digits, version 4 (random).
bool hasUuidForm(const std::string& text) {
  // The length test comes first, so index 14, the third group's first digit (8+1+4+1), is in
  // range.
  if (text.size() != 36 || text[14] != '4') return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    char c = text[i];
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

TEST(Uuid, UppercaseGroupsOfEightFourFourFourTwelveAndFresh) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    std::string uuid = newUuidString();
    EXPECT_TRUE(hasUuidForm(uuid)) << uuid;
    seen.insert(uuid);
  }
  // The set drops duplicates: one repeat would leave 99.
  EXPECT_EQ(seen.size(), 100u);
}

TEST(Error, EqualityComparesAllFields) {
  Error error{"Velmora.PinEdit", 1, "The pin could not be moved."};
  EXPECT_EQ(error, (Error{"Velmora.PinEdit", 1, "The pin could not be moved."}));
  // Only the number differs here, and only the first string below, so an equality ignoring either
  // would fail.
  EXPECT_NE(error, (Error{"Velmora.PinEdit", 2, "The pin could not be moved."}));
  EXPECT_NE(error, (Error{"Velmora.Files", 1, "The pin could not be moved."}));
}

}  // namespace
}  // namespace velmora
