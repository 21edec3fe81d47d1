/*
 * Converts entry kinds to text and back by scanning one table, so the two directions cannot
 * disagree. A kind without a row would give empty text and its name would not be recognised.
 */
#include "model/DockEntry.h"

#include <array>
#include <utility>

namespace velmora {

namespace {

// The length must match the rows: with too small a number the table does not compile.
constexpr std::array<std::pair<DockEntryKind, std::string_view>, 9> kRawValues{{
    {DockEntryKind::app, "app"},
    {DockEntryKind::folder, "folder"},
    {DockEntryKind::file, "file"},
    {DockEntryKind::url, "url"},
    {DockEntryKind::spacer, "spacer"},
    {DockEntryKind::separator, "separator"},
    {DockEntryKind::trash, "trash"},
    {DockEntryKind::window, "window"},
    {DockEntryKind::handoff, "handoff"},
}};

}  // namespace

std::optional<DockEntryKind> dockEntryKindFromRawValue(std::string_view raw) {
  for (const auto& [kind, name] : kRawValues) {
    if (name == raw) return kind;
  }
  return std::nullopt;
}

std::string_view rawValue(DockEntryKind kind) {
  for (const auto& [candidate, name] : kRawValues) {
    if (candidate == kind) return name;
  }
  return {};
}

}  // namespace velmora
