#pragma once

#include <string>
#include <vector>

#include "model/DockEdge.h"
#include "model/DockEntry.h"

namespace velmora {

// The Dock's configuration as read from its preference domain. It has no equality: callers detect a
// change by comparing `signature`.
struct DockPreferences {
  std::vector<DockEntry> entries;        // Finder, apps, "section-others", others, Trash
  std::vector<DockEntry> recentEntries;  // the Dock's recent apps, apart from `entries`
  double iconSize = 64;                  // points, 16...128
  double largeSize = 128;                // points, 16...256, never below iconSize
  bool magnification = false;
  bool autoHide = false;
  DockEdge orientation = DockEdge::bottom;
  bool showIndicators = true;
  bool showRecents = true;
  std::string signature;  // the parsed state as JSON, extended by the live check
};

}  // namespace velmora
