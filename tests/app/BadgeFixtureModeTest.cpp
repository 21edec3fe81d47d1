/*
 * Runs the badge-fixture mode against a host that writes nothing: its callback keeps each URL and
 * returns a preset error, so both tests can compare URL, error text and exit status.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/BadgeFixtureMode.h"

namespace velmora {
namespace {

struct Recorded {
  std::vector<Url> urls;
  std::optional<Error> failure;

  DockBadgePainter::FixtureHost host() {
    DockBadgePainter::FixtureHost h;
    // The callback captures `this`, so the Recorded must outlive the host and stay where it is.
    h.writeData = [this](const Url& url, const std::vector<std::uint8_t>&) {
      urls.push_back(url);
      return failure;
    };
    return h;
  }
};

TEST(BadgeFixtureMode, ARelativePathIsTakenFromTheWorkingDirectory) {
  Recorded written;
  std::ostringstream errors;
  EXPECT_EQ(renderBadgeFixturesMode("out dir/../b.png", written.host(), errors), 0);
  EXPECT_EQ(errors.str(), "");
  ASSERT_EQ(written.urls.size(), 1u);
  // The path is expected joined but unresolved, its space and `..` passed on as typed.
  EXPECT_EQ(written.urls[0], Url::fileURL((std::filesystem::current_path() / "out dir/../b.png").string()));
}

TEST(BadgeFixtureMode, AFailedWriteNamesTheFileAndTheDescriptionOnOneLineAndGivesStatusOne) {
  Recorded written;
  written.failure = Error{"NSCocoaErrorDomain", 513, "You don\u2019t have permission."};
  std::ostringstream errors;
  EXPECT_EQ(renderBadgeFixturesMode("/tmp/b.png", written.host(), errors), 1);
  EXPECT_EQ(errors.str(),
            "velmora: cannot write the badge fixtures to \"/tmp/b.png\": You don\u2019t have permission.\n");
}

}  // namespace
}  // namespace velmora
