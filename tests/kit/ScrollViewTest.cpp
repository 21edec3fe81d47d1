#include <gtest/gtest.h>

#include <memory>

#include "graphics/Canvas.h"
#include "graphics/PixelProbe.h"
#include "kit/KitTestMac.h"
#include "kit/RecordingView.h"
#include "kit/ScrollView.h"

namespace velmora::kit {
namespace {

using graphics::testing::kBlue;
using graphics::testing::kClear;
using graphics::testing::kGreen;
using graphics::testing::kRed;
using graphics::testing::pixelAtPoint;

class FillView : public View {
 public:
  FillView(Rect frame, graphics::Color left, graphics::Color right)
      : View(frame), left_(left), right_(right) {}
  // The left half in one colour, the right half in the other.
  void drawRect(const Rect&) override {
    const Rect b = bounds();
    graphics::GraphicsContext::current()->fill(Rect(0, 0, b.width() / 2, b.height()), left_);
    graphics::GraphicsContext::current()->fill(Rect(b.width() / 2, 0, b.width() / 2, b.height()), right_);
  }

 private:
  graphics::Color left_;
  graphics::Color right_;
};

// A 100 × 30 scroll view at (10, 10) of a clear 120 × 50 panel at (100, 100), over a 200 × 30
// document: red then blue, with a green 50-point child at its right end.
struct ScrollFixture : ::testing::Test {
  ScrollFixture() {
    panel->setBackgroundColor(graphics::Color::clear());
    scrollView->setDrawsBackground(false);
    scrollView->setDocumentView(document);
    document->addSubview(child);
    panel->contentView()->addSubview(scrollView);
  }

  graphics::Image picture() {
    panel->displayIfNeeded();
    return panel->contentImage();
  }

  testing::KitTestMac mac;
  testing::Log log;
  std::shared_ptr<Panel> panel = mac.panel(Rect(100, 100, 120, 50));
  std::shared_ptr<ScrollView> scrollView = std::make_shared<ScrollView>(Rect(10, 10, 100, 30));
  std::shared_ptr<FillView> document = std::make_shared<FillView>(
      Rect(0, 0, 200, 30), graphics::Color::sRGB(1, 0, 0), graphics::Color::sRGB(0, 0, 1));
  std::shared_ptr<View> child = std::make_shared<testing::RecordingView>(log, "child", Rect(150, 0, 50, 30));
};

class GreenView : public View {
 public:
  using View::View;
  void drawRect(const Rect&) override {
    graphics::GraphicsContext::current()->fill(bounds(), graphics::Color::sRGB(0, 1, 0));
  }
};

TEST_F(ScrollFixture, DrawingShowsOnlyWhatTheClipViewCoversDescendantsIncluded) {
  auto green = std::make_shared<GreenView>(Rect(0, 0, 50, 30));
  child->addSubview(green);

  graphics::Image shown = picture();
  EXPECT_EQ(graphics::testing::pixelAtPoint(shown, 12, 20), graphics::testing::kRed);
  EXPECT_EQ(graphics::testing::pixelAtPoint(shown, 109, 20), graphics::testing::kRed);
  EXPECT_EQ(graphics::testing::pixelAtPoint(shown, 112, 20),
            graphics::testing::kClear);  // the document goes on, but not on screen
  EXPECT_EQ(graphics::testing::pixelAtPoint(shown, 5, 20), graphics::testing::kClear);
  EXPECT_EQ(graphics::testing::countIn(shown, Rect(0, 0, 120, 50),
                                       [](graphics::Rgba8 p) { return p == graphics::testing::kGreen; }),
            0);

  scrollView->contentView().scrollToPoint({100, 0});
  shown = picture();
  EXPECT_EQ(graphics::testing::pixelAtPoint(shown, 12, 20), graphics::testing::kBlue);
  EXPECT_EQ(graphics::testing::pixelAtPoint(shown, 62, 20), graphics::testing::kGreen);
  EXPECT_EQ(graphics::testing::pixelAtPoint(shown, 109, 20), graphics::testing::kGreen);
  EXPECT_EQ(graphics::testing::pixelAtPoint(shown, 112, 20), graphics::testing::kClear);
  EXPECT_EQ(graphics::testing::pixelAtPoint(shown, 60, 5),
            graphics::testing::kClear);  // below the scroll view
}

TEST_F(ScrollFixture, ADescendantAsksToBeSeenAndTheClipViewScrollsJustEnoughWithinTheDocument) {
  ClipView& clip = scrollView->contentView();
  EXPECT_EQ(scrollView->documentVisibleRect(), Rect(0, 0, 100, 30));
  EXPECT_EQ(scrollView->horizontalKnob(), (ScrollerKnob{0.5, 0}));

  EXPECT_TRUE(child->scrollRectToVisible(child->bounds()));
  EXPECT_EQ(clip.bounds().origin, (Point{100, 0}));
  EXPECT_EQ(scrollView->documentVisibleRect(), Rect(100, 0, 100, 30));
  EXPECT_EQ(scrollView->horizontalKnob(), (ScrollerKnob{0.5, 1}));
  EXPECT_FALSE(child->scrollRectToVisible(child->bounds()));  // already in sight

  // A click lands on the scrolled document where it is drawn.
  mac.server().click({100 + 10 + 60, 100 + 10 + 5});
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "child mouseDown 10,5");

