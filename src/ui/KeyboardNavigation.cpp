/*
 * Decides what a key does to the bar: keyboardAction maps a key code to an action, and
 * typeToSelect turns typed text into a tile match. Neither keeps state, so the caller carries out
 * the returned action and must pass the returned TypeSelectState into the next typeToSelect call,
 * or the prefix cannot grow past one key. A code the switch doesn't list comes back as the
 * typeToSelect kind, the cue to make that second call. Focus moves go through wrappedTileIndex, so
 * a focus action's index is below the tile count.
 */
#include "ui/KeyboardNavigation.h"

#include <glib.h>

#include <memory>

#include "ui/BarLayout.h"

namespace velmora {

namespace {

using platform::ModifierFlag;

bool isLetterMarkOrNumber(gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_OTHER_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

// One failing character rejects the whole string, so "a b" is refused because of its space. The
// UTF-8 check comes first because g_utf8_get_char and g_utf8_next_char need valid input.
bool searchable(std::string_view characters) {
  if (characters.empty()) return false;
  const auto length = static_cast<gssize>(characters.size());
  if (!g_utf8_validate(characters.data(), length, nullptr)) return false;
  const char* end = characters.data() + characters.size();
  for (const char* p = characters.data(); p < end; p = g_utf8_next_char(p)) {
    if (!isLetterMarkOrNumber(g_utf8_get_char(p))) return false;
  }
  return true;
}

// Lower case, or nothing for text that is not UTF-8 (such a title never matches).
std::optional<std::string> lowercased(std::string_view text) {
  const auto length = static_cast<gssize>(text.size());
  if (!g_utf8_validate(text.data(), length, nullptr)) return std::nullopt;
  // g_utf8_strdown returns a new allocation that must go back through g_free, hence the deleter.
  std::unique_ptr<gchar, decltype(&g_free)> lower(g_utf8_strdown(text.data(), length), &g_free);
  return std::string(lower.get());
}

KeyboardAction focus(std::ptrdiff_t index, std::size_t tileCount) {
  const auto target = wrappedTileIndex(index, tileCount);
  if (!target) return {};
  return {KeyboardAction::Kind::focus, *target};
}

}  // namespace

std::optional<std::size_t> wrappedTileIndex(std::ptrdiff_t index, std::size_t tileCount) {
  if (tileCount == 0) return std::nullopt;
  // The count is made signed so that a negative index stays negative, and % keeps that sign. With
  // 5 tiles, -1 % 5 is -1 and adding 5 gives 4, the last tile; index 6 gives 1, then 6, and the
  // final % 5 brings it back to 1.
  const auto n = static_cast<std::ptrdiff_t>(tileCount);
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
      // The index is not wrapped here: one past the tiles does nothing, and neither does an empty
      // bar, where 0 >= 0.
      if (c >= n) return {};
      const bool menu = (modifiers & (ModifierFlag::control | ModifierFlag::option)) != 0;
      return {menu ? KeyboardAction::Kind::showMenu : KeyboardAction::Kind::open,
              static_cast<std::size_t>(c)};
    }
    case BarKey::tab:
      // With no focused tile c is 0, so Tab goes to tile 1 and Shift-Tab to the last one.
      return focus((modifiers & ModifierFlag::shift) != 0 ? c - 1 : c + 1, tileCount);
    case BarKey::escape:
      return {KeyboardAction::Kind::exitKeyboardMode, 0};
    case BarKey::home:
      return focus(0, tileCount);
    case BarKey::end:
      return focus(n - 1, tileCount);
    case BarKey::leftArrow:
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
  if ((modifiers & ModifierFlag::command) != 0 || !searchable(characters)) return result;

  result.consumed = true;
  // This compares with the old time, before the next line replaces it. A gap of exactly 1 second
  // still extends the prefix.
  if (!state.at || now - *state.at > 1) result.state.prefix.clear();
  result.state.at = now;
  result.state.prefix.append(characters);

  const auto prefix = lowercased(result.state.prefix);
  // From here on the key stays consumed even without a match, and the longer prefix is kept: after
  // "s" and a quick "x", the search is for "sx".
  if (!prefix) return result;
  for (std::size_t i = 0; i < tileTitles.size(); ++i) {
    const auto title = lowercased(tileTitles[i]);
    if (title && title->starts_with(*prefix)) {
      result.match = i;
      break;
    }
  }
  return result;
}

}  // namespace velmora
