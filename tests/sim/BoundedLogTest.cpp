/*
 * Writes 500 more entries than the log keeps, then checks that the oldest 500 are gone, the newest
 * is last, and clearing leaves nothing.
 */
#include <gtest/gtest.h>

#include "sim/BoundedLog.h"

namespace velmora::sim {
namespace {

TEST(BoundedLog, KeepsTheLatestEntriesInOrder) {
  BoundedLog<int> log;
  const int written = static_cast<int>(BoundedLog<int>::kKeptEntries) + 500;
  for (int entry = 0; entry < written; ++entry) log.push_back(entry);
  const std::vector<int> kept = log.entries();
  ASSERT_EQ(kept.size(), BoundedLog<int>::kKeptEntries);
  EXPECT_EQ(kept.front(), 500);
  EXPECT_EQ(kept.back(), written - 1);
  log.clear();
  EXPECT_TRUE(log.entries().empty());
}

}  // namespace
}  // namespace velmora::sim
