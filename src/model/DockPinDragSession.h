#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/PlistValue.h"
#include "base/Url.h"
#include "model/DockEntry.h"
#include "model/DockPinSection.h"
#include "platform/DragOperation.h"

namespace velmora::platform {
class Files;
}

// The rules every part of pin dragging shares. Main thread only.
namespace velmora::DockPinDragSession {

// "local.tovan.Velmora.pin": an item of this type carries the dragged entry's id as a string.
const std::string& pinPasteboardType();

// Whether the entry may be picked up as a pin: not Finder, the Trash, a minimized window, a Handoff
// item, a section separator or an administrator-managed tile.
bool isMovablePin(const DockEntry& entry);

// The operation a pin drag offers: move for a drag from a bar tile that allows it, otherwise copy,
// otherwise the generic operation, when the source allows them.
platform::DragOperation pinDragOperation(platform::DragOperation mask, bool fromTile);

// True when the pointer marks a pin insertion point; false when the drop belongs to the tile under
// it. `pointerInCore`: the pointer is inside the tile's frame inset by 8 points.
bool hoverInsertsPin(DockEntryKind kind, bool pointerInCore, bool fromBarTile);

// The tile's "GUID" as text: a number's decimal text, a string unchanged; nullopt otherwise.
std::optional<std::string> tileGUID(const PlistValue::Dictionary& tile);

// The GUID part of a pin identifier of `section` ("other-3" -> "3"); nullopt for another prefix.
std::optional<std::string> pinGUID(std::string_view pinID, DockPinSection section);

// The URL the tile's "tile-data" names; nullopt without usable tile data.
std::optional<Url> pinTileURL(const PlistValue::Dictionary& tile, platform::Files& files);

}  // namespace velmora::DockPinDragSession
