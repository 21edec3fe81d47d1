/*
 * Changes one Dock setting as a small transaction: the key is vetted, the old value kept, the new
 * one written and synchronized, and the notification posted last, so it goes out only after a
 * successful synchronize.
 */
#include "model/DockPreferenceEditing.h"

#include <algorithm>
#include <array>

#include "platform/Notifications.h"
#include "platform/Preferences.h"
#include "platform/SystemDock.h"

namespace velmora::DockPreferenceEditing {

namespace {

constexpr std::string_view kDockDomain = platform::kDockPreferenceDomain;
constexpr std::array<std::string_view, 4> kWritableKeys{"tilesize", "magnification", "largesize",
                                                        "orientation"};

}  // namespace

bool writeDockPreference(std::string_view key, const PlistValue& value, platform::Preferences& preferences,
                         platform::Notifications& notifications) {
  if (std::find(kWritableKeys.begin(), kWritableKeys.end(), key) == kWritableKeys.end()) return false;
  if (preferences.appValueIsForced(key, kDockDomain)) return false;

  // Must be read before the write, since it is what a failed synchronize puts back. It is empty
  // when no value was found, and that emptiness is handed back too.
  std::optional<PlistValue> previous = preferences.copyValue(key, kDockDomain);
  preferences.setValue(key, value, kDockDomain);
  if (!preferences.synchronize(kDockDomain)) {
    preferences.setValue(key, std::move(previous), kDockDomain);
    return false;
  }
  notifications.postDistributedNotification("com.apple.dock.prefchanged", std::nullopt, true);
  return true;
}

}  // namespace velmora::DockPreferenceEditing
