/*
 * Gathers the command-line modes that work without the application delegate into one set of
 * handlers. Each handler captures the services and streams by reference and runs only when called,
 * so these must outlive the returned set. The Dock dump is written here: the preferences are read,
 * a damaged preference file is reported on the error stream, and the entries are printed as JSON
 * in any case.
 */
#include "app/ToolModes.h"

#include <iostream>
#include <ostream>

#include "app/BadgeFixtureMode.h"
#include "app/BadgeObserverMode.h"
#include "app/NativeActivationMode.h"
#include "base/LocalFile.h"
#include "kit/WorkspaceIcon.h"
#include "live/DockPreferenceReader.h"
#include "platform/SystemDock.h"

namespace velmora {

Json dockDump(const std::vector<DockEntry>& entries) {
  Json dump = Json::array();
  for (const auto& entry : entries) {
    // An app without an identifier still gets all three keys, with "bundleID" as an empty string.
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

std::optional<std::string> unreadableDockPreferenceFile(platform::Files& files,
                                                        const std::optional<std::string>& origin) {
  const std::string path =
      files.homeDirectoryForCurrentUser()
          .appendingPathComponent("Library/Preferences/" + std::string(platform::kDockPreferenceDomain) +
                                  ".plist")
          .path();
  const platform::FileExistence existence = files.fileExists(path);
  if (!existence.exists) return std::nullopt;
  // The checks go from the file's kind to its contents, and the first that fails gives the reason.
  // An empty reason means that the file reads as a dictionary. A file of zero bytes, for example,
  // ends at "it is empty" and never reaches the property list parser.
  const std::string reason = [&]() -> std::string {
    if (existence.isDirectory) return "it is a folder";
    const auto bytes = files.contentsAtPath(path);
    if (!bytes) return "it " + files.unreadableReason(path).value_or("cannot be read");
    if (bytes->empty()) return "it is empty";
    std::string whyNot;
    const auto value = PlistValue::fromBytes(*bytes, whyNot);
    if (!value) return whyNot;
    if (!value->isDictionary()) return "it holds no dictionary of settings";
    return {};
  }();
  if (reason.empty()) return std::nullopt;
  // With an origin the path is followed by it in brackets; without one nothing stands between path
  // and reason.
  return "the Dock preference file \"" + path + "\"" + (origin ? " (" + *origin + ")" : "") +
         " cannot be read (" + reason + "); the dump shows the Dock of an account without one";
}

ModeHandlers modeHandlers(platform::Services& services, std::ostream& out, std::ostream& errors,
                          std::optional<std::string> dockPreferencesOrigin) {
  ModeHandlers modes;
  modes.verifyNativeActivation = [&services, &errors](const std::string& fixtureBundlePath,
                                                      const std::string& outputPath) {
    return runNativeActivationCheck(services, fixtureBundlePath, outputPath, errors);
  };
  modes.observeBadges = [&services, &errors](const std::string& outputPath) {
    return runBadgeObserver(services, outputPath, errors);
  };
  modes.renderBadgeFixtures = [&services, &errors](const std::string& imagePath) {
    // Built anew for each run; it stays alive for the whole call that uses it.
    DockBadgePainter::FixtureHost host;
    host.iconForFile = [&services](std::string_view path) {
      return kit::workspaceIcon(services.workspace, path);
    };
    // The system's reason and the folder it concerns, rather than a write error's description.
    host.writeData = [](const Url& url, const std::vector<std::uint8_t>& data) -> std::optional<Error> {
      // A returned reason means that the write failed; nullopt is success.
      if (auto reason = writeLocalFileOrReason(url.path(), data)) return Error{"Velmora.Output", 1, *reason};
      return std::nullopt;
    };
    return renderBadgeFixturesMode(imagePath, host, errors);
  };
  modes.dumpDock = [&services, &out, &errors, origin = std::move(dockPreferencesOrigin)] {
    DockReader::DockReadState reads;
    const DockPreferences preferences = DockReader::readDockPreferences(services, reads);
    // The problem goes to the error stream only, so the JSON on the output stream stays parseable
    // and the status stays that of the dump.
    if (auto problem = unreadableDockPreferenceFile(services.files, origin))
      errors << "velmora: " << *problem << '\n';
    return printDockDump(preferences, out);
  };
  return modes;
}

}  // namespace velmora
