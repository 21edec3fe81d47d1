#pragma once

#include <string_view>

#include "base/PlistValue.h"

namespace velmora::platform {
class Notifications;
class Preferences;
}  // namespace velmora::platform

namespace velmora::DockPreferenceEditing {

// Writes one appearance setting ("tilesize", "magnification", "largesize" or "orientation") into the
// Dock's domain, unchanged, and announces it with "com.apple.dock.prefchanged". False, with nothing
// announced, for any other key, for a key forced by management, or when the domain cannot be
// synchronized; in that last case the pending value is put back so that no later synchronize
// writes a change that was reported as failed.
bool writeDockPreference(std::string_view key, const PlistValue& value, platform::Preferences& preferences,
                         platform::Notifications& notifications);

}  // namespace velmora::DockPreferenceEditing
