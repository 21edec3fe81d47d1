/*
 * Checks the decisions taken at launch, each a plain function of its arguments: whether another
 * copy is running, which setting defaults apply to a system version, and how the permission setup
 * starts. No simulated Mac is needed, so the cases are small tables of input and result.
 */
#include <gtest/gtest.h>

#include "app/LaunchRules.h"

namespace velmora {
namespace {

TEST(LaunchRules, AnotherCopyIsAnyOtherProcessWithTheIdentifier) {
  platform::RunningApplication self{.bundleIdentifier = "local.tovan.Velmora", .processIdentifier = 500};
  // Same identifier as self, so only the process number 480 against 500 makes it another copy.
  platform::RunningApplication other = self;
  other.processIdentifier = 480;
  platform::RunningApplication stranger{.bundleIdentifier = "com.apple.finder", .processIdentifier = 401};
  // The own process is in the list too and must not count, or a lone copy would take itself for a
  // second one.
  EXPECT_FALSE(anotherCopyRuns({stranger, self}, "local.tovan.Velmora", 500));
  EXPECT_TRUE(anotherCopyRuns({other, stranger, self}, "local.tovan.Velmora", 500));
  EXPECT_FALSE(anotherCopyRuns({}, kFallbackBundleIdentifier, 500));
}

TEST(LaunchRules, NativeArtworkIsOnByDefaultFromMacOS14) {
  const auto sonoma = registeredSettingDefaults({14, 0, 0});
  const auto ventura = registeredSettingDefaults({13, 6, 1});
  EXPECT_EQ(sonoma.at(SettingKey::nativeArtwork), PlistValue(true));
  EXPECT_EQ(ventura.at(SettingKey::nativeArtwork), PlistValue(false));
  EXPECT_EQ(ventura.at(SettingKey::reserveSpace), PlistValue(false));
  EXPECT_EQ(ventura.at(SettingKey::rememberAppWindows), PlistValue(true));
  // The exact count makes a new registered default fail here until it is added to this test.
  EXPECT_EQ(ventura.size(), 3u);
}

TEST(LaunchRules, TheSetupWindowComesForwardByItselfOnlyInANormalRunOrWhenATestBuildAsks) {
  using enum PermissionSetupStart;
  struct Case {
    PermissionSetupLaunch launch;
    PermissionSetupStart start;
  };
  // The empty braces are a normal run with every flag off. The smoke test wins over all other
  // flags, and the setup request counts only together with testBuild: without it, the preview run
  // merely monitors.
  for (const Case& c : {
           Case{{}, monitorAndPresent},
           Case{{.preview = true}, monitor},
           Case{{.qaPermissionSetup = true, .preview = true}, monitor},
           Case{{.testBuild = true}, monitor},
           Case{{.testBuild = true, .qaPermissionSetup = true, .preview = true}, monitorAndPresent},
           Case{{.smokeTest = true}, none},
           Case{{.smokeTest = true, .testBuild = true, .qaPermissionSetup = true}, none},
       }) {
    // Shows the four flags of the failing case, in the order smokeTest, testBuild,
    // qaPermissionSetup, preview.
    SCOPED_TRACE(::testing::Message() << c.launch.smokeTest << c.launch.testBuild
                                      << c.launch.qaPermissionSetup << c.launch.preview);
    EXPECT_EQ(permissionSetupStart(c.launch), c.start);
  }
}

}  // namespace
}  // namespace velmora
