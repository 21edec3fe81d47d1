#pragma once

// The closure-backed menu item of every menu the application builds: its own target, whose action
// `run` calls `actionBlock`. Menus are built in code only.

#include <functional>
#include <string>

#include "kit/Menu.h"

namespace velmora {

class CommandItem : public kit::MenuItem {
 public:
  CommandItem(std::string title, std::string keyEquivalent, std::function<void()> actionBlock)
      : kit::MenuItem(std::move(title), std::move(keyEquivalent)), actionBlock(std::move(actionBlock)) {
    setAction([this] { run(); });
  }

  void run() {
    if (actionBlock) actionBlock();
  }

  std::function<void()> actionBlock;
};

}  // namespace velmora
