// The menu model's rules: which paths may be pressed, modifier flags, the diagnostics object.

#include <gtest/gtest.h>

#include "live/NativeDockMenuItem.h"

namespace velmora {
namespace {

// The fields not named here keep their defaults, so the tests set just what they are about.
NativeDockMenuItem entry(std::string title, bool enabled, std::vector<NativeDockMenuItem> children = {}) {
  return {.title = std::move(title), .enabled = enabled, .children = std::move(children)};
}

// Has an empty title, which matters when titles are compared for ambiguity.
NativeDockMenuItem separatorEntry() {
  return {.separator = true};
}

// "Open Window", "Unavailable" (disabled), a separator, "More" holding "Open Window".
std::vector<NativeDockMenuItem> sampleMenu() {
  return {entry("Open Window", true), entry("Unavailable", false), separatorEntry(),
          entry("More", true, {entry("Open Window", true)})};
}

TEST(NativeDockMenuItem, OnlyUnambiguousEnabledLeavesAreActionable) {
  struct Case {
    MenuPath path;
    bool actionable;
  };
  // Entries 1, 2 and 3 fail for different reasons: disabled, a separator, and the parent of a
  // submenu. The title at {3, 0} also occurs at {0}, yet both may be pressed, because only titles
  // within one level have to differ. The second row holds paths that lead nowhere.
  const Case cases[] = {
      {{0}, true}, {{1}, false},  {{2}, false}, {{3}, false},    {{3, 0}, true},
      {{}, false}, {{-1}, false}, {{4}, false}, {{3, 1}, false}, {{0, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isActionableMenuPath(c.path, sampleMenu()), c.actionable) << ::testing::PrintToString(c.path);
  }

  auto twins = sampleMenu();
  twins[1] = entry("Open Window", false);  // a disabled namesake still makes the title ambiguous
  EXPECT_FALSE(isActionableMenuPath({0}, twins));
  auto disabledParent = sampleMenu();
  // The leaf itself is still enabled; a disabled entry on the way to it is enough to rule the path
  // out.
  disabledParent[3].enabled = false;
  EXPECT_FALSE(isActionableMenuPath({3, 0}, disabledParent));
  // Separators share the empty title and do not count as namesakes.
  std::vector<NativeDockMenuItem> untitled{entry("", true), separatorEntry(), separatorEntry()};
  EXPECT_TRUE(isActionableMenuPath({0}, untitled));
}

TEST(NativeDockMenuItem, PathsFindTheItemOrNothing) {
  auto menu = sampleMenu();
  // The addresses are compared, so the result points into the given menu and not to a copy. It is
  // valid only while that menu lives unchanged.
  EXPECT_EQ(menuItemAtPath({3, 0}, menu), &menu[3].children[0]);
  // A disabled entry is found all the same: finding a path and allowing a press are separate
  // questions.
  EXPECT_EQ(menuItemAtPath({1}, menu), &menu[1]);
  for (const MenuPath& path : {MenuPath{}, MenuPath{-1}, MenuPath{4}, MenuPath{3, 1}, MenuPath{0, 0}})
    EXPECT_EQ(menuItemAtPath(path, menu), nullptr) << ::testing::PrintToString(path);
}

TEST(NativeDockMenuItem, ModifierBitsBecomeMenuFlags) {
  using platform::ModifierFlag;
  struct Case {
    uint64_t bits;
    platform::ModifierFlags flags;
  };
  // Bit 1 adds Shift, 2 Option and 4 Control, while 8 takes away the Command that is otherwise
  // implied. So 10 = 8 + 2 is Option alone, 12 = 8 + 4 is Control alone, and 7 = 1 + 2 + 4 without
  // the 8 gives all four flags.
  const Case cases[] = {
      {0, ModifierFlag::command},
      {10, ModifierFlag::option},
      {7, 0x1E0000},
      {8, 0},
      {1, ModifierFlag::command | ModifierFlag::shift},
      {12, ModifierFlag::control},
  };
  for (const Case& c : cases) {
    NativeDockMenuItem item{.keyModifiers = c.bits};
    EXPECT_EQ(menuItemModifierFlags(item), c.flags) << c.bits;
  }
}

TEST(NativeDockMenuItem, SnapshotsCompareItemsOnlyAndItemsCompareEveryField) {
  // The metadata rows differ between the two snapshots but must not make them unequal, since they
  // are no part of what the user can choose.
  NativeDockMenuSnapshot a{sampleMenu(), {{{"title", kNativeRootMenuTitle}, {"depth", "-1"}}}};
  NativeDockMenuSnapshot b{sampleMenu(), {}};
  EXPECT_EQ(a, b);
  b.items[3].children[0].keyEquivalent = "n";
  EXPECT_NE(a, b) << "a change deep in a submenu";
  // Starts again from the plain menu, so that the mark is the one difference left.
  b = {sampleMenu(), {}};
  b.items[0].mark = "✓";
  EXPECT_NE(a, b);
}

TEST(NativeDockMenuItem, DiagnosticsObjectHasTheEightFieldsRecursively) {
  // The child is left at its defaults, which shows that empty and false fields are written out too
  // and not omitted.
  NativeDockMenuItem item = entry("More", true, {entry("Sub", false)});
  item.alternate = true;
  item.keyEquivalent = "q";
  item.keyModifiers = 10;
  Json expected = Json::parse(R"({"title": "More", "enabled": true, "mark": "", "separator": false,
      "alternate": true, "keyEquivalent": "q", "keyModifiers": 10,
      "children": [{"title": "Sub", "enabled": false, "mark": "", "separator": false, "alternate": false,
                    "keyEquivalent": "", "keyModifiers": 0, "children": []}]})");
  EXPECT_EQ(menuItemDiagnosticDictionary(item), expected);
  // JSON numbers compare by value whatever their integer type, so the comparison above cannot tell
  // a signed number from an unsigned one.
  EXPECT_TRUE(menuItemDiagnosticDictionary(item)["keyModifiers"].is_number_unsigned());
}

}  // namespace
}  // namespace velmora
