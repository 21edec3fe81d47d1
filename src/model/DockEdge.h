#pragma once

#include <string_view>

namespace velmora {

// The edge of a display that the Dock (its "orientation" preference) or a bar sits on. Parsed once
// where a preference or a setting is read; the name is written only into signatures and diagnostics.
enum class DockEdge { bottom, left, right };

// "left" and "right" exactly (case-sensitive); every other text, "bottom" included, is the bottom.
DockEdge parseDockEdge(std::string_view name);
// "bottom", "left" or "right".
std::string_view dockEdgeName(DockEdge edge);

}  // namespace velmora
