#include "model/DockReader.h"

#include <utility>

namespace velmora::DockReader {

namespace {

DockReadStatus& statusStorage() {
  static DockReadStatus status = DockReadStatus::notRead;
  return status;
}

std::optional<std::vector<Url>>& nativeAppURLStorage() {
  static std::optional<std::vector<Url>> urls;
  return urls;
}

}  // namespace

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
  return {};
}

DockReadStatus lastReadStatus() {
  return statusStorage();
}
void setLastReadStatus(DockReadStatus status) {
  statusStorage() = status;
}

const std::optional<std::vector<Url>>& lastNativeAppURLs() {
  return nativeAppURLStorage();
}
void setLastNativeAppURLs(std::optional<std::vector<Url>> urls) {
  nativeAppURLStorage() = std::move(urls);
}

const std::vector<std::string>& dockPreferenceKeys() {
  static const std::vector<std::string> keys{
      "persistent-apps", "persistent-others", "recent-apps",
      "tilesize",        "largesize",         "magnification",
      "autohide",        "orientation",       "show-process-indicators",
      "show-recents",    "static-apps",       "static-others",
      "static-only"};
  return keys;
}

void addDiagnostics(DiagnosticsKeys& keys) {
  keys.set("dockReadStatus", std::string(dockReadStatusText(lastReadStatus())));
  Json order = Json::array();
  if (const auto& urls = lastNativeAppURLs()) {
    for (const auto& url : *urls) order.push_back(url.path());
  }
  keys.set("nativeAppOrder", std::move(order));
}

}  // namespace velmora::DockReader
