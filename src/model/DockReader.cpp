/*
 * Supplies the fixed texts and the key list that go with a Dock preference read, and reports an
 * owner's remembered read state to the diagnostics.
 */
#include "model/DockReader.h"

namespace velmora::DockReader {

std::string_view dockReadStatusText(DockReadStatus status) {
  using enum DockReadStatus;
  switch (status) {
    case notRead:
      return "not-read";
    case current:
      return "current";
    case currentNativeVerified:
      return "current-native-verified";
    case cachedDuringReadFailure:
      return "cached-during-read-failure";
    case unavailable:
      return "unavailable";
  }
  // Reached only by a value that is none of the enumerators; without a default label, compilers
  // can warn about an unhandled status.
  return {};
}

const std::vector<std::string>& dockPreferenceKeys() {
  // Built on the first call and shared by later ones, so callers may keep the reference.
  static const std::vector<std::string> keys{
      "persistent-apps", "persistent-others", "recent-apps",
      "tilesize",        "largesize",         "magnification",
      "autohide",        "orientation",       "show-process-indicators",
      "show-recents",    "static-apps",       "static-others",
      "static-only"};
  return keys;
}

void DockReadState::addDiagnostics(DiagnosticsKeys& keys) const {
  keys.set("dockReadStatus", std::string(dockReadStatusText(lastReadStatus_)));
  Json order = Json::array();
  if (lastNativeAppURLs_) {
    for (const auto& url : *lastNativeAppURLs_) order.push_back(url.path());
  }
  keys.set("nativeAppOrder", std::move(order));
}

}  // namespace velmora::DockReader
