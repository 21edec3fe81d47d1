#pragma once

// The delegate on a simulated Mac with a virtual clock, run the way a normal run runs it: the
// application object launches it and services its run loop, here by running the test's own steps.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/NormalRun.h"
#include "app/VelmoraDelegate.h"
#include "kit/Application.h"
#include "kit/Window.h"
#include "platform/Accessibility.h"
#include "platform/Menus.h"
#include "sim/SimDockTestSupport.h"
#include "sim/SimTestSupport.h"
#include "ui/KeyboardNavigation.h"
#include "ui/VelmoraSurface.h"

namespace velmora::testing {

inline constexpr const char* kBuiltInUUID = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
inline constexpr const char* kExternalUUID = "9C1F0B6E-5A2D-4E37-8D4B-2F6A1C3E7B90";
inline constexpr int kRightMouseButton = 1;

inline sim::SceneDisplay sceneDisplay(std::string name, Rect frame, Rect visibleFrame, std::string uuid) {
  sim::SceneDisplay display;
  display.name = std::move(name);
  display.frame = frame;
  display.visibleFrame = visibleFrame;
  display.uuid = std::move(uuid);
  return display;
}

// D1 (1440 x 900, the Dock at its bottom) and D2 (1920 x 1080) to its right; pins Alpha (GUID 101),
// Beta (102) and the folder Docs (201); Finder, Alpha and Gamma (not pinned) run; trusted.
inline sim::Scene twoDisplayScene() {
  using namespace sim::testing;
  PlistValue::Array apps{appTile(101, "/Applications/Alpha.app", "Alpha", "local.qa.Alpha"),
                         appTile(102, "/Applications/Beta.app", "Beta", "local.qa.Beta")};
  PlistValue::Array others{folderTile(201, "/Users/tester/Documents", "Docs")};
  sim::SceneApp finder = sceneApp("com.apple.finder", "Finder", true);
  finder.path = "/System/Library/CoreServices/Finder.app";
  sim::Scene scene =
      dockScene({{"persistent-apps", PlistValue(std::move(apps))},
                 {"persistent-others", PlistValue(std::move(others))},
                 {"show-recents", PlistValue(false)}},
                {finder, sceneApp("local.qa.Alpha", "Alpha", true), sceneApp("local.qa.Beta", "Beta", false),
                 sceneApp("local.qa.Gamma", "Gamma", true)});
  scene.osVersion = {14, 4, 0};
  scene.displays = {
      sceneDisplay("Built-in", Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805), kBuiltInUUID),
      sceneDisplay("External", Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1055), kExternalUUID)};
  return scene;
}

