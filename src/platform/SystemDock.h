#pragma once

// The system Dock's own names: the bundle identifier of its process, which also names its preference
// domain, and where its bundle lives.

#include <string_view>

namespace velmora::platform {

inline constexpr std::string_view kDockBundleIdentifier = "com.apple.dock";
inline constexpr std::string_view kDockPreferenceDomain = kDockBundleIdentifier;
inline constexpr std::string_view kDockBundlePath = "/System/Library/CoreServices/Dock.app";

}  // namespace velmora::platform
