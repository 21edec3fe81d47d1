#include "base/Uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "base/Error.h"

namespace velmora {
namespace {

TEST(Uuid, UppercaseGroupsOfEightFourFourFourTwelveAndFresh) {
  std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    std::string uuid = newUuidString();
    EXPECT_TRUE(std::regex_match(uuid, form)) << uuid;
    seen.insert(uuid);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(Error, EqualityComparesAllFields) {
  Error error{"Velmora.PinEdit", 1, "The pin could not be moved."};
  EXPECT_EQ(error, (Error{"Velmora.PinEdit", 1, "The pin could not be moved."}));
  EXPECT_NE(error, (Error{"Velmora.PinEdit", 2, "The pin could not be moved."}));
  EXPECT_NE(error, (Error{"Velmora.Files", 1, "The pin could not be moved."}));
}

}  // namespace
}  // namespace velmora
