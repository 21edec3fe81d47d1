/*
 * Maps edge names to the enum and back, with bottom as the fallback both ways, so an unknown name
 * comes back as "bottom".
 */
#include "model/DockEdge.h"

namespace velmora {

DockEdge parseDockEdge(std::string_view name) {
  if (name == "left") return DockEdge::left;
  if (name == "right") return DockEdge::right;
  return DockEdge::bottom;
}

std::string_view dockEdgeName(DockEdge edge) {
  switch (edge) {
    case DockEdge::left:
      return "left";
    case DockEdge::right:
      return "right";
    case DockEdge::bottom:
      break;
  }
  return "bottom";
}

}  // namespace velmora
