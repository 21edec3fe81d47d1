/*
 * Checks the pure functions behind keyboard use of the bar: index wrapping, the mapping from a key
 * press to an action, and type-to-select. The first two are tested with plain arguments and no bar
 * or window. Type-to-select depends on earlier keys, so its tests go through a fixture that
 * carries the returned state from one call to the next. The parts meet at letters: the key mapping
 * only answers typeToSelect, and the search then decides whether the characters are consumed.
 */
#include <gtest/gtest.h>

#include "ui/KeyboardNavigation.h"

namespace velmora {
namespace {

using Kind = KeyboardAction::Kind;
using platform::ModifierFlag;

// Key code 0 is an ordinary letter key, so zero must not be read as "no key".
constexpr std::uint16_t kKeyA = 0;

KeyboardAction focus(std::size_t index) {
  return {Kind::focus, index};
}

// Negative indexes need more than the % operator: -8 % 7 is -1 in C++, while the wrapped index is
// 6. With no tiles there is no valid index, hence nullopt instead of a division by zero.
TEST(KeyboardNavigation, WrappedTileIndex) {
  EXPECT_EQ(wrappedTileIndex(-1, 7), 6u);
  EXPECT_EQ(wrappedTileIndex(7, 7), 0u);
  EXPECT_EQ(wrappedTileIndex(-8, 7), 6u);
  EXPECT_EQ(wrappedTileIndex(15, 7), 1u);
  EXPECT_EQ(wrappedTileIndex(3, 7), 3u);
  EXPECT_EQ(wrappedTileIndex(0, 0), std::nullopt);
}

TEST(KeyboardNavigation, KeysOnABarOfSevenTiles) {
  struct Case {
    const char* what;
    std::uint16_t key;
    platform::ModifierFlags modifiers;
    // The edge picks the axis: left and right step along a bottom bar, up and down along a side
    // bar. Arrows across the bar return the current index.
    DockEdge edge;
    std::optional<std::size_t> index;
    // Actions that name no tile are expected with index 0.
    KeyboardAction expected;
  };
  const Case cases[] = {
      {"left on a bottom bar", BarKey::leftArrow, 0, DockEdge::bottom, 3, focus(2)},
      {"right on a bottom bar", BarKey::rightArrow, 0, DockEdge::bottom, 3, focus(4)},
      {"down on a bottom bar refocuses", BarKey::downArrow, 0, DockEdge::bottom, 3, focus(3)},
      {"up on a bottom bar refocuses", BarKey::upArrow, 0, DockEdge::bottom, 3, focus(3)},
      {"down on a left bar", BarKey::downArrow, 0, DockEdge::left, 3, focus(4)},
      {"up on a right bar", BarKey::upArrow, 0, DockEdge::right, 3, focus(2)},
      {"left on a side bar refocuses", BarKey::leftArrow, 0, DockEdge::left, 3, focus(3)},
      {"right on a side bar refocuses", BarKey::rightArrow, 0, DockEdge::right, 3, focus(3)},
      {"left from the first tile wraps", BarKey::leftArrow, 0, DockEdge::bottom, 0, focus(6)},
      {"no index counts as 0", BarKey::upArrow, 0, DockEdge::left, std::nullopt, focus(6)},
      {"home", BarKey::home, 0, DockEdge::bottom, 3, focus(0)},
      {"end", BarKey::end, 0, DockEdge::left, 3, focus(6)},
      {"tab", BarKey::tab, 0, DockEdge::bottom, 3, focus(4)},
      {"tab on the last tile", BarKey::tab, 0, DockEdge::bottom, 6, focus(0)},
      {"shift-tab on the first tile", BarKey::tab, ModifierFlag::shift, DockEdge::bottom, 0, focus(6)},
      {"return opens", BarKey::returnKey, 0, DockEdge::bottom, 3, {Kind::open, 3}},
      {"space opens", BarKey::space, 0, DockEdge::bottom, 3, {Kind::open, 3}},
      {"return with shift still opens",
       BarKey::returnKey,
       ModifierFlag::shift,
       DockEdge::bottom,
       3,
       {Kind::open, 3}},
      {"control-return shows the menu",
       BarKey::returnKey,
       ModifierFlag::control,
       DockEdge::bottom,
       3,
       {Kind::showMenu, 3}},
      {"option-return shows the menu",
       BarKey::returnKey,
       ModifierFlag::option,
       DockEdge::bottom,
       3,
       {Kind::showMenu, 3}},
      {"control-space shows the menu",
       BarKey::space,
       ModifierFlag::control,
       DockEdge::left,
       5,
       {Kind::showMenu, 5}},
      {"return without an index opens the first",
       BarKey::returnKey,
       0,
       DockEdge::bottom,
       std::nullopt,
       {Kind::open, 0}},
      {"return on an index past the tiles", BarKey::returnKey, 0, DockEdge::bottom, 7, {Kind::none, 0}},
      {"escape", BarKey::escape, 0, DockEdge::bottom, 3, {Kind::exitKeyboardMode, 0}},
      {"a letter", kKeyA, 0, DockEdge::bottom, 3, {Kind::typeToSelect, 0}},
      {"command-a goes to type-to-select, which passes it on",
       kKeyA,
       ModifierFlag::command,
       DockEdge::bottom,
       3,
       {Kind::typeToSelect, 0}},
  };
  for (const auto& c : cases) {
    // The count is always 7, so valid indexes run from 0 to 6: tab on 6 gives 0, and return on 7
    // gives none.
    EXPECT_EQ(keyboardAction(c.key, c.modifiers, c.edge, c.index, 7), c.expected) << c.what;
  }
}

TEST(KeyboardNavigation, KeysOnABarWithoutTilesChangeNothing) {
  for (std::uint16_t key : {BarKey::leftArrow, BarKey::rightArrow, BarKey::upArrow, BarKey::downArrow,
                            BarKey::tab, BarKey::home, BarKey::end, BarKey::returnKey, BarKey::space}) {
    EXPECT_EQ(keyboardAction(key, 0, DockEdge::bottom, std::nullopt, 0), KeyboardAction{}) << key;
  }
  // Escape needs no tile, so it still leaves keyboard mode on an empty bar.
  EXPECT_EQ(keyboardAction(BarKey::escape, 0, DockEdge::bottom, std::nullopt, 0).kind,
            Kind::exitKeyboardMode);
}

class TypeToSelect : public ::testing::Test {
 protected:
  TypeSelectResult type(std::string_view characters, double now, platform::ModifierFlags modifiers = 0) {
    TypeSelectResult result = typeToSelect(state, characters, modifiers, now, titles);
    // The state is kept even when a key is refused, so later calls in a test see exactly what the
    // function returned.
    state = result.state;
    return result;
  }

