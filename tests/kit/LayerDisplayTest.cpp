/*
 * Follows a change in a view or layer until it shows as pixels: the change marks the window,
 * displayIfNeeded() redraws a marked window and reports whether it did, and the window server
 * hands out what was last drawn. Small views that count their draws or fill a square make the
 * outcome measurable. The animation test needs no window; it checks what a layer records and how
 * animation groups nest. Each window test builds its own simulated Mac before its panel.
 */
#include <gtest/gtest.h>

#include <memory>

#include "graphics/Canvas.h"
#include "graphics/PixelProbe.h"
#include "kit/Animation.h"
#include "kit/ImageView.h"
#include "kit/KitTestMac.h"
#include "kit/View.h"

namespace velmora::kit {
namespace {

using graphics::testing::kBlue;
using graphics::testing::kClear;
using graphics::testing::kGreen;
using graphics::testing::kRed;
using graphics::testing::pixelAtPoint;

TEST(LayerAnimation, KeyframeAnimationsAreRecordedByKeyAndReplacedUnderTheSameKey) {
  View tile;
  tile.setWantsLayer(true);
  Layer& layer = *tile.layer();
  layer.addAnimation({"transform.translation.y", {0, 14, 0, 7, 0}, 0.7}, "launchBounce");
  layer.addAnimation({"opacity", {1, 0}, 0.2}, "fade");
  // Same key as the first animation, so it takes that one's place although it animates another
  // property.
  layer.addAnimation({"transform.translation.x", {0, -14, 0, -7, 0}, 0.7}, "launchBounce");

  EXPECT_EQ(layer.animationKeys(), (std::vector<std::string>{"fade", "launchBounce"}));
  // A key without an animation gives null, so the test must stop here before the pointer is
  // dereferenced.
  ASSERT_NE(layer.animationForKey("launchBounce"), nullptr);
  EXPECT_EQ(*layer.animationForKey("launchBounce"),
            (KeyframeAnimation{"transform.translation.x", {0, -14, 0, -7, 0}, 0.7}));
  // Animations leave the model alone.
  EXPECT_EQ(layer.affineTransform(), graphics::AffineTransform::identity());
  layer.removeAnimationForKey("fade");
  EXPECT_EQ(layer.animationForKey("fade"), nullptr);
  layer.removeAllAnimations();
  EXPECT_TRUE(layer.animationKeys().empty());

  EXPECT_FALSE(AnimationContext::currentDuration());
  std::vector<double> seen;
  // The body runs before the call returns, which is why `seen` can be captured by reference and
  // read straight after. The inner group's 0.3 hides the outer 0.14 only until it ends.
  AnimationContext::runAnimationGroup(0.14, [&] {
    layer.setAffineTransform(graphics::AffineTransform::scale(1.35, 1.35));
    seen.push_back(*AnimationContext::currentDuration());
    AnimationContext::runAnimationGroup(0.3, [&] { seen.push_back(*AnimationContext::currentDuration()); });
    seen.push_back(*AnimationContext::currentDuration());
  });
  EXPECT_EQ(seen, (std::vector<double>{0.14, 0.3, 0.14}));
  EXPECT_FALSE(AnimationContext::currentDuration());
  // Unlike the keyframe animations, a transform set inside a group changes the model, and it reads
  // back at its final value without the clock moving.
  EXPECT_EQ(layer.affineTransform(), graphics::AffineTransform::scale(1.35, 1.35));
}

// Draws nothing and counts the calls, which tells a redraw that reached the view from one that was
// skipped.
class CountingView : public View {
 public:
  using View::View;
  void drawRect(const Rect&) override { ++draws; }
  int draws = 0;
};

TEST(WindowDisplay, DrawsOnlyWhenSomethingShownChanged) {
  testing::KitTestMac mac;
  auto panel = mac.panel(Rect(0, 0, 100, 50));
  auto first = std::make_shared<CountingView>(Rect(0, 0, 50, 50));
  auto second = std::make_shared<CountingView>(Rect(50, 0, 50, 50));
  first->setWantsLayer(true);
  panel->contentView()->addSubview(first);
  panel->contentView()->addSubview(second);

  // The first display draws both views and clears their marks, so the second finds nothing to do.
  EXPECT_TRUE(panel->displayIfNeeded());
  EXPECT_FALSE(panel->displayIfNeeded());
  EXPECT_EQ(first->draws, 1);
  EXPECT_FALSE(first->needsDisplay());

  // Setting what is already there changes nothing.
  first->setFrame(Rect(0, 0, 50, 50));
  first->setHidden(false);
  first->layer()->setCornerRadius(0);
  panel->setFrame(Rect(0, 0, 100, 50), false);
  panel->setLevel(panel->level());
  // The pointer passes over the first view; mouse movement alone must not cause a redraw.
  mac.server().moveMouse({20, 20});
  EXPECT_FALSE(panel->displayIfNeeded());

  second->setNeedsDisplay(true);
  EXPECT_TRUE(panel->needsDisplay());
  EXPECT_TRUE(panel->displayIfNeeded());
  EXPECT_EQ(second->draws, 2);
  first->layer()->setCornerRadius(4);
  EXPECT_TRUE(panel->displayIfNeeded());
  // One marked view redraws the whole window: the first view was drawn at the start, again when
  // only the second was marked, and a third time for its own corner radius.
  EXPECT_EQ(first->draws, 3);
}

// Fills a small square at its own origin, so the place where the colour turns up shows how the
// view's coordinates were mapped to the window.
class FillView : public View {
 public:
  FillView(Rect frame, graphics::Color color, bool flipped = false)
      : View(frame), color_(color), flipped_(flipped) {}
  bool isFlipped() const override { return flipped_; }
  // A 10 × 10 square at the view's origin: the lower-left corner, or the upper-left when flipped.
  void drawRect(const Rect&) override {
    graphics::GraphicsContext::current()->fill(Rect(0, 0, 10, 10), color_);
  }

