#include "app/ToolModes.h"

#include <iostream>
#include <ostream>

#include "app/BadgeFixtureMode.h"
#include "app/BadgeObserverMode.h"
#include "app/NativeActivationMode.h"
#include "kit/WorkspaceIcon.h"
#include "live/DockPreferenceReader.h"

namespace velmora {

Json dockDump(const std::vector<DockEntry>& entries) {
  Json dump = Json::array();
  for (const auto& entry : entries) {
    dump.push_back({{"bundleID", entry.bundleID.value_or("")},
                    {"kind", std::string(rawValue(entry.kind))},
                    {"title", entry.title}});
  }
  return dump;
}

int printDockDump(const DockPreferences& preferences, std::ostream& out) {
  std::string text = toJsonText(dockDump(preferences.entries), true);
  if (!text.empty()) out << text << '\n';
  return 0;
}

ModeHandlers modeHandlers(platform::Services& services, std::ostream& out) {
  ModeHandlers modes;
  modes.verifyNativeActivation = [&services](const std::string& fixtureBundlePath,
                                             const std::string& outputPath) {
    return runNativeActivationCheck(services, fixtureBundlePath, outputPath);
  };
  modes.observeBadges = [&services](const std::string& outputPath) {
    return runBadgeObserver(services, outputPath);
  };
  modes.renderBadgeFixtures = [&services](const std::string& imagePath) {
    DockBadgePainter::FixtureHost host;
    host.iconForFile = [&services](std::string_view path) {
      return kit::workspaceIcon(services.workspace, path);
    };
    return renderBadgeFixturesMode(imagePath, host, std::cerr);
  };
  modes.dumpDock = [&services, &out] {
    return printDockDump(DockReader::readDockPreferences(services), out);
  };
  return modes;
}

}  // namespace velmora
