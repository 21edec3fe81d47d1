/*
 * Keeps two process-wide values, a status word and an optional URL list, in function-local
 * statics. The public getters and setters share one accessor per value, and addDiagnostics copies
 * both into the diagnostics keys through the getters.
 */
#include "model/DockReader.h"

#include <utility>

namespace velmora::DockReader {

namespace {

std::string& statusStorage() {
  static std::string status = "not-read";
  return status;
}

std::optional<std::vector<Url>>& nativeAppURLStorage() {
  static std::optional<std::vector<Url>> urls;
  return urls;
}

}  // namespace

// The reference is to the live storage, so a later setLastReadStatus changes what an earlier
// caller sees; copy the string to keep it.
const std::string& lastReadStatus() {
  return statusStorage();
}
void setLastReadStatus(std::string status) {
  statusStorage() = std::move(status);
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
  keys.set("dockReadStatus", lastReadStatus());
  // Created before the check, so an absent list still writes an empty array.
  Json order = Json::array();
  if (const auto& urls = lastNativeAppURLs()) {
    for (const auto& url : *urls) order.push_back(url.path());
  }
  keys.set("nativeAppOrder", std::move(order));
}

}  // namespace velmora::DockReader
