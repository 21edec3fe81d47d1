// Stack views, wrapping labels, buttons with key equivalents and titled windows: the pieces a
// window of labels over a row of buttons is made of.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "kit/Button.h"
#include "kit/KitTestMac.h"
#include "kit/StackView.h"
#include "kit/Window.h"

namespace velmora::kit {
namespace {

// Makes a button that adds one to `presses` each time its action runs. The action holds a
// reference, so the counter must still exist whenever the button is pressed.
std::shared_ptr<Button> button(const std::string& title, int& presses) {
  auto made = std::make_shared<Button>();
  made->setTitle(title);
  made->setAction([&presses] { ++presses; });
  return made;
}

TEST(StackView, AVerticalStackWrapsMatchedLabelsToItsWidthAndKeepsTheOthersAtTheirOwn) {
  const std::string words = "A wrapping label breaks its text at word boundaries to fit the stack.";
  auto heading = makeWrappingLabel("Short", graphics::Font::systemFont(20, graphics::FontWeight::semibold));
  auto body = makeWrappingLabel(words, graphics::Font::systemFont(13));
  auto hidden = makeWrappingLabel("Hidden", graphics::Font::systemFont(13));
  hidden->setHidden(true);
  StackView stack(StackOrientation::vertical);
  stack.setSpacing(10);
  for (const auto& label : {heading, hidden, body}) stack.addArrangedSubview(label);
  // Only the body is tied to the stack's width and wraps there; the heading keeps its intrinsic
  // width.
  stack.matchWidthToStack(*body);

  const double width = 150;
  // Rounded up because the stack is expected to give the label whole points.
  const double bodyHeight = std::ceil(graphics::Font::systemFont(13).sizeOfText(words, width).height);
  const double headingHeight = heading->intrinsicContentSize().height;
  // Guards the test itself: with a text that fits on one line, the height checks below would prove
  // nothing about wrapping.
  ASSERT_GT(bodyHeight, graphics::Font::systemFont(13).sizeOfText(words).height);  // it wraps at that width
  // One gap of 10 for three labels: the hidden one in the middle takes neither height nor spacing.
  EXPECT_EQ(stack.heightForWidth(width), headingHeight + 10 + bodyHeight);

  // The height depends on the width, so it is asked for first; a frame of exactly that height
  // leaves no slack to share out.
  stack.setFrame(Rect(0, 0, width, stack.heightForWidth(width)));
  stack.layoutSubtreeIfNeeded();
  // y grows upwards, so the first label lies on top, above the body and the gap, while the last
  // one sits at 0.
  EXPECT_EQ(heading->frame(), Rect(0, bodyHeight + 10, heading->intrinsicContentSize().width, headingHeight));
  EXPECT_EQ(body->frame(), Rect(0, 0, width, bodyHeight));

  // A text that changes lays the stack out again.
  body->setText("One line");
  EXPECT_TRUE(stack.needsLayout());
  // The height is measured from the new text even though no layout has run since the change.
  EXPECT_LT(stack.heightForWidth(width), headingHeight + 10 + bodyHeight);
}

TEST(StackView, AHorizontalStackDetachesHiddenViewsAndGivesTheSpacerWhatIsLeft) {
  int presses = 0;
  auto first = button("First", presses);
  auto second = button("Second", presses);
  auto spacer = std::make_shared<View>();
  auto last = button("Last", presses);
  StackView row(StackOrientation::horizontal, Rect(0, 0, 400, 30));
  row.setSpacing(8);
  row.setAlignment(StackAlignment::centerY);
  // The list mixes buttons with a plain view, so its element type has to be spelled out for the
  // braces to compile.
  for (const std::shared_ptr<View>& view :
       std::initializer_list<std::shared_ptr<View>>{first, second, spacer, last})
    row.addArrangedSubview(view);
  row.layoutSubtreeIfNeeded();
  EXPECT_EQ(first->frame().minX(), 0);
  EXPECT_EQ(second->frame().minX(), first->frame().maxX() + 8);
  EXPECT_EQ(last->frame().maxX(), 400);
  // Four views in a row have three gaps, hence 3 * 8 off the 400 points.
  EXPECT_EQ(spacer->frame().width(),
            400 - first->frame().width() - second->frame().width() - last->frame().width() - 3 * 8);

  first->setHidden(true);
  EXPECT_TRUE(row.needsLayout());
  row.layoutSubtreeIfNeeded();
  // The hidden button's gap goes with it: the second starts at 0, not 8, and the spacer widens to
  // keep the last button at the right edge.
  EXPECT_EQ(second->frame().minX(), 0);
  EXPECT_EQ(last->frame().maxX(), 400);
}

TEST(TitledWindow, HasATitleBarAboveItsContentAndItsCloseBoxClosesIt) {
  testing::KitTestMac mac;
  auto window =
      std::make_shared<Window>(mac.app, Rect(0, 0, 300, 200), WindowStyle::titled | WindowStyle::closable);
  window->setTitle("Settings");
  window->setReleasedWhenClosed(false);
  window->center();
  // The rectangle given to the constructor is the content's; the title bar is added on top of its
  // 200 points.
  EXPECT_EQ(window->frame().size, (Size{300, 200 + Window::kTitleBarHeight}));
  EXPECT_EQ(window->contentLayoutRect(), Rect(0, 0, 300, 200));
  EXPECT_EQ(window->contentView()->frame(), Rect(0, 0, 300, 200));
  EXPECT_EQ(window->frame().midX(), 720);  // the first display is 1440 wide
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(mac.shown(*window));

  // A click in the title bar beside the close box leaves the window open; one on the box closes it.
  const Rect box = window->convertRectToScreen(window->closeButtonRect());
  // The server takes screen points, which is why the box was converted from window coordinates
  // first.
  mac.server().click({box.midX() + 60, box.midY()});
  EXPECT_TRUE(window->isVisible());
  mac.server().click({box.midX(), box.midY()});
  EXPECT_FALSE(window->isVisible());

  // Without the closable style there is no box to press.
  auto fixed = std::make_shared<Window>(mac.app, Rect(0, 0, 300, 200), WindowStyle::titled);
  // The missing box is reported as a null rectangle, so callers can tell it from a real one.
  EXPECT_TRUE(fixed->closeButtonRect().isNull());
}

TEST(TitledWindow, ReturnPressesTheEnabledButtonWhoseKeyEquivalentItIs) {
  testing::KitTestMac mac;
  auto window = std::make_shared<Window>(mac.app, Rect(100, 100, 300, 200), WindowStyle::titled);
  int presses = 0;
  auto done = button("Done", presses);
  done->setFrame(Rect(200, 10, 80, 30));
  done->setKeyEquivalent(Button::kReturnKey);
  window->contentView()->addSubview(done);
  // The window has to be key before the key presses below, as they go to the key window.
  window->makeKeyAndOrderFront();

  mac.server().keyDown(36, "\r");
  EXPECT_EQ(presses, 1);
  // Modifiers are part of the match, so Command-Return leaves the count at 1.
  mac.server().keyDown(36, "\r", platform::ModifierFlag::command);  // another key equivalent
  EXPECT_EQ(presses, 1);
  // A disabled button must ignore all three ways of pressing it: the key, the accessibility press,
  // which also reports false, and performClick(). One count after them covers them all.
  done->setEnabled(false);
  mac.server().keyDown(36, "\r");
  EXPECT_FALSE(done->accessibilityPerformPress());
  done->performClick();
  EXPECT_EQ(presses, 1);
  // Enabled again first, so that being hidden is the only thing left to stop the key.
  done->setEnabled(true);
  done->setHidden(true);
  mac.server().keyDown(36, "\r");
  EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace velmora::kit