  // Expected matches are positions in this list, and its order matters: "s" fits both Safari and
  // Sketch, and the earlier one, 1, wins.
  const std::vector<std::string> titles{"Finder", "Safari", "Sketch", "App Store", "Émail", "5 Dice", "Mail"};
  TypeSelectState state;
};

// The pause is measured from the previous key, not the first: 11.5 is 1.5 seconds after "s" but
// only 1 after "k".
TEST_F(TypeToSelect, PrefixGrowsWithinASecondAndStartsAfreshAfterAPause) {
  EXPECT_EQ(type("s", 10).match, 1u);
  EXPECT_EQ(type("k", 10.5).match, 2u);
  EXPECT_EQ(state.prefix, "sk");
  // Exactly a second later the prefix still grows; nothing begins with "ska".
  const auto none = type("a", 11.5);
  EXPECT_TRUE(none.consumed);
  EXPECT_FALSE(none.match);
  EXPECT_EQ(state.prefix, "ska");
  // After more than a second, "a" alone.
  EXPECT_EQ(type("a", 12.6).match, 3u);
  EXPECT_EQ(state, (TypeSelectState{"a", 12.6}));
}

// The calls lie more than a second apart, so each one starts a new prefix.
TEST_F(TypeToSelect, CaseAccentsAndDigitsAreSearched) {
  EXPECT_EQ(type("S", 1).match, 1u);
  EXPECT_EQ(type("é", 5).match, 4u);
  EXPECT_EQ(type("5", 10).match, 5u);
  EXPECT_EQ(type("ma", 20).match, 6u);
  // A combining mark is a mark: searched (and matching nothing here).
  EXPECT_TRUE(type("\u0301", 30).consumed);
}

TEST_F(TypeToSelect, PunctuationCommandAndEmptyKeysGoToTheNextResponder) {
  type("s", 1);
  const TypeSelectState before = state;
  // At 1.2 the prefix "s" from time 1 is still live, so an accepted key would extend it. "s-"
  // shows that one unsuitable character refuses the whole string.
  for (const auto& [characters, modifiers] : std::vector<std::pair<std::string, platform::ModifierFlags>>{
           {"-", 0}, {"a", ModifierFlag::command}, {"", 0}, {" ", 0}, {"s-", 0}, {"\xff", 0}}) {
    const auto result = type(characters, 1.2, modifiers);
    EXPECT_FALSE(result.consumed) << characters;
    EXPECT_FALSE(result.match) << characters;
    EXPECT_EQ(state, before) << characters;
  }
}

TEST_F(TypeToSelect, TheFirstStateIsTheDistantPast) {
  // A fresh state has no time: even at time 0 the prefix starts from what was typed.
  state.prefix = "zz";
  // Were the missing time read as 0, the gap would be 0 and the prefix would become "zzf", which
  // matches nothing.
  EXPECT_EQ(type("f", 0).match, 0u);
  EXPECT_EQ(state.prefix, "f");
}

}  // namespace
}  // namespace velmora
