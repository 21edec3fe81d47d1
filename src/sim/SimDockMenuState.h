#pragma once

// The simulated Dock's inner pieces shared by SimDock.cpp and SimDockMenus.cpp only: the bridge
// handlers reach it through, and the menu bookkeeping.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimDock.h"

namespace velmora::sim {

// Blocks on the Dispatch queues and action handlers in the tree may outlive the Dock; they reach it
// through this, which the destructor clears.
// Recursive: a press may make the Dock signal itself.
struct SimDockBridge {
  std::recursive_mutex mutex;
  SimDock* dock = nullptr;
};

struct SimDock::MenuState {
  std::map<std::string, SimDockMenu, std::less<>> menus;  // by item path
  SimDockRemoval removal;
  std::string removeTitle = "Remove from Dock";
  std::string optionsTitle = "Options";
  std::vector<SimDockMenuCommand> commands;

  // One entry element of the open menu.
  struct Entry {
    SimDockMenuEntry definition;                 // as the scene gives it
    SimAccessibilityTree::ObjectId submenu = 0;  // its "AXMenu" child, 0 for a leaf
    std::optional<double> fillAt;                // when a requested fill shows
    bool filled = false;
  };

  // The open menu; `item` 0 when none is.
  SimAccessibilityTree::ObjectId item = 0;
  SimDockMenu openMenu;  // as the scene gives it, or the default for its kind
  double appearsAt = 0;
  std::optional<double> appearedAt;
  bool replaced = false;
  std::vector<SimAccessibilityTree::ObjectId> roots;  // the menu first, then a second one if any
  std::map<SimAccessibilityTree::ObjectId, Entry> entries;

  void forgetOpenMenu() {
    item = 0;
    appearedAt.reset();
    replaced = false;
    roots.clear();
    entries.clear();
  }
};

}  // namespace velmora::sim
