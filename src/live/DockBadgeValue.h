#pragma once

#include <string>
#include <utility>

namespace velmora {

// A tile's badge: the text the Dock shows (1 to 64 characters, kept exactly as read), no badge, or
// unavailable (the read failed; never shown as no badge).
class DockBadgeValue {
 public:
  enum class Kind { text, none, unavailable };

  DockBadgeValue() = default;
  static DockBadgeValue text(std::string value) { return DockBadgeValue(Kind::text, std::move(value)); }
  static DockBadgeValue none() { return DockBadgeValue(); }
  static DockBadgeValue unavailable() { return DockBadgeValue(Kind::unavailable, {}); }

  Kind kind() const { return kind_; }
  bool isText() const { return kind_ == Kind::text; }
  // The badge text; empty unless the kind is text.
  const std::string& string() const { return text_; }

  // Same kind and, for a text, the same string.
  friend bool operator==(const DockBadgeValue&, const DockBadgeValue&) = default;

 private:
  DockBadgeValue(Kind kind, std::string value) : kind_(kind), text_(std::move(value)) {}

  Kind kind_ = Kind::none;
  std::string text_;
};

}  // namespace velmora