 private:
  graphics::Color color_;
  bool flipped_;
};

TEST(WindowDisplay, ContentDrawsWithLayersTransformsAndFlippedViews) {
  testing::KitTestMac mac;
  auto panel = mac.panel(Rect(0, 0, 100, 60));
  // Together with the clear background this leaves uncovered points transparent, which the kClear
  // checks below rely on.
  panel->setOpaque(false);
  panel->setBackgroundColor(graphics::Color::clear());
  View* content = panel->contentView();

  auto plate = std::make_shared<View>(Rect(0, 0, 60, 60));
  plate->setWantsLayer(true);
  plate->layer()->setBackgroundColor(graphics::Color::sRGB(1, 0, 0));
  plate->layer()->setCornerRadius(10);
  plate->layer()->setMasksToBounds(true);
  plate->layer()->setBorderWidth(2);
  plate->layer()->setBorderColor(graphics::Color::sRGB(0, 1, 0));
  content->addSubview(plate);

  // Scaled twice about its lower-left corner: the square at (20, 20) grows to 20 points.
  auto tile = std::make_shared<FillView>(Rect(20, 20, 10, 10), graphics::Color::sRGB(0, 0, 1));
  tile->setWantsLayer(true);
  tile->layer()->setAffineTransform(graphics::AffineTransform::scale(2, 2));
  plate->addSubview(tile);

  // The view spans y 10 to 50. With its origin at the top, the square covers y 40 to 50, so (75,
  // 45) is blue and (75, 15) is clear.
  auto flipped = std::make_shared<FillView>(Rect(70, 10, 30, 40), graphics::Color::sRGB(0, 0, 1), true);
  content->addSubview(flipped);

  const graphics::Image image = panel->contentImage();
  ASSERT_EQ(image.pixelsWide(), 100);
  EXPECT_EQ(graphics::testing::pixelAtPoint(image, 10, 30), graphics::testing::kRed);
  EXPECT_EQ(graphics::testing::pixelAtPoint(image, 0, 30),
            graphics::testing::kGreen);  // the border, inside the bounds
  EXPECT_EQ(graphics::testing::pixelAtPoint(image, 0, 0),
            graphics::testing::kClear);  // cut off by the rounded corner
  // The scaled square covers 20 to 40 both ways: 38 is inside it and 41 just outside. Unscaled it
  // would end at 30.
  EXPECT_EQ(graphics::testing::pixelAtPoint(image, 38, 38), graphics::testing::kBlue);
  EXPECT_EQ(graphics::testing::pixelAtPoint(image, 41, 30), graphics::testing::kRed);
  EXPECT_EQ(graphics::testing::pixelAtPoint(image, 75, 45),
            graphics::testing::kBlue);  // the flipped view's square is at its top
  EXPECT_EQ(graphics::testing::pixelAtPoint(image, 75, 15), graphics::testing::kClear);
  EXPECT_EQ(graphics::testing::pixelAtPoint(image, 65, 30), graphics::testing::kClear);

  // The same window on the second display draws at its backing scale.
  panel->setFrameOrigin({1500, 100});
  // x = 1500 lies past the first display's right edge at 1440, and 100 points at scale 2 make 200
  // pixels.
  EXPECT_EQ(panel->contentImage().pixelsWide(), 200);
}

TEST(WindowDisplay, TheWindowServerHandsOutWhatOurWindowsShow) {
  testing::KitTestMac mac;
  auto panel = mac.panel(Rect(10, 10, 40, 20));
  panel->setBackgroundColor(graphics::Color::sRGB(0, 1, 0));
  auto image = std::make_shared<ImageView>(Rect(0, 0, 40, 20));
  // Stretches the 2 × 2 image over the whole view, whatever its shape, so that (5, 5) falls on
  // red.
  image->setImageScaling(ImageScaling::axesIndependently);
  auto red = graphics::Image::create(2, 2);
  for (int x = 0; x < 2; ++x) {
    for (int y = 0; y < 2; ++y) red->setPixel(x, y, graphics::testing::kRed);
  }
  image->setImage(red);
  // Narrowed to the left half, which leaves the green background visible at (30, 5).
  image->setFrame(Rect(0, 0, 20, 20));
  panel->contentView()->addSubview(image);

  // Nothing reaches the screen before the window draws; then what it drew, until it draws again.
  EXPECT_FALSE(mac.server().windowContent(panel->windowNumber()));
  auto shown = mac.shown(*panel);
  ASSERT_TRUE(shown);
  EXPECT_EQ(graphics::testing::pixelAtPoint(*shown, 5, 5), graphics::testing::kRed);
  EXPECT_EQ(graphics::testing::pixelAtPoint(*shown, 30, 5), graphics::testing::kGreen);
  image->removeFromSuperview();
  // Asks the server directly, without a display in between, so the removed view is still in the
  // picture. shown() below draws first and gets green.
  EXPECT_EQ(graphics::testing::pixelAtPoint(*mac.server().windowContent(panel->windowNumber()), 5, 5),
            graphics::testing::kRed);
  EXPECT_EQ(graphics::testing::pixelAtPoint(*mac.shown(*panel), 5, 5), graphics::testing::kGreen);
  EXPECT_FALSE(mac.server().windowContent(9999));
}

}  // namespace
}  // namespace velmora::kit