// A folder of its own for one test in this process, removed with the object; tests of one binary
// may run side by side in several processes.
struct ScratchFolder {
  explicit ScratchFolder(const std::string& name)
      : path(std::filesystem::temp_directory_path() /
             ("velmora-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string file(const std::string& name) const { return (path / name).string(); }

  std::filesystem::path path;
};

// The delegate's bars as objects: equal lists mean no bar was rebuilt.
// A shown menu's item titles, "---" for a separator.
inline std::vector<std::string> menuTitles(const std::vector<platform::MenuItemSnapshot>& items) {
  std::vector<std::string> result;
  for (const auto& item : items) result.push_back(item.isSeparator ? "---" : item.title);
  return result;
}

inline std::vector<VelmoraSurface*> surfacePointers(const VelmoraDelegate& delegate) {
  std::vector<VelmoraSurface*> pointers;
  for (const auto& surface : delegate.surfaces()) pointers.push_back(surface.get());
  return pointers;
}

struct DelegateWorld {
  explicit DelegateWorld(sim::Scene scene) : sim(std::move(scene)) {}

  // Launches the delegate with `arguments` and runs `steps` as the application's run loop; returns
  // once the steps are done (or at once when launching ended the application). The delegate stays
  // for the test to look at.
  void run(Arguments arguments, const std::function<void()>& steps) {
    delegate = VelmoraDelegate::make(application, delegateServices ? *delegateServices : sim.services(),
                                     std::move(arguments), [this] { ++rebuilds; });
    sim.mac.application().setRunLoopDriver({.run = [&] { steps(); }, .stop = [] {}});
    sim.services().application.setDelegate(delegate);
    sim.services().application.run();
  }

  // The user clicks the status item's button: the status menu opens, rebuilt. False without a button.
  bool openStatusMenu() {
    const auto items = sim.mac.statusBar().items();
    return !items.empty() && sim.mac.statusBar().clickButton(items.front().id);
  }
  // The status menu's items at this level (the top level, or the submenu at `path`) while it is open.
  std::vector<platform::MenuItemSnapshot> statusMenuItems(const platform::MenuItemPath& path = {}) {
    return sim.mac.menus().items(path).value_or(std::vector<platform::MenuItemSnapshot>{});
  }
  // Opens the status menu and chooses the item with these titles, level by level; then runs what the
  // command queued on the main queue. False when the item could not be chosen (the menu stays open).
  bool chooseStatusMenuItem(const std::vector<std::string>& titles) {
    if (!openStatusMenu() || !sim.mac.menus().chooseTitled(titles)) return false;
    sim.dispatch.runUntilIdle();
    return true;
  }
  // A setting as the app's own preference file on the disk holds it.
  std::optional<PlistValue> storedSetting(const std::string& key) {
    const std::string path = sim.mac.preferenceStore().preferenceFilePath(sim.mac.userDefaults().domain());
    auto bytes = sim.mac.diskRoot().readFile(path);
    auto file = bytes ? PlistValue::fromBytes(*bytes) : std::nullopt;
    const PlistValue* value = file ? file->find(key) : nullptr;
    return value ? std::optional(*value) : std::nullopt;
  }

  // Whether the bars hold still now: a forced refresh, which rebuilds every bar, leaves them as they
  // are. Bars that do not hold are rebuilt by it, as any workspace event would; a test asks where new
  // bars change nothing it looks at later. Only a started runtime answers.
  bool barsHeld() {
    const int before = rebuilds;
    delegate->refreshSurfaces(true);
    return rebuilds == before;
  }
  // The open folder stack's window as the window server shows it: ours, on screen, at the level of a
  // pop-up menu, which no other window of ours takes.
  std::optional<sim::SimOwnWindow> stackWindow() {
    for (int number : windowServer().ownWindowNumbers()) {
      auto window = windowServer().ownWindow(number);
      if (window && window->onScreen && window->description.level == kit::WindowLevel::popUpMenu)
        return window;
    }
    return std::nullopt;
  }
  // The user presses Escape, which goes to our key window.
  void pressEscape() { windowServer().keyDown(BarKey::escape, "\x1b"); }
  // How often the Dock was asked through Accessibility to open a tile's menu: every read of a Dock
  // menu, and every press in one, begins so.
  std::size_t dockMenusOpened() {
    const auto calls = sim.mac.accessibility().calls();
    return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [](const sim::SimAXCall& call) {
      return call.kind == sim::SimAXCall::Kind::performAction && call.name == platform::ax::kShowMenu;
    }));
  }

  sim::SimWindowServer& windowServer() { return sim.mac.windowServer(); }
  sim::SimWorkspace& workspace() { return sim.mac.workspace(); }
  platform::UserDefaults& settings() { return sim.services().userDefaults; }

  sim::testing::SimTestMac sim;
  kit::Application application{sim.services()};  // after `sim`, before the delegate and its bars
  std::shared_ptr<VelmoraDelegate> delegate;
  int rebuilds = 0;
  // The ports the delegate is given, when not the simulated Mac's own (a benchmark times them).
  platform::Services* delegateServices = nullptr;
};

// The process identifier of the running app with this bundle identifier on the simulated Mac; 0
// when none runs.
inline int32_t pidOf(DelegateWorld& world, const std::string& bundleIdentifier) {
  for (const auto& app : world.sim.mac.processTable().runningApplications()) {
    if (app.bundleIdentifier == bundleIdentifier) return app.processIdentifier;
  }
  return 0;
}

}  // namespace velmora::testing
