#include <gtest/gtest.h>

#include "base/PlistValue.h"
#include "graphics/PixelProbe.h"
#include "kit/WorkspaceIcon.h"
#include "sim/SimTestSupport.h"

namespace velmora::kit {
namespace {

// A bar asks for every tile's icon at every rebuild: it gets one bitmap per path and size, no larger
// than the tile draws it, and a new one as soon as the workspace hands over other data.
TEST(WorkspaceIcon, OneBitmapPerPathAtTheDrawnSizeUntilTheIconChanges) {
  sim::testing::SimTestMac sim(sim::testing::sceneFromJson(R"({"apps": [
      {"bundleIdentifier": "local.qa.Alpha", "name": "Alpha"}]})"));
  auto& workspace = sim.services().workspace;
  const std::string path = "/Applications/Alpha.app";

  const graphics::Image full = workspaceIcon(workspace, path);
  EXPECT_EQ(full.pixelsWide(), 256);
  const graphics::Image small = workspaceIcon(workspace, path, 48);
  EXPECT_EQ(small.pixelsWide(), 96);
  EXPECT_EQ(small.pixelsHigh(), 96);
  EXPECT_EQ(workspaceIcon(workspace, path, 48).cairoSurface(), small.cairoSurface());
  EXPECT_EQ(workspaceIcon(workspace, path, 200).pixelsWide(), 256);  // never scaled up

  // The centre of the small one shows what the full one shows there.
  EXPECT_TRUE(graphics::testing::near(small.pixel(48, 48), full.pixel(128, 128), 4));

  const PlistValue info(PlistValue::Dictionary{{"CFBundleIdentifier", PlistValue("local.qa.Alpha")},
                                               {"CFBundleName", PlistValue("Zed")}});
  ASSERT_TRUE(sim.root().writeFileAtomically(path + "/Contents/Info.plist", info.toXml()));
  const graphics::Image renamed = workspaceIcon(workspace, path, 48);
  EXPECT_NE(renamed.cairoSurface(), small.cairoSurface());
  EXPECT_FALSE(graphics::testing::sameImage(renamed, small));
}

}  // namespace
}  // namespace velmora::kit
