#pragma once

#include <string_view>

namespace velmora {

// Which of the Dock's two pin arrays an edit changes. The raw value is the preference key.
enum class DockPinSection { apps, others };

// "persistent-apps" or "persistent-others".
constexpr std::string_view rawValue(DockPinSection section) {
  return section == DockPinSection::apps ? "persistent-apps" : "persistent-others";
}

// The start of the section's pin identifiers: "app-" or "other-".
constexpr std::string_view pinIdentifierPrefix(DockPinSection section) {
  return section == DockPinSection::apps ? "app-" : "other-";
}

}  // namespace velmora
