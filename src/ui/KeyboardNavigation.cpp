/*
 * Turns key presses on a bar into plain values and leaves acting on them to the caller.
 * keyboardAction maps a key code to an action, and a key code it has no case for comes back as
 * typeToSelect, the cue to pass the characters to the function of that name. No state is kept
 * here: the focused index and the typed prefix come in as arguments, and the new prefix state goes
 * out in the result.
 */
#include "ui/KeyboardNavigation.h"

#include <memory>

#include "base/Unicode.h"
#include "ui/BarLayout.h"

namespace velmora {

namespace {

using platform::ModifierFlag;

KeyboardAction focus(std::ptrdiff_t index, std::size_t tileCount) {
  const auto target = wrappedTileIndex(index, tileCount);
  if (!target) return {};
  return {KeyboardAction::Kind::focus, *target};
}

}  // namespace

std::optional<std::size_t> wrappedTileIndex(std::ptrdiff_t index, std::size_t tileCount) {
  if (tileCount == 0) return std::nullopt;
  const auto n = static_cast<std::ptrdiff_t>(tileCount);
  // The remainder keeps the sign of the index, so n is added and the remainder taken again: with 5
  // tiles, -1 gives -1, then 4, and 5 gives 0.
  return static_cast<std::size_t>(((index % n) + n) % n);
}

KeyboardAction keyboardAction(std::uint16_t keyCode, platform::ModifierFlags modifiers, DockEdge edge,
                              std::optional<std::size_t> keyboardIndex, std::size_t tileCount) {
  const auto c = static_cast<std::ptrdiff_t>(keyboardIndex.value_or(0));
  const auto n = static_cast<std::ptrdiff_t>(tileCount);
  const bool bottom = isBottomBar(edge);
  switch (keyCode) {
    case BarKey::returnKey:
    case BarKey::space: {
      // An absent index counts as 0, so this also stops Return and Space on a bar without tiles (0
      // >= 0).
      if (c >= n) return {};
      const bool menu = (modifiers & (ModifierFlag::control | ModifierFlag::option)) != 0;
      return {menu ? KeyboardAction::Kind::showMenu : KeyboardAction::Kind::open,
              static_cast<std::size_t>(c)};
    }
    case BarKey::tab:
      return focus((modifiers & ModifierFlag::shift) != 0 ? c - 1 : c + 1, tileCount);
    case BarKey::escape:
      return {KeyboardAction::Kind::exitKeyboardMode, 0};
    case BarKey::home:
      return focus(0, tileCount);
    case BarKey::end:
      return focus(n - 1, tileCount);
    case BarKey::leftArrow:
      // Even an unmoved index goes through the wrap: on a side bar cut to 5 tiles, a leftover
      // index of 6 focuses tile 1.
      return focus(bottom ? c - 1 : c, tileCount);
    case BarKey::rightArrow:
      return focus(bottom ? c + 1 : c, tileCount);
    // Side bars run from top to bottom, so Down is the next tile.
    case BarKey::downArrow:
      return focus(bottom ? c : c + 1, tileCount);
    case BarKey::upArrow:
      return focus(bottom ? c : c - 1, tileCount);
    default:
      return {KeyboardAction::Kind::typeToSelect, 0};
  }
}

TypeSelectResult typeToSelect(const TypeSelectState& state, std::string_view characters,
                              platform::ModifierFlags modifiers, double now,
                              const std::vector<std::string>& tileTitles) {
  TypeSelectResult result;
  result.state = state;
  if ((modifiers & ModifierFlag::command) != 0 || !isLettersMarksOrNumbers(characters)) return result;

  result.consumed = true;
  // The pause is measured from the previous key, not the first: "s" at 10.0 and "a" at 11.0 search
  // for "sa", but "a" at 11.1 searches for "a" alone.
  if (!state.at || now - *state.at > 1) result.state.prefix.clear();
  result.state.at = now;
  result.state.prefix.append(characters);

  const auto prefix = lowercasedUtf8(result.state.prefix);
  // A prefix that cannot be lowercased matches nothing, yet the key stays consumed and the prefix
  // is kept.
  if (!prefix) return result;
  for (std::size_t i = 0; i < tileTitles.size(); ++i) {
    const auto title = lowercasedUtf8(tileTitles[i]);
    if (title && title->starts_with(*prefix)) {
      result.match = i;
      break;
    }
  }
  return result;
}

}  // namespace velmora
