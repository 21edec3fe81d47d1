#pragma once

// The diagnostics file: one JSON object of status words, the displayed entries, the bars and the
// settings that shape them, written with pretty printing and sorted keys when the command line asks
// for it ("--diagnostics-file <path>") and by the smoke test.
//
// The object is built from sources, each of which fills its own keys at the moment of writing: a
// service brings an addDiagnostics of its own and the delegate adds it to its builder. The keys of
// the shell itself (the system, the entries, the bars, the settings, the badges it holds) are filled
// by the functions below from the values the delegate reads.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/EntryPoint.h"
#include "base/DiagnosticsKeys.h"
#include "base/Geometry.h"
#include "base/Json.h"
#include "base/PlistValue.h"
#include "live/DockBadgeSnapshot.h"
#include "model/DockEntry.h"
#include "platform/Workspace.h"

namespace velmora {

// One source of keys.
using DiagnosticsSource = std::function<void(DiagnosticsKeys&)>;

// The file's object from its sources, asked in the order they were added. Where a read makes a
// service on first use (the setup wizard, then window memory), its source goes where the file's
// table has its first key, so that the services are made in that order.
class DiagnosticsBuilder {
 public:
  void addSource(DiagnosticsSource source) { sources_.push_back(std::move(source)); }
  // Throws std::logic_error when two sources write one key.
  Json build() const;

 private:
  std::vector<DiagnosticsSource> sources_;
};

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

// "version" (the main bundle's CFBundleShortVersionString when it is a string), "screens" (every
// display, in the platform's order), "accessibilityTrusted" and "runningTitles" (of the regular
// running applications).
void addSystemDiagnostics(DiagnosticsKeys& keys, const std::optional<PlistValue>& bundleShortVersion,
                          const std::vector<DiagnosticsScreen>& screens, bool accessibilityTrusted,
                          const std::vector<platform::RunningApplication>& regularApps);

// "pinnedTitles" and "iconSize" of the Dock preferences, "displayedTitles" and "displayedEntries" of
// the last displayed entries.
void addEntryDiagnostics(DiagnosticsKeys& keys, const std::vector<DockEntry>& pinnedEntries, double iconSize,
                         const std::vector<DockEntry>& displayedEntries);

// "surfaceCount" and "surfaces": the bars, in order.
void addSurfaceDiagnostics(DiagnosticsKeys& keys, const std::vector<DiagnosticsSurface>& surfaces);

// The settings that shape the bars: "manuallyHidden", "autoHide" (autoHideVelmora) and
// "selectedDisplay" (targetDisplay; unset: "auto").
void addSettingDiagnostics(DiagnosticsKeys& keys, bool manuallyHidden, bool autoHide,
                           const std::optional<std::string>& selectedDisplay);

// "badgeReadStatus" (the current badge snapshot's word) and "badgeLabels" (displayed entry id to its
// badge text, collectBadgeLabels).
void addBadgeDiagnostics(DiagnosticsKeys& keys, DockBadgeStatus badgeReadStatus,
                         const std::map<std::string, std::string>& badgeLabels);

// badgeLabels: each displayed entry whose badge text `badgeText` gives, by its id (the first of two
// entries with one id wins).
std::map<std::string, std::string> collectBadgeLabels(
    const std::vector<DockEntry>& displayedEntries,
    const std::function<std::optional<std::string>(const DockEntry&)>& badgeText);

// The path after the first "--diagnostics-file" among the arguments (the program's path counts);
// nullopt when there is none or nothing follows it.
std::optional<std::string> diagnosticsFilePath(const Arguments& arguments);

// Writes the object as pretty JSON with sorted keys to `path` on this machine's file system (relative
// to the working folder), replacing the file's contents. nullopt when written; otherwise why not, as
// writeFailureReason words it (base/LocalFile.h).
std::optional<std::string> writeDiagnosticsFile(const std::string& path, const Json& diagnostics);

}  // namespace velmora
