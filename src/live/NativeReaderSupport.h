#pragma once

// Small pieces the live item and minimized-window readers share, and the window managers with them.

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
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

// Whether a string attribute reads as one of `expected`, without a copy of the text: the walks ask
// every element's role only to compare it.
inline bool stringAttributeIsOneOf(const platform::AXElement& element, std::string_view attribute,
                                   std::initializer_list<std::string_view> expected,
                                   platform::Accessibility& accessibility) {
  auto read = accessibility.copyAttributeValue(element, attribute);
  const std::string* text = read.succeeded() ? read.value.string() : nullptr;
  return text && std::find(expected.begin(), expected.end(), *text) != expected.end();
}

}  // namespace velmora
