#pragma once

// The permission setup window as the user meets it: one of our windows on the window server, titled
// as the wizard titles it, with its step line and buttons, and how often it was brought forward.

#include <algorithm>
#include <string>
#include <vector>

#include "VelmoraDelegateTestSupport.h"
#include "app/SetupWindowContent.h"
#include "kit/Button.h"
#include "kit/Window.h"

namespace velmora::testing {

// The window server's number of the setup window once the wizard built it (shown or not); 0 before.
inline int setupWindowNumber(DelegateWorld& world) {
  for (int number : world.windowServer().ownWindowNumbers()) {
    const auto window = world.windowServer().ownWindow(number);
    if (window && window->description.title == SetupWindowText::kTitle) return number;
  }
  return 0;
}

// The setup window while the window server shows it; null when it is not on screen.
inline kit::Window* shownSetupWindow(DelegateWorld& world) {
  const int number = setupWindowNumber(world);
  const auto shown = world.windowServer().ownWindow(number);
  if (!shown || !shown->onScreen) return nullptr;
  for (kit::Window* window : world.application.windows()) {
    if (window->windowNumber() == number) return window;
  }
  return nullptr;
}

// How often the program asked the window server to put the setup window in front.
inline int setupWindowFrontings(DelegateWorld& world) {
  const int number = setupWindowNumber(world);
  const auto orderings = world.windowServer().orderings();
  return static_cast<int>(std::count_if(orderings.begin(), orderings.end(), [&](const auto& ordering) {
    return number != 0 && ordering.windowNumber == number &&
           ordering.mode == platform::WindowOrderingMode::above;
  }));
}

// The setup window's step line and its button titled `title`, as the window shows them.
struct SetupControls {
  std::string progress;
  kit::Button* button = nullptr;
};
inline void collectSetupControls(kit::View& view, const std::string& title, std::vector<kit::Label*>& labels,
                                 kit::Button*& button) {
  if (auto* label = dynamic_cast<kit::Label*>(&view)) labels.push_back(label);
  if (auto* found = dynamic_cast<kit::Button*>(&view); found && found->title() == title) button = found;
  for (const auto& subview : view.subviews()) collectSetupControls(*subview, title, labels, button);
}
inline SetupControls setupControls(kit::Window& window, const std::string& title) {
  std::vector<kit::Label*> labels;
  SetupControls controls;
  collectSetupControls(*window.contentView(), title, labels, controls.button);
  if (labels.size() > 2) controls.progress = labels[2]->text();
  return controls;
}

}  // namespace velmora::testing
