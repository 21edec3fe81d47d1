#include "app/ToolModes.h"

#include <ostream>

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
  modes.dumpDock = [&services, &out] {
    return printDockDump(DockReader::readDockPreferences(services), out);
  };
  return modes;
}

}  // namespace velmora
