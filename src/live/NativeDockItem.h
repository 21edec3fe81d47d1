#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/Url.h"

namespace velmora {

// One item of the live Dock, as its Accessibility element reads.
struct NativeDockItem {
  std::string token;  // the element's identity token ("native-window-" and a UUID)
  std::string title;  // AXTitle, else AXDescription, else "Dock item"
  // AXSubrole; "AXSeparatorDockItem" for a bare "AXSeparator" element; otherwise empty.
  std::string subrole;
  std::optional<Url> url;
  Rect frame;  // AXPosition and AXSize: global points, origin at the top left

  friend bool operator==(const NativeDockItem&, const NativeDockItem&) = default;
};

}  // namespace velmora
