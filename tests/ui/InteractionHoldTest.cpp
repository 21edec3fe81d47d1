/*
 * Drives an InteractionHold directly through its menu, hold, pin drag and callback inputs and
 * checks what it answers. Menu openings and plain holds add up in one depth, while the open stack
 * and the busy pin edit are asked for through callbacks at the moment of each question.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ui/InteractionHold.h"

namespace velmora {
namespace {

// Each way the user holds the bars, and the three questions the program asks.
TEST(InteractionHold, EachHoldAnswersTheQuestionsItBelongsTo) {
  struct Case {
    const char* what;
    std::function<void(InteractionHold&, bool& stack, bool& edit)> begin;
    bool menuOpen;
    bool pinsChanging;
  };
  kit::Menu menu;
  const std::vector<Case> cases = {
      {"a menu open", [&](InteractionHold& hold, bool&, bool&) { hold.menuWillOpen(menu); }, true, false},
      {"a Dock-menu read", [](InteractionHold& hold, bool&, bool&) { hold.hold(); }, true, false},
      {"the stack open", [](InteractionHold&, bool& stack, bool&) { stack = true; }, true, false},
      {"a pin drag", [](InteractionHold& hold, bool&, bool&) { hold.setPinDragActive(true); }, false, true},
      {"a pin edit", [](InteractionHold&, bool&, bool& edit) { edit = true; }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh hold per case, since no case ends what it began.
    InteractionHold hold;
    bool stack = false;
    bool edit = false;
    hold.setStackOpen([&] { return stack; });
    hold.setPinEditBusy([&] { return edit; });
    EXPECT_FALSE(hold.holdsBarsStill());
    // The callbacks capture the two flags by reference, so a flag set here, after registration,
    // still shows in the answers below.
    c.begin(hold, stack, edit);
    EXPECT_TRUE(hold.holdsBarsStill());
    EXPECT_EQ(hold.menuOpen(), c.menuOpen);
    EXPECT_EQ(hold.pinsChanging(), c.pinsChanging);
  }
}

TEST(InteractionHold, HoldsCountAndAnUnmatchedReleaseCountsAsNone) {
  InteractionHold hold;
  kit::Menu menu;
  bool stack = true;
  hold.setStackOpen([&] { return stack; });
  hold.menuDidClose(menu);  // a menu that opened before the hold was its delegate
  EXPECT_EQ(hold.depth(), 1) << "the stack alone";
  hold.menuWillOpen(menu);
  hold.hold();
  // One each for the stack's callback, the open menu and the plain hold.
  EXPECT_EQ(hold.depth(), 3);
  stack = false;
  // The stack's share goes with its flag alone; the two counted holds need one release and one
  // close, in either order of kind.
  hold.release();
  hold.menuDidClose(menu);
  EXPECT_FALSE(hold.holdsBarsStill());
  hold.menuWillOpen(menu);
  EXPECT_TRUE(hold.menuOpen()) << "the early close did not swallow a later opening";
}

}  // namespace
}  // namespace velmora
