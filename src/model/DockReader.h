#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/DiagnosticsKeys.h"
#include "base/Url.h"
#include "model/DockPreferences.h"

namespace velmora::DockReader {

// How the latest preference read ended: not read before the first, then read (current), read and
// checked against the live Dock, answered from the last good read, or unavailable.
enum class DockReadStatus { notRead, current, currentNativeVerified, cachedDuringReadFailure, unavailable };

// "not-read", "current", "current-native-verified", "cached-during-read-failure" or "unavailable".
std::string_view dockReadStatusText(DockReadStatus status);

// What the preference reads of one owner remember from one read to the next. The owner keeps it on
// the main thread and hands it to every read it makes, so there is no lock.
class DockReadState {
 public:
  DockReadStatus lastReadStatus() const { return lastReadStatus_; }
  void setLastReadStatus(DockReadStatus status) { lastReadStatus_ = status; }

  // The live Dock's application items as canonical file URLs in Dock order; absent until a read has
  // verified against the live Dock, and cleared at the start of every read.
  const std::optional<std::vector<Url>>& lastNativeAppURLs() const { return lastNativeAppURLs_; }
  void setLastNativeAppURLs(std::optional<std::vector<Url>> urls) { lastNativeAppURLs_ = std::move(urls); }

  // The result of the most recent good read; the answer to a later bad one. Never cleared by a read.
  const std::optional<DockPreferences>& lastGoodPreferences() const { return lastGoodPreferences_; }
  void setLastGoodPreferences(std::optional<DockPreferences> preferences) {
    lastGoodPreferences_ = std::move(preferences);
  }

  // "dockReadStatus" (lastReadStatus) and "nativeAppOrder" (the paths of lastNativeAppURLs; empty
  // when there are none) of the diagnostics file.
  void addDiagnostics(DiagnosticsKeys& keys) const;

 private:
  DockReadStatus lastReadStatus_ = DockReadStatus::notRead;
  std::optional<std::vector<Url>> lastNativeAppURLs_;
  std::optional<DockPreferences> lastGoodPreferences_;
};

// The thirteen keys of the Dock's domain that the parser reads, in a fixed order.
const std::vector<std::string>& dockPreferenceKeys();

}  // namespace velmora::DockReader
