/*
 * Checks what views tell assistive software: which elements lie below a view, what value and focus
 * they report, whether an action was handled, and what reaches the simulated Mac when a
 * notification is posted. A helper makes labelled elements. The first test builds one tree and
 * changes it step by step, so its later expectations depend on the earlier removals. The last one
 * posts through the application and reads the records back from the server.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kit/KitTestMac.h"
#include "kit/View.h"

namespace velmora::kit {
namespace {

// Marks the view as an element explicitly; a plain `View` is not one, which the `decoration` view
// in the first test relies on.
std::shared_ptr<View> element(std::string_view role, std::string label, Rect frame = {}) {
  auto view = std::make_shared<View>(frame);
  view->setAccessibilityElement(true);
  view->setAccessibilityRole(role);
  view->setAccessibilityLabel(std::move(label));
  return view;
}

TEST(Accessibility, ChildrenAreTheElementsBelowUnlessSetExplicitly) {
  auto list = element(AccessibilityRole::list, "Velmora");
  auto decoration = std::make_shared<View>();  // no element: its elements stand in for it
  auto first = element(AccessibilityRole::button, "Safari");
  auto second = element(AccessibilityRole::button, "Mail");
  auto hidden = element(AccessibilityRole::button, "Hidden");
  auto slider = element(AccessibilityRole::slider, "Dock icon size");
  list->addSubview(decoration);
  decoration->addSubview(first);
  list->addSubview(second);
  list->addSubview(hidden);
  list->addSubview(slider);
  hidden->setHidden(true);
  // The search stops at an element, so this image below `first` must not show up among the
  // children of `list`.
  first->addSubview(element(AccessibilityRole::image, "inside a button"));

  // `first` takes the place of `decoration`, the hidden button is left out, and the order is that
  // of the subviews.
  EXPECT_EQ(list->accessibilityChildren(), (std::vector<std::shared_ptr<View>>{first, second, slider}));

  // An explicit list replaces the computed one completely: `slider` disappears from the answer and
  // the given order is kept.
  list->setAccessibilityChildren({second, first});
  EXPECT_EQ(list->accessibilityChildren(), (std::vector<std::shared_ptr<View>>{second, first}));
  // Explicit children are held weakly.
  second->removeFromSuperview();
  std::weak_ptr<View> weakSecond = second;
  // The superview gave up its reference above, so this was the last owner; the entry in the
  // explicit list must not keep the view alive.
  second.reset();
  EXPECT_TRUE(weakSecond.expired());
  EXPECT_EQ(list->accessibilityChildren(), (std::vector<std::shared_ptr<View>>{first}));

  slider->setAccessibilityValue(48.0);
  first->setAccessibilityValue(std::string("Running"));
  first->setAccessibilityHelp("Running. Click to switch. Right-click for options.");
  EXPECT_EQ(slider->accessibilityValue(), AccessibilityValue(48.0));
  EXPECT_EQ(first->accessibilityValue(), AccessibilityValue(std::string("Running")));
  EXPECT_NE(first->accessibilityIdentity(), slider->accessibilityIdentity());

  EXPECT_EQ(list->accessibilityFocusedUIElement(), nullptr);
  slider->setAccessibilityFocused(true);
  // Focus is set on the slider but asked of `list`, so the answer has to come from a search below
  // it.
  EXPECT_EQ(list->accessibilityFocusedUIElement(), slider.get());
}

TEST(Accessibility, ActionsAnswerWhetherTheyDidAnything) {
  // Overrides the press alone, so the other actions show the default answer of `View`, false for
  // not handled.
  struct Button : View {
    bool accessibilityPerformPress() override {
      ++presses;
      return true;
    }
    int presses = 0;
  } button;
  EXPECT_TRUE(button.accessibilityPerformPress());
  EXPECT_EQ(button.presses, 1);
  EXPECT_FALSE(button.accessibilityPerformShowMenu());
  EXPECT_FALSE(button.accessibilityPerformIncrement());
}

TEST(Accessibility, PostedNotificationsAndAnnouncementsAreRecordedByTheSimulatedMac) {
  testing::KitTestMac mac;
  auto tile = element(AccessibilityRole::button, "Mail");
  mac.app.postAccessibilityNotification(*tile, AccessibilityNotificationName::valueChanged);
  mac.app.postAccessibilityAnnouncement(*tile, "Mail, 3", AccessibilityPriority::medium);

  const auto posted = mac.server().accessibilityNotifications();
  ASSERT_EQ(posted.size(), 2u);
  // A plain notification carries neither announcement text nor priority, hence the two empty
  // optionals. Role and label are recorded beside the identity.
  EXPECT_EQ(posted[0], (platform::AccessibilityNotification{"AXValueChanged", tile->accessibilityIdentity(),
                                                            "AXButton", "Mail", std::nullopt, std::nullopt}));
  // The medium priority is recorded as the number 50.
  EXPECT_EQ(posted[1],
            (platform::AccessibilityNotification{"AXAnnouncementRequested", tile->accessibilityIdentity(),
                                                 "AXButton", "Mail", "Mail, 3", 50}));
}

}  // namespace
}  // namespace velmora::kit
