/*
 * Holds the decisions made while a pin is dragged: which entries may be picked up, which operation
 * is offered, and whether the pointer marks a gap or a tile. The remaining helpers translate
 * between a pin identifier, a tile's GUID and its URL, and the planner uses them to find a dragged
 * pin again in the preferences.
 */
#include "model/DockPinDragSession.h"

#include "model/DockPreferencesParser.h"

namespace velmora::DockPinDragSession {

using platform::DragOperation;

const std::string& pinPasteboardType() {
  static const std::string type = "local.tovan.Velmora.pin";
  return type;
}

bool isMovablePin(const DockEntry& entry) {
  if (entry.id == "finder") return false;
  switch (entry.kind) {
    case DockEntryKind::trash:
    case DockEntryKind::window:
    case DockEntryKind::handoff:
      return false;
    default:
      break;
  }
  // The parser gives administrator tiles the prefixes "managed-app" and "managed-other", so an id
  // like "managed-app-7" is stopped here whatever its kind.
  return !entry.id.starts_with("section-") && !entry.id.starts_with("managed-");
}

DragOperation pinDragOperation(DragOperation mask, bool fromTile) {
  // With both move and copy allowed, a bar tile gets move and another source gets copy; a source
  // outside the bar that allows just move gets none.
  if (fromTile && contains(mask, DragOperation::move)) return DragOperation::move;
  if (contains(mask, DragOperation::copy)) return DragOperation::copy;
  if (contains(mask, DragOperation::generic)) return DragOperation::generic;
  return DragOperation::none;
}

bool hoverInsertsPin(DockEntryKind kind, bool pointerInCore, bool fromBarTile) {
  // The margins of every tile are insertion zones.
  if (!pointerInCore) return true;
  if (kind == DockEntryKind::trash) return false;
  // A pin moved along the bar passes over a folder; things dragged in from outside drop into it.
  if (kind == DockEntryKind::folder) return fromBarTile;
  return true;
}

std::optional<std::string> tileGUID(const PlistValue::Dictionary& tile) {
  auto found = tile.find("GUID");
  if (found == tile.end()) return std::nullopt;
  if (const std::string* text = found->second.string()) return *text;
  return found->second.numberString();
}

std::optional<std::string> pinGUID(std::string_view pinID, DockPinSection section) {
  std::string_view prefix = pinIdentifierPrefix(section);
  if (!pinID.starts_with(prefix)) return std::nullopt;
  // The rest is not checked: "app-" alone yields an empty string, so callers must still look the
  // result up among the tiles.
  return std::string(pinID.substr(prefix.size()));
}

std::optional<Url> pinTileURL(const PlistValue::Dictionary& tile, platform::Files& files) {
  auto found = tile.find("tile-data");
  if (found == tile.end()) return std::nullopt;
  const PlistValue::Dictionary* data = found->second.dictionary();
  if (!data) return std::nullopt;
  return tileURL(*data, files);
}

}  // namespace velmora::DockPinDragSession
