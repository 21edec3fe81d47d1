#pragma once

// The diagnostics file: one JSON object of status words, the displayed entries, the bars and the
// settings that shape them, written with pretty printing and sorted keys when the command line asks
// for it ("--diagnostics-file <path>") and by the smoke test.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/EntryPoint.h"
#include "base/Geometry.h"
#include "base/Json.h"
#include "base/PlistValue.h"
#include "base/Url.h"
#include "model/DockEntry.h"
#include "platform/Workspace.h"

namespace velmora {

// NSStringFromRect: "{{x, y}, {w, h}}", each number as Foundation prints a CGFloat.
std::string frameText(const Rect& rect);

struct DiagnosticsScreen {
  std::string name;
  Rect frame;
  std::string id;  // the display identifier
};

struct DiagnosticsSurface {
  Rect frame;  // the bar panel's frame
  bool visible = false;
  std::string screenID;
  std::string edge;
  bool yieldingToAppleDock = false;
};

struct DiagnosticsWindow {
  std::string id;  // the identity token
  std::string title;
};

// Everything one write reports, read by the caller at the moment of writing. The sources that come
// from parts of the application not built yet are optional: a key whose value is absent is left out.
struct DiagnosticsSnapshot {
  // The main bundle's CFBundleShortVersionString, whatever its type.
  std::optional<PlistValue> bundleShortVersion;
  std::vector<DiagnosticsScreen> screens;  // every display, in the platform's order
  std::string dockReadStatus;              // DockReader's lastReadStatus
  std::optional<std::string> badgeReadStatus;
  std::optional<std::string> nativeWindowStatus;
  std::optional<std::vector<DiagnosticsWindow>> nativeWindows;
  std::optional<std::string> permissionSetupStatus;
  std::optional<bool> permissionSetupPreviouslyCompleted;
  std::string lastActivationRoute = "none";
  std::optional<std::string> lastActivationTarget;  // none: the empty string
  std::string lastFileDropStatus = "none";
  std::string lastPinEditStatus = "none";
  std::string nativeArtworkStatus = "not-read";
  std::optional<int> nativeArtworkAppliedSurfaces;
  std::optional<std::string> windowMemoryStatus;
  std::optional<bool> windowMemoryEnabled;
  std::optional<int> windowMemorySavedApps;
  std::optional<int> windowMemoryRestoredWindows;
  std::string nativeMenuStatus = "not-opened";
  // The menu item objects of the last native menu's top-level items and its metadata rows (an empty
  // list each when there is none).
  std::optional<Json> nativeMenuItems;
  std::optional<std::vector<std::map<std::string, std::string>>> nativeMenuMetadata;
  // Displayed entry id to its badge text, for the entries whose badge is a text (collectBadgeLabels).
  std::optional<std::map<std::string, std::string>> badgeLabels;
  std::vector<DockEntry> pinnedEntries;                   // the Dock preferences' entries
  std::optional<std::vector<Url>> nativeAppURLs;          // DockReader's lastNativeAppURLs
  std::vector<DockEntry> displayedEntries;                // the last displayed entries
  std::vector<platform::RunningApplication> regularApps;  // regularRunningApplications, now
  std::optional<std::vector<DiagnosticsSurface>> surfaces;
  bool manuallyHidden = false;
  bool windowSpacingRequested = false;  // the reserveSpace setting
  bool accessibilityTrusted = false;
  bool autoHide = false;                       // the autoHideVelmora setting
  double iconSize = 64;                        // the Dock preferences' iconSize
  std::optional<std::string> selectedDisplay;  // the targetDisplay setting; none: "auto"
};

// The file's object. With every source present it has exactly 35 keys.
Json diagnosticsJson(const DiagnosticsSnapshot& snapshot);

// badgeLabels: each displayed entry whose badge text `badgeText` gives, by its id (the first of two
// entries with one id wins).
std::map<std::string, std::string> collectBadgeLabels(
    const std::vector<DockEntry>& displayedEntries,
    const std::function<std::optional<std::string>(const DockEntry&)>& badgeText);

// The path after the first "--diagnostics-file" among the arguments (the program's path counts);
// nullopt when there is none or nothing follows it.
std::optional<std::string> diagnosticsFilePath(const Arguments& arguments);

// Writes the object as pretty JSON with sorted keys to `path` on this machine's file system (relative
// to the working folder), replacing the file's contents. False when it could not be written.
bool writeDiagnosticsFile(const std::string& path, const Json& diagnostics);

}  // namespace velmora
