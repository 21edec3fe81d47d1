#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/DockEdge.h"
#include "platform/WindowServer.h"

// What a key does to a bar driven from the keyboard, and type-to-select over the tiles' titles.
namespace velmora {

// Virtual key codes the bar recognises.
struct BarKey {
  static constexpr std::uint16_t returnKey = 36;
  static constexpr std::uint16_t tab = 48;
  static constexpr std::uint16_t space = 49;
  static constexpr std::uint16_t escape = 53;
  static constexpr std::uint16_t home = 115;
  static constexpr std::uint16_t end = 119;
  static constexpr std::uint16_t leftArrow = 123;
  static constexpr std::uint16_t rightArrow = 124;
  static constexpr std::uint16_t downArrow = 125;
  static constexpr std::uint16_t upArrow = 126;
};

// The tile index that focusing `index` lands on among `tileCount` tiles, wrapping both ways (-1 is
// the last tile, tileCount the first); nothing without tiles.
std::optional<std::size_t> wrappedTileIndex(std::ptrdiff_t index, std::size_t tileCount);

struct KeyboardAction {
  enum class Kind {
    none,              // the key is consumed and nothing happens
    focus,             // focus the tile at `index` (already wrapped)
    open,              // the tile at `index`: the open action with its entry
    showMenu,          // the tile at `index`: the menu action with its entry, with no event
    exitKeyboardMode,  // the panel leaves keyboard mode and gives up key status
    typeToSelect,      // hand the key to typeToSelect
  };
  Kind kind = Kind::none;
  std::size_t index = 0;

  friend bool operator==(const KeyboardAction&, const KeyboardAction&) = default;
};

// The effect of a key pressed in keyboard mode on a bar on `edge` with `tileCount` tiles, the
// focused one being `keyboardIndex` (absent counts as 0). Arrows across the bar refocus the current
// tile; Return and Space with Control or Option ask for the menu.
KeyboardAction keyboardAction(std::uint16_t keyCode, platform::ModifierFlags modifiers, DockEdge edge,
                              std::optional<std::size_t> keyboardIndex, std::size_t tileCount);

// The typed prefix and the time of its last key (absent: the distant past).
struct TypeSelectState {
  std::string prefix;
  std::optional<double> at;

  friend bool operator==(const TypeSelectState&, const TypeSelectState&) = default;
};

struct TypeSelectResult {
  bool consumed = false;  // false: the key goes on to the next responder, and the state is unchanged
  TypeSelectState state;
  std::optional<std::size_t> match;  // the first tile whose title begins with the prefix
};

// Type-to-select for `characters` (the event's characters ignoring modifiers) typed at `now`
// (seconds on the main clock). Only letters, marks and numbers are searched, and not with Command;
// the prefix starts afresh when more than 1 second passed since the last key. Titles are compared in
// lower case.
TypeSelectResult typeToSelect(const TypeSelectState& state, std::string_view characters,
                              platform::ModifierFlags modifiers, double now,
                              const std::vector<std::string>& tileTitles);

}  // namespace velmora