  // Back to the left as little as needed; a rectangle wider than the clip shows from its start;
  // nothing ever scrolls past the document's edges.
  EXPECT_TRUE(document->scrollRectToVisible(Rect(20, 0, 20, 30)));
  EXPECT_EQ(clip.bounds().origin, (Point{20, 0}));
  EXPECT_TRUE(document->scrollRectToVisible(Rect(50, 0, 140, 30)));
  EXPECT_EQ(clip.bounds().origin, (Point{50, 0}));
  EXPECT_TRUE(document->scrollRectToVisible(Rect(190, 10, 40, 60)));
  EXPECT_EQ(clip.bounds().origin, (Point{100, 0}));
}

TEST_F(ScrollFixture, TheWheelOverADescendantScrollsTheClipViewAndTheWindowShowsIt) {
  scrollView->setHasHorizontalScroller(true);
  EXPECT_EQ(graphics::testing::pixelAtPoint(picture(), 72, 20), graphics::testing::kRed);

  // Over the document: the content moves 60 points left, so more of its right end shows.
  mac.server().scrollWheel({100 + 10 + 50, 100 + 10 + 15}, -60, 0);
  EXPECT_EQ(scrollView->contentView().bounds().origin, (Point{60, 0}));
  EXPECT_EQ(scrollView->horizontalKnob(), (ScrollerKnob{0.5, 0.6}));
  EXPECT_EQ(graphics::testing::pixelAtPoint(picture(), 72, 20), graphics::testing::kBlue);

  // Over the child, which handles no wheel itself: the event climbs to the scroll view.
  mac.server().scrollWheel({100 + 10 + 95, 100 + 10 + 15}, -30, 0);
  EXPECT_EQ(scrollView->contentView().bounds().origin, (Point{90, 0}));
}

TEST_F(ScrollFixture, TheWheelScrollsOnlyAlongAxesWithAScrollerAndNeverPastTheDocument) {
  // A document larger than the 100 × 30 clip both ways, scrolled to (50, 15) before each wheel.
  document->setFrame(Rect(0, 0, 200, 60));
  struct Case {
    bool horizontal;
    bool vertical;
    double deltaX;
    double deltaY;
    Point origin;
  };
  const Case cases[] = {
      {true, false, -10, -10, {60, 15}},     // only sideways
      {false, true, -10, -10, {50, 5}},      // only up and down; content moving up shows lower parts
      {true, true, 20, 10, {30, 25}},        // towards the left end and the top
      {true, true, -1000, 1000, {100, 30}},  // held at the right end and the top
      {true, true, 1000, -1000, {0, 0}},     // held at the left end and the bottom
      {false, false, -10, -10, {50, 15}},    // no scroller: nothing scrolls
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.horizontal << c.vertical << " " << c.deltaX << "," << c.deltaY);
    scrollView->setHasHorizontalScroller(c.horizontal);
    scrollView->setHasVerticalScroller(c.vertical);
    scrollView->contentView().scrollToPoint({50, 15});
    mac.server().scrollWheel({100 + 10 + 50, 100 + 10 + 15}, c.deltaX, c.deltaY);
    EXPECT_EQ(scrollView->contentView().bounds().origin, c.origin);
  }
}

TEST(ScrollView, AVerticalScrollerReadsFromTheTopOfTheDocument) {
  ScrollView scrollView(Rect(0, 0, 40, 100));
  scrollView.setHasVerticalScroller(true);
  scrollView.setDocumentView(std::make_shared<View>(Rect(0, 0, 40, 300)));
  EXPECT_EQ(scrollView.verticalKnob(), (ScrollerKnob{1.0 / 3, 1}));  // the bottom shows at first

  scrollView.contentView().scrollToPoint({0, 200});
  EXPECT_EQ(scrollView.documentVisibleRect(), Rect(0, 200, 40, 100));
  EXPECT_EQ(scrollView.verticalKnob(), (ScrollerKnob{1.0 / 3, 0}));
}

TEST(ScrollView, AutohidingScrollersShowOnlyForALongerDocumentAndOnlyLegacyOnesTakeRoom) {
  ScrollView scrollView(Rect(0, 0, 100, 40));
  scrollView.setHasHorizontalScroller(true);
  scrollView.setHasVerticalScroller(true);
  scrollView.setAutohidesScrollers(true);
  scrollView.setDocumentView(std::make_shared<View>(Rect(0, 0, 300, 40)));
  EXPECT_TRUE(scrollView.horizontalScrollerShown());
  EXPECT_FALSE(scrollView.verticalScrollerShown());
  EXPECT_EQ(scrollView.contentView().frame(), Rect(0, 0, 100, 40));  // overlay: no room taken

  scrollView.setScrollerStyle(ScrollerStyle::legacy);
  EXPECT_EQ(scrollView.contentView().frame(), Rect(0, 15, 100, 25));

  scrollView.setAutohidesScrollers(false);
  EXPECT_TRUE(scrollView.verticalScrollerShown());
  EXPECT_EQ(scrollView.contentView().frame(), Rect(0, 15, 85, 25));
}

}  // namespace
}  // namespace velmora::kit
