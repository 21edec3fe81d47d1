#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/DiagnosticsKeys.h"
#include "base/Url.h"

// Process-wide state of the Dock preference reader. It belongs to the main thread: every reader and
// writer runs there, so there is no lock.
namespace velmora::DockReader {

// How the latest preference read ended: not read before the first, then read (current), read and
// checked against the live Dock, answered from the last good read, or unavailable.
enum class DockReadStatus { notRead, current, currentNativeVerified, cachedDuringReadFailure, unavailable };

// "not-read", "current", "current-native-verified", "cached-during-read-failure" or "unavailable".
std::string_view dockReadStatusText(DockReadStatus status);

DockReadStatus lastReadStatus();
void setLastReadStatus(DockReadStatus status);

// The live Dock's application items as canonical file URLs in Dock order; absent until a read has
// verified against the live Dock, and cleared at the start of every read.
const std::optional<std::vector<Url>>& lastNativeAppURLs();
void setLastNativeAppURLs(std::optional<std::vector<Url>> urls);

// "dockReadStatus" (lastReadStatus) and "nativeAppOrder" (the paths of lastNativeAppURLs; empty
// when there are none) of the diagnostics file.
void addDiagnostics(DiagnosticsKeys& keys);

// The thirteen keys of the Dock's domain that the parser reads, in a fixed order.
const std::vector<std::string>& dockPreferenceKeys();

}  // namespace velmora::DockReader
