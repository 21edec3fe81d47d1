#include <gtest/gtest.h>

#include "base/PlistValue.h"
#include "kit/PixelProbe.h"
#include "sim/DiskRoot.h"
#include "sim/IconFactory.h"
#include "sim/SimWorkspaceIcons.h"

namespace velmora::sim {
namespace {

void writeInfo(const DiskRoot& root, const std::string& bundle, PlistValue::Dictionary info) {
  ASSERT_TRUE(root.createDirectories(bundle + "/Contents/Resources"));
  ASSERT_TRUE(root.writeFileAtomically(bundle + "/Contents/Info.plist", PlistValue(std::move(info)).toXml()));
}

TEST(WorkspaceIcons, ABundleThatShipsAnIconShowsItOthersGetTheGeneratedOne) {
  DiskRoot root = DiskRoot::temporary();
  const kit::Image shipped = generatedAppIcon("com.example.shipped-art", "Zed", 32);
  auto png = shipped.encodePNG();
  ASSERT_TRUE(png);

  writeInfo(root, "/Applications/Art.app",
            {{"CFBundleIdentifier", PlistValue("com.example.art")}, {"CFBundleIconFile", PlistValue("Art")}});
  ASSERT_TRUE(root.writeFileAtomically("/Applications/Art.app/Contents/Resources/Art.png", *png));
  EXPECT_TRUE(kit::testing::sameImage(workspaceIconForFile(root, "/Applications/Art.app"), shipped));

  // A named icon that is missing, or not a picture, falls back to the generated icon of the bundle.
  writeInfo(root, "/Applications/Plain.app",
            {{"CFBundleIdentifier", PlistValue("com.example.plain")},
             {"CFBundleIconFile", PlistValue("Gone")},
             {"CFBundleName", PlistValue("Plain")}});
  EXPECT_TRUE(kit::testing::sameImage(workspaceIconForFile(root, "/Applications/Plain.app"),
                                      generatedAppIcon("com.example.plain", "Plain", 256)));

  // The icon file name cannot lead out of the bundle's resources.
  writeInfo(root, "/Applications/Sly.app",
            {{"CFBundleIdentifier", PlistValue("com.example.sly")},
             {"CFBundleIconFile", PlistValue("../../../Art.app/Contents/Resources/Art.png")}});
  EXPECT_FALSE(kit::testing::sameImage(workspaceIconForFile(root, "/Applications/Sly.app"), shipped));
}

}  // namespace
}  // namespace velmora::sim
