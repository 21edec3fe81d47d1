/*
 * Checks which icon the simulated workspace shows for an application bundle: the picture that the
 * bundle's Info.plist names, or else one generated from its identifier and name. The first test
 * asks the icon function directly on a temporary disk root; the second goes through the workspace
 * service, changes the bundle on disk between reads and expects each read to match what is there
 * at that moment.
 */
#include <gtest/gtest.h>

#include "base/PlistValue.h"
#include "graphics/PixelProbe.h"
#include "sim/DiskRoot.h"
#include "sim/IconFactory.h"
#include "sim/SimTestSupport.h"
#include "sim/SimWorkspaceIcons.h"

namespace velmora::sim {
namespace {

// Makes the folders first, since the property list and any picture a test adds go inside them. A
// failed assertion here leaves this helper, not the test that called it.
void writeInfo(const DiskRoot& root, const std::string& bundle, PlistValue::Dictionary info) {
  ASSERT_TRUE(root.createDirectories(bundle + "/Contents/Resources"));
  ASSERT_TRUE(root.writeFileAtomically(bundle + "/Contents/Info.plist", PlistValue(std::move(info)).toXml()));
}

TEST(WorkspaceIcons, ABundleThatShipsAnIconShowsItOthersGetTheGeneratedOne) {
  DiskRoot root = DiskRoot::temporary();
  // Made from another identifier and name and at size 32 instead of 256, so it can be told apart
  // from the icons generated for the bundles.
  const graphics::Image shipped = generatedAppIcon("com.example.shipped-art", "Zed", 32);
  auto png = shipped.encodePNG();
  ASSERT_TRUE(png);

  writeInfo(root, "/Applications/Art.app",
            {{"CFBundleIdentifier", PlistValue("com.example.art")}, {"CFBundleIconFile", PlistValue("Art")}});
  ASSERT_TRUE(root.writeFileAtomically("/Applications/Art.app/Contents/Resources/Art.png", *png));
  EXPECT_TRUE(graphics::testing::sameImage(workspaceIconForFile(root, "/Applications/Art.app"), shipped));

  // A named icon that is missing, or not a picture, falls back to the generated icon of the bundle.
  writeInfo(root, "/Applications/Plain.app",
            {{"CFBundleIdentifier", PlistValue("com.example.plain")},
             {"CFBundleIconFile", PlistValue("Gone")},
             {"CFBundleName", PlistValue("Plain")}});
  EXPECT_TRUE(graphics::testing::sameImage(workspaceIconForFile(root, "/Applications/Plain.app"),
                                           generatedAppIcon("com.example.plain", "Plain", 256)));

  // The icon file name cannot lead out of the bundle's resources.
  writeInfo(root, "/Applications/Sly.app",
            {{"CFBundleIdentifier", PlistValue("com.example.sly")},
             {"CFBundleIconFile", PlistValue("../../../Art.app/Contents/Resources/Art.png")}});
  // From /Applications/Sly.app/Contents/Resources, three steps up lead to /Applications, so the
  // name would reach the Art.png written above, a picture that does exist. Following it would make
  // the two images equal.
  EXPECT_FALSE(graphics::testing::sameImage(workspaceIconForFile(root, "/Applications/Sly.app"), shipped));
}

// The workspace keeps each path's icon, and hands over a new one as soon as the bundle changes.
TEST(WorkspaceIcons, TheWorkspaceGivesEachPathTheIconItsBundleHasNow) {
  testing::SimTestMac sim(testing::sceneFromJson(R"({"apps": [
      {"bundleIdentifier": "local.qa.Alpha", "name": "Alpha"}]})"));
  auto& workspace = sim.services().workspace;
  const std::string path = "/Applications/Alpha.app";
  // A missing or undecodable icon becomes an empty image, so the comparison fails instead of the
  // test reading an empty optional.
  auto iconNow = [&] {
    auto png = workspace.iconForFile(path);
    return png ? graphics::Image::decodePNG(*png).value_or(graphics::Image()) : graphics::Image();
  };
  EXPECT_TRUE(graphics::testing::sameImage(iconNow(), generatedAppIcon("local.qa.Alpha", "Alpha", 256)));
  EXPECT_EQ(workspace.iconForFile(path), workspace.iconForFile(path));

  writeInfo(sim.root(), path,
            {{"CFBundleIdentifier", PlistValue("local.qa.Alpha")}, {"CFBundleName", PlistValue("Beta")}});
  EXPECT_TRUE(graphics::testing::sameImage(iconNow(), generatedAppIcon("local.qa.Alpha", "Beta", 256)));

  const graphics::Image shipped = generatedAppIcon("local.qa.shipped-art", "Zed", 32);
  ASSERT_TRUE(sim.root().writeFileAtomically(path + "/Contents/Resources/Art.png", *shipped.encodePNG()));
  // Replaces the whole property list, so `CFBundleName` with "Beta" is gone as well; that is why
  // the generated icon at the end is expected for "Alpha" again.
  writeInfo(sim.root(), path,
            {{"CFBundleIdentifier", PlistValue("local.qa.Alpha")}, {"CFBundleIconFile", PlistValue("Art")}});
  EXPECT_TRUE(graphics::testing::sameImage(iconNow(), shipped));
  // The property list stays as it is and still names the picture, so a kept icon must also give
  // way when the picture file alone changes.
  ASSERT_TRUE(sim.root().remove(path + "/Contents/Resources/Art.png"));
  EXPECT_TRUE(graphics::testing::sameImage(iconNow(), generatedAppIcon("local.qa.Alpha", "Alpha", 256)));
}

}  // namespace
}  // namespace velmora::sim
