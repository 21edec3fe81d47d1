#pragma once

// Small pieces the live item and minimized-window readers share.

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Accessibility.h"
#include "platform/Dispatch.h"

namespace velmora {

// A string attribute; nothing for a failed read or a value of another type.
inline std::optional<std::string> readStringAttribute(const platform::AXElement& element,
                                                      std::string_view attribute,
                                                      platform::Accessibility& accessibility) {
  auto read = accessibility.copyAttributeValue(element, attribute);
  const std::string* text = read.succeeded() ? read.value.string() : nullptr;
  return text ? std::optional(*text) : std::nullopt;
}

}  // namespace velmora
