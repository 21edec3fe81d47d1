// The activation check on a simulated Mac with a virtual clock: the run loop it starts is serviced by
// the clock, so its 0.2 s wait and 0.8 s linger pass at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/NativeActivationMode.h"
#include "app/VelmoraDelegateTestSupport.h"

namespace velmora {
namespace {

namespace st = sim::testing;
using testing::ScratchFolder;

// The path inside the simulated disk, not on the host. The refused press below is set up under
// this same path.
const std::string kFixture = "/Applications/Dock Activation Source.app";

// The fixture pinned and not running, beside an app of another identifier and a lookalike whose
// identifier differs only in case.
sim::Scene fixtureScene() {
  // Only the fixture gets a tile; the other two apps exist on the disk but not in the Dock.
  PlistValue::Dictionary prefs{
      {"persistent-apps",
       PlistValue::Array{st::appTile(1, kFixture, "Dock Activation Source", kActivationFixtureIdentifier)}},
      {"persistent-others", PlistValue::Array{}}};
  return st::dockScene(std::move(prefs),
                       {st::sceneApp(kActivationFixtureIdentifier, "Dock Activation Source", false),
                        st::sceneApp("local.qa.Other", "Other", false),
                        st::sceneApp("local.qa.dockactivationsource", "Lookalike", false)});
}

// Parses without exceptions: a missing or broken file gives a discarded value, which the is_object
// check then reports as a normal test failure.
Json readJson(const std::string& path) {
  std::ifstream in(path);
  return Json::parse(in, nullptr, false);
}

TEST(NativeActivationCheck, WritesTheRouteOfThePressAndEndsAboutASecondLater) {
  struct Case {
    const char* name;
    std::string fixturePath;
    // Runs on the fresh world before the check starts, to set the one condition its case is about.
    std::function<void(st::DockWorld&)> arrange;
    const char* route;
    bool trusted;
  };
  // The relative path lacks the leading slash, goes through .. and ends in a slash, yet must lead
  // to the same tile as kFixture. The last three cases still end with status 0: an unavailable or
  // unconfirmed route is a result, not an error.
  const Case cases[] = {
      {"accepted", kFixture, [](st::DockWorld&) {}, "native-dock", true},
      {"relative path", "Applications/../Applications/Dock Activation Source.app/", [](st::DockWorld&) {},
       "native-dock", true},
      {"untrusted", kFixture, [](st::DockWorld& w) { w.accessibility().setTrusted(false); }, "unavailable",
       false},
      {"no Dock", kFixture, [](st::DockWorld& w) { w.dock().quit(); }, "unavailable", true},
      {"press refused", kFixture,
       [](st::DockWorld& w) { w.dock().setPressResult(kFixture, platform::AXError::cannotComplete); },
       "unconfirmed", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    st::DockWorld world(fixtureScene());
    c.arrange(world);
    ScratchFolder folder("activation-check");
    const std::string output = folder.file("result.json");
    // Two clocks are noted: now() for the time that passes, wallNow() for comparison with the time
    // written to the file.
    const double start = world.dispatch.now();
    const double wallStart = world.dispatch.wallNow();

    std::ostringstream errors;
    // The call returns only after its run loop has ended, so everything below looks at the
    // finished state.
    EXPECT_EQ(runNativeActivationCheck(world.services(), c.fixturePath, output, errors), 0);
    EXPECT_EQ(errors.str(), "");

    EXPECT_TRUE(world.mac->application().hasTerminated());
    EXPECT_EQ(world.services().application.activationPolicy(), platform::ActivationPolicy::accessory);
    const Json result = readJson(output);
    ASSERT_TRUE(result.is_object()) << result;
    EXPECT_EQ(result.size(), 3u);
    EXPECT_EQ(result.value("route", ""), c.route);
    // The fallback is the opposite of the expected value, so a missing key fails instead of
    // passing by chance.
    EXPECT_EQ(result.value("trusted", !c.trusted), c.trusted);
    // Pressed 0.2 s after the start, written at once, ended 0.8 s after the write.
    EXPECT_NEAR(result.value("time", 0.0) - wallStart, kActivationCheckDelay, 0.01);
    // 0.2 s before the press and 0.8 s after the write: 1.0 s of virtual time in all.
    EXPECT_NEAR(world.dispatch.now() - start, kActivationCheckDelay + kActivationCheckLinger, 0.01);
    // Without trust or without a Dock nothing is pressed. A refused press is still logged once but
    // brings no activation, which is what separates unconfirmed from native-dock.
    const bool pressed = std::string(c.route) != "unavailable";
    EXPECT_EQ(world.dock().pressLog().size(), pressed ? 1u : 0u);
    EXPECT_EQ(world.dock().activations().size(), std::string(c.route) == "native-dock" ? 1u : 0u);
  }
}

TEST(NativeActivationCheck, AFixtureThatIsNotTheFixtureBundleEndsWithStatusTwoSaysWhyAndWritesNothing) {
  struct Case {
    const char* name;
    std::string fixturePath;
    std::string reason;  // after the bundle's whole path on the Mac
  };
  const std::string noBundle = "it is no app bundle with a bundle identifier";
  // Each way to miss the fixture has its own line. The comparison of identifiers is
  // case-sensitive, so the lookalike is turned away although its letters are the same.
  const Case cases[] = {
      {"missing", "/Applications/Missing.app", "it does not exist"},
      {"a plain file", "/Users/tester/notes.txt", noBundle},
      {"a folder without Info.plist", "/Applications/Bare.app", noBundle},
      {"a bundle without an identifier", "/Applications/Anonymous.app", noBundle},
      {"another identifier", "/Applications/Other.app",
       "its bundle identifier is \"local.qa.Other\", not \"local.qa.DockActivationSource\""},
      {"the identifier in other case", "/Applications/Lookalike.app",
       "its bundle identifier is \"local.qa.dockactivationsource\", not \"local.qa.DockActivationSource\""},
      {"the root", "", noBundle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    st::DockWorld world(fixtureScene());
    // The same files are laid out for every case: a plain text file, a bundle folder with Contents
    // but no Info.plist, and one whose Info.plist has a name but no CFBundleIdentifier.
    auto& disk = world.mac->diskRoot();
    const std::vector<uint8_t> text{'h', 'i'};
    ASSERT_TRUE(disk.writeFileAtomically("/Users/tester/notes.txt", text));
    ASSERT_TRUE(disk.createDirectories("/Applications/Bare.app/Contents"));
    ASSERT_TRUE(disk.createDirectories("/Applications/Anonymous.app/Contents"));
    ASSERT_TRUE(disk.writeFileAtomically(
        "/Applications/Anonymous.app/Contents/Info.plist",
        PlistValue(PlistValue::Dictionary{{"CFBundleName", "Anonymous"}}).toBinary()));
    ScratchFolder folder("activation-refused");
    const std::string output = folder.file("result.json");

    std::ostringstream errors;
    // Status 2 marks a refused fixture, as opposed to the 0 of a check that ran.
    EXPECT_EQ(runNativeActivationCheck(world.services(), c.fixturePath, output, errors), 2);
    // An empty argument resolves to the root folder, and the message shows the resolved path.
    const std::string whole = c.fixturePath.empty() ? "/" : c.fixturePath;
    EXPECT_EQ(errors.str(), "velmora: cannot use the fixture bundle \"" + whole +
                                "\" on the simulated Mac: " + c.reason + "\n");

    EXPECT_FALSE(std::filesystem::exists(output));
    // The refusal comes before the application finishes launching, so there is no result file and
    // no press in the Dock's log.
    EXPECT_FALSE(world.mac->application().hasFinishedLaunching());
    EXPECT_TRUE(world.dock().pressLog().empty());
  }
}

}  // namespace
}  // namespace velmora
