/*
 * Checks how a plain state value is turned into the list of status menu items, with their titles,
 * marks, keys and submenus, without opening a menu. Each test starts from the state in which
 * everything is on and permitted, changes some fields and reads the resulting list. Top-level
 * items are mostly addressed by fixed index, so an item added or moved in the menu shifts the
 * numbers used throughout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/StatusMenuItems.h"

namespace velmora {
namespace {

using platform::MenuItemState;

// Separators become "---" so that they keep their place: index 3 here is index 3 in the item list
// too.
std::vector<std::string> titles(const std::vector<StatusMenuItem>& items) {
  std::vector<std::string> result;
  for (const auto& item : items) result.push_back(item.isSeparator ? "---" : item.title);
  return result;
}

// Matches the start of the title and returns the first hit, so a prefix shared by two items finds
// the upper one. The reference points into the caller's list, which must outlive its use.
const StatusMenuItem& itemTitled(const std::vector<StatusMenuItem>& items, const std::string& prefix) {
  for (const auto& item : items) {
    if (item.title.rfind(prefix, 0) == 0) return item;
  }
  ADD_FAILURE() << "no item " << prefix;
  // The failure is recorded but the function still has to return a reference. A static item stays
  // valid after the return, which a local one would not.
  static const StatusMenuItem none;
  return none;
}

// Takes every item, separators included, so the marks line up with the indexes of the list.
std::vector<MenuItemState> states(const std::vector<StatusMenuItem>& items) {
  std::vector<MenuItemState> result;
  for (const auto& item : items) result.push_back(item.state);
  return result;
}

// Two displays, bars on both, setup done and every permission in effect.
StatusMenuState twoDisplays() {
  // The display and edge choices stay unset, which is why the automatic entries of those two
  // submenus carry the mark below.
  StatusMenuState state;
  state.barCount = 2;
  state.iconSize = 48;
  state.screens = {{"Built-in", "B-1"}, {"External", "E-2"}};
  state.accessibilityTrusted = true;
  state.reserveSpace = true;
  state.rememberAppWindows = true;
  state.windowMemoryEnabled = true;
  state.nativeArtwork = true;
  state.nativeArtworkStatus = NativeArtworkStatus::current;
  state.setupPreviouslyCompleted = true;
  state.setupVerified = true;
  state.loginItem = LoginItemStatus::enabled;
  return state;
}

TEST(StatusMenuItems, TwoDisplaysShowEveryItemInOrderWithItsKeysAndMarks) {
  const std::vector<StatusMenuItem> items = statusMenuItems(twoDisplays());
  EXPECT_EQ(titles(items), (std::vector<std::string>{"Velmora",
                                                     "Following your Dock · 2 display(s)",
                                                     "---",
                                                     "Hide Velmora",
                                                     "Automatically Hide and Show Velmora",
                                                     "Focus Dock with Keyboard",
                                                     "Dock Size",
                                                     "Sync Now",
                                                     "Display",
                                                     "Position",
                                                     "Keep Windows Above Velmora",
                                                     "Remember App Window Positions",
                                                     "Clear Remembered Window Positions…",
                                                     "Copy Native Dock Appearance",
                                                     "Permissions and Setup…",
                                                     "---",
                                                     "Launch at Login",
                                                     "Installation and User Guide…",
                                                     "Privacy Information…",
                                                     "Contact Support…",
                                                     "About Velmora",
                                                     "---",
                                                     "Quit Velmora"}));
  // The heading and the line under it are text to read, not commands.
  EXPECT_FALSE(items[0].enabled);
  EXPECT_FALSE(items[1].enabled);
  EXPECT_EQ(items[0].command, StatusMenuCommand::none);
  EXPECT_EQ(items[3].keyEquivalent, "h");
  EXPECT_EQ(items[22].keyEquivalent, "q");
  EXPECT_EQ(items[22].command, StatusMenuCommand::quit);
  // The four switches that depend on something beyond their setting: spacing, window memory,
  // copied artwork and launch at login, in that order.
  for (std::size_t index : {10u, 11u, 13u, 16u}) EXPECT_EQ(items[index].state, MenuItemState::on) << index;

  EXPECT_EQ(titles(items[6].children),
            (std::vector<std::string>{"24 points", "32 points", "48 points", "64 points", "80 points",
                                      "96 points", "128 points"}));
  // Offered sizes run 24, 32, 48, so an icon size of 48 marks the third entry, and the entry
  // carries the number itself for its command.
  EXPECT_EQ(items[6].children[2].state, MenuItemState::on);
  EXPECT_EQ(items[6].children[2].size, 48);
  EXPECT_EQ(titles(items[8].children),
            (std::vector<std::string>{"All Displays (Automatic)", "Built-in (Primary)", "External"}));
  EXPECT_EQ(states(items[8].children),
            (std::vector{MenuItemState::on, MenuItemState::off, MenuItemState::off}));
  // The entry carries the display's identifier, not the name shown to the user.
  EXPECT_EQ(items[8].children[2].value, "E-2");
  EXPECT_EQ(titles(items[9].children),
            (std::vector<std::string>{"Match Apple Dock", "Bottom", "Left", "Right"}));
  EXPECT_EQ(items[9].children[0].state, MenuItemState::on);
}

TEST(StatusMenuItems, OneDisplayHiddenAndMissingPermissionsChangeTitlesAndMarks) {
  // Every setting stays on here. What changes is whether it can take effect.
  StatusMenuState state = twoDisplays();
  state.barCount = 0;
  state.screens.resize(1);
  state.manuallyHidden = true;
  state.accessibilityTrusted = false;
  state.windowMemoryEnabled = false;
  state.nativeArtworkStatus = NativeArtworkStatus::screenRecordingRequired;
  state.setupVerified = false;
  state.loginItem = LoginItemStatus::requiresApproval;
  const std::vector<StatusMenuItem> items = statusMenuItems(state);

  EXPECT_EQ(items[1].title, "Waiting for an additional display");
  EXPECT_EQ(items[3].title, "Show Velmora");
  EXPECT_EQ(items[10].title, "Keep Windows Above Velmora (Permission Needed…)");
  EXPECT_EQ(items[14].title, "Finish Permission Setup…");
  EXPECT_EQ(items[16].title, "Launch at Login (Approval Needed…)");
  // Mixed means switched on but not in effect, each for its own reason: Accessibility, window
  // memory not enabled, Screen Recording, and a login item awaiting approval.
  for (std::size_t index : {10u, 11u, 13u, 16u}) EXPECT_EQ(items[index].state, MenuItemState::mixed) << index;

  // With the settings off the marks are off as well, although the permissions are still lacking:
  // the mixed mark needs the setting to be on.
  state.reserveSpace = false;
  state.rememberAppWindows = false;
  state.nativeArtwork = false;
  state.loginItem = LoginItemStatus::notFound;
  for (std::size_t index : {10u, 11u, 13u, 16u})
    EXPECT_EQ(statusMenuItems(state)[index].state, MenuItemState::off) << index;
}

TEST(StatusMenuItems, SubmenuMarksFollowTheSettingsExactly) {
  // The mark lists follow menu order and cover every entry: seven sizes, three displays with the
  // automatic one first, and four positions with the matching one first. A second mark in a
  // submenu would therefore fail the comparison.
  struct Case {
    double iconSize;
    std::optional<std::string> targetDisplay;
    std::optional<std::string> edgeOverride;
    std::vector<MenuItemState> sizes, displays, positions;
  };
  const auto off = MenuItemState::off;
  const auto on = MenuItemState::on;
  for (const Case& c : {
           // 47.5 still marks 48 points, so sizes are not compared for exact equality; 40, halfway
           // between 32 and 48, shows that the nearest size is not simply taken either.
           Case{47.5, "E-2", "left", {off, off, on, off, off, off, off}, {off, off, on}, {off, off, on, off}},
           // 40 is no offered size; a disconnected display and an unknown edge mark nothing.
           Case{
               40, "gone", "top", {off, off, off, off, off, off, off}, {off, off, off}, {off, off, off, off}},
       }) {
    StatusMenuState state = twoDisplays();
    state.iconSize = c.iconSize;
    state.targetDisplay = c.targetDisplay;
    state.edgeOverride = c.edgeOverride;
    const std::vector<StatusMenuItem> items = statusMenuItems(state);
    SCOPED_TRACE(c.iconSize);
    EXPECT_EQ(states(itemTitled(items, "Dock Size").children), c.sizes);
    EXPECT_EQ(states(itemTitled(items, "Display").children), c.displays);
    EXPECT_EQ(states(itemTitled(items, "Position").children), c.positions);
  }
}

}  // namespace
}  // namespace velmora
