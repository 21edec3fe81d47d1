#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velmora::kit {

// NSAccessibility.Role values this program's elements take.
struct AccessibilityRole {
  static constexpr std::string_view button = "AXButton";
  static constexpr std::string_view list = "AXList";
  static constexpr std::string_view slider = "AXSlider";
  static constexpr std::string_view group = "AXGroup";
  static constexpr std::string_view image = "AXImage";
  static constexpr std::string_view window = "AXWindow";
};

// NSAccessibility.Notification names.
struct AccessibilityNotificationName {
  static constexpr std::string_view valueChanged = "AXValueChanged";
  static constexpr std::string_view focusedUIElementChanged = "AXFocusedUIElementChanged";
  static constexpr std::string_view announcementRequested = "AXAnnouncementRequested";
};

// NSAccessibilityPriorityLevel.
enum class AccessibilityPriority { low = 10, medium = 50, high = 90 };

// An accessibility value: a text ("Running") or a number (a slider's 48).
using AccessibilityValue = std::variant<std::string, double>;

// The NSAccessibility properties and actions of one of this program's own user-interface objects
// (views and windows). Nothing is an element until it says so. The perform actions answer whether
// they did anything; the defaults do nothing.
class AccessibilityElement {
 public:
  AccessibilityElement();
  virtual ~AccessibilityElement() = default;
  AccessibilityElement(const AccessibilityElement&) = delete;
  AccessibilityElement& operator=(const AccessibilityElement&) = delete;

  bool isAccessibilityElement() const { return isElement_; }
  void setAccessibilityElement(bool isElement) { isElement_ = isElement; }
  const std::string& accessibilityRole() const { return role_; }
  void setAccessibilityRole(std::string_view role) { role_ = role; }
  const std::optional<std::string>& accessibilityLabel() const { return label_; }
  void setAccessibilityLabel(std::optional<std::string> label) { label_ = std::move(label); }
  const std::optional<std::string>& accessibilityHelp() const { return help_; }
  void setAccessibilityHelp(std::optional<std::string> help) { help_ = std::move(help); }
  const std::optional<AccessibilityValue>& accessibilityValue() const { return value_; }
  void setAccessibilityValue(std::optional<AccessibilityValue> value) { value_ = std::move(value); }
  bool isAccessibilityFocused() const { return focused_; }
  void setAccessibilityFocused(bool focused) { focused_ = focused; }

  virtual bool accessibilityPerformPress() { return false; }
  virtual bool accessibilityPerformShowMenu() { return false; }
  virtual bool accessibilityPerformIncrement() { return false; }
  virtual bool accessibilityPerformDecrement() { return false; }

  // Unique within the process and never reused; what posted notifications name the element by.
  std::uint64_t accessibilityIdentity() const { return identity_; }

 private:
  std::uint64_t identity_;
  bool isElement_ = false;
  std::string role_;
  std::optional<std::string> label_;
  std::optional<std::string> help_;
  std::optional<AccessibilityValue> value_;
  bool focused_ = false;
};

}  // namespace velmora::kit
