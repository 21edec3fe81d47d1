#pragma once

// The Accessibility API as the program uses it on other processes: process trust, application
// elements, attributes, actions, settable queries and per-element messaging timeouts. Every call on
// an element answers one of the platform's error codes, with the values macOS uses.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/Geometry.h"
#include "base/Url.h"

namespace velmora::platform {

enum class AXError : int32_t {
  success = 0,
  failure = -25200,
  illegalArgument = -25201,
  invalidUIElement = -25202,
  cannotComplete = -25204,
  attributeUnsupported = -25205,
  actionUnsupported = -25206,
  apiDisabled = -25211,
  noValue = -25212,
};

constexpr int32_t code(AXError error) {
  return static_cast<int32_t>(error);
}

// A reference to one element of another process's Accessibility tree. Like the platform's element
// references it is shared: copies refer to the same handle, so a messaging timeout set through one
// copy holds for all of them, and for no other handle of the same element. Two handles are equal when
// they name the same element (process and object); the hash is only a hint, and two different
// elements may share it.
class AXElement {
 public:
  // The null reference, which no call accepts.
  AXElement() = default;
  AXElement(int32_t processIdentifier, uint64_t object, std::size_t hash)
      : handle_(std::make_shared<Handle>(processIdentifier, object, hash)) {}
  // The default hash of an element: a mix of its process and object.
  static std::size_t defaultHash(int32_t processIdentifier, uint64_t object) {
    uint64_t mixed = (static_cast<uint64_t>(static_cast<uint32_t>(processIdentifier)) << 32) ^ object;
    mixed ^= mixed >> 33;
    mixed *= 0xff51afd7ed558ccdULL;
    mixed ^= mixed >> 33;
    return static_cast<std::size_t>(mixed);
  }

  bool isNull() const { return handle_ == nullptr; }
  int32_t processIdentifier() const { return handle_ ? handle_->processIdentifier : 0; }
  uint64_t object() const { return handle_ ? handle_->object : 0; }
  std::size_t hash() const { return handle_ ? handle_->hash : 0; }

  // The messaging timeout set on this handle in seconds; 0 means none, so the system-wide default
  // applies. Set it through Accessibility::setMessagingTimeout.
  double messagingTimeout() const { return handle_ ? handle_->timeout.load() : 0; }
  // For implementations of the port: stores the timeout on the handle.
  void storeMessagingTimeout(double seconds) const {
    if (handle_) handle_->timeout.store(seconds);
  }

  // The same element, through a new handle without a timeout of its own.
  AXElement freshHandle() const {
    return handle_ ? AXElement(processIdentifier(), object(), hash()) : AXElement();
  }
  // The same handle: copies of a reference, not equal elements.
  bool isSameHandle(const AXElement& other) const { return handle_ == other.handle_; }
  // For implementations of the port: no other copy of this reference exists, so that nobody could
  // tell handing it out again (with its timeout cleared) from handing out a new handle.
  bool isUnshared() const { return handle_ && handle_.use_count() == 1; }

  friend bool operator==(const AXElement& a, const AXElement& b) {
    if (!a.handle_ || !b.handle_) return a.handle_ == b.handle_;
    return a.handle_->processIdentifier == b.handle_->processIdentifier &&
           a.handle_->object == b.handle_->object;
  }

 private:
  struct Handle {
    Handle(int32_t pid, uint64_t obj, std::size_t h) : processIdentifier(pid), object(obj), hash(h) {}
    const int32_t processIdentifier;
    const uint64_t object;
    const std::size_t hash;
    std::atomic<double> timeout{0};
  };
  std::shared_ptr<Handle> handle_;
};

// For hashed containers: buckets by the element's hash, tells elements apart by equality.
struct AXElementHash {
  std::size_t operator()(const AXElement& element) const noexcept { return element.hash(); }
};

// A value of some other type than the ones below (a CFData, a range, ...), for what a peer may answer.
struct AXOpaqueValue {
  std::string typeName;
  friend bool operator==(const AXOpaqueValue&, const AXOpaqueValue&) = default;
};

// What an attribute holds. `absent` is a successful read without a value. Points, sizes and rects are
// the wrapped structure values (AXValue on macOS); numbers and Booleans both read as numbers, as
// they do through NSNumber.
class AXValue {
 public:
  struct Absent {
    friend bool operator==(const Absent&, const Absent&) = default;
  };
  // The kinds of value.
  using Storage = std::variant<Absent, bool, double, std::string, Url, Point, Size, Rect, AXElement,
                               std::vector<AXElement>, std::vector<std::string>, AXOpaqueValue>;

  AXValue() = default;
  template <typename T>
  requires std::is_constructible_v<Storage, T&&> &&
      (!std::is_same_v<std::decay_t<T>, AXValue>)&&(!std::is_same_v<std::decay_t<T>, const char*>)
          AXValue(T&& value)
      : storage_(std::forward<T>(value)) {}
  AXValue(const char* text) : storage_(std::string(text)) {}
  // Any integer type becomes a number, never a Boolean.
  static AXValue number(double value) {
    AXValue number;
    number.storage_.emplace<double>(value);
    return number;
  }

  // The same value, with a text too long to be kept inline or a URL held once, so that copies share
  // it instead of copying its characters: for values stored once and handed out again and again.
  // Nothing a reader sees changes.
  AXValue sharing() && {
    if (auto* text = std::get_if<std::string>(&storage_); text && text->size() > std::string().capacity()) {
      storage_ = std::make_shared<const std::string>(std::move(*text));
    } else if (auto* url = std::get_if<Url>(&storage_)) {
      storage_ = std::make_shared<const Url>(std::move(*url));
    }
    return std::move(*this);
  }

  bool isAbsent() const { return std::holds_alternative<Absent>(storage_); }
  // A wrapped structure value: point, size or rect.
  bool isStructValue() const {
    return std::holds_alternative<Point>(storage_) || std::holds_alternative<Size>(storage_) ||
           std::holds_alternative<Rect>(storage_);
  }

  const std::string* string() const {
    if (const auto* shared = std::get_if<SharedText>(&storage_)) return shared->get();
    return std::get_if<std::string>(&storage_);
  }
  // Only a URL value; a string is not turned into one here.
  const Url* url() const {
    if (const auto* shared = std::get_if<SharedUrl>(&storage_)) return shared->get();
    return std::get_if<Url>(&storage_);
  }
  std::optional<Point> point() const { return optionalOf<Point>(); }
  std::optional<Size> size() const { return optionalOf<Size>(); }
  std::optional<Rect> rect() const { return optionalOf<Rect>(); }
  const AXElement* element() const { return std::get_if<AXElement>(&storage_); }
  const std::vector<AXElement>* elements() const { return std::get_if<std::vector<AXElement>>(&storage_); }
  const std::vector<std::string>* strings() const { return std::get_if<std::vector<std::string>>(&storage_); }
  // A number, or a Boolean as 0 or 1.
  std::optional<double> number() const {
    if (auto n = std::get_if<double>(&storage_)) return *n;
    if (auto b = std::get_if<bool>(&storage_)) return *b ? 1.0 : 0.0;
    return std::nullopt;
  }
  // A Boolean, or a number's truth value.
  std::optional<bool> boolean() const {
    if (auto n = number()) return *n != 0;
    return std::nullopt;
  }

  // Equal kinds with equal contents, shared or not; elements compare as elements.
  friend bool operator==(const AXValue& a, const AXValue& b) {
    if (const std::string* text = a.string()) return b.string() && *b.string() == *text;
    if (const Url* url = a.url()) return b.url() && *b.url() == *url;
    return !b.string() && !b.url() && a.storage_ == b.storage_;
  }

 private:
  using SharedText = std::shared_ptr<const std::string>;
  using SharedUrl = std::shared_ptr<const Url>;
  template <typename T>
  std::optional<T> optionalOf() const {
    if (auto v = std::get_if<T>(&storage_)) return *v;
    return std::nullopt;
  }
  // The kinds of value, and the shared forms of texts and URLs.
  std::variant<Absent, bool, double, std::string, Url, Point, Size, Rect, AXElement, std::vector<AXElement>,
               std::vector<std::string>, AXOpaqueValue, SharedText, SharedUrl>
      storage_;
};

// An answer: the error code and, on success, the value.
template <typename T>
struct AXResult {
  AXError error = AXError::success;
  T value{};
  bool succeeded() const { return error == AXError::success; }
};

class Accessibility {
 public:
  virtual ~Accessibility() = default;

  // AXIsProcessTrusted.
  virtual bool isProcessTrusted() = 0;
  // AXIsProcessTrustedWithOptions with the prompt option: when `prompt` is true and the process is
  // not trusted, the system offers its approval dialog. Answers the trust as it is now.
  virtual bool isProcessTrustedWithOptions(bool prompt) = 0;

  // AXUIElementCreateApplication: a new handle for the process's application element. It is made
  // whether or not the process runs; calls on it then fail.
  virtual AXElement createApplication(int32_t processIdentifier) = 0;

  // AXUIElementSetMessagingTimeout: how long calls through this handle wait for the other process;
  // 0 restores the system-wide default. A negative value is an illegal argument.
  virtual AXError setMessagingTimeout(const AXElement& element, double seconds) = 0;

  // AXUIElementCopyAttributeValue. Elements in the value are new handles.
  virtual AXResult<AXValue> copyAttributeValue(const AXElement& element, std::string_view attribute) = 0;
  // AXUIElementCopyAttributeNames and AXUIElementCopyActionNames: normally a list of strings.
  virtual AXResult<AXValue> copyAttributeNames(const AXElement& element) = 0;
  virtual AXResult<AXValue> copyActionNames(const AXElement& element) = 0;
  // AXUIElementIsAttributeSettable.
  virtual AXResult<bool> isAttributeSettable(const AXElement& element, std::string_view attribute) = 0;
  // AXUIElementSetAttributeValue.
  virtual AXError setAttributeValue(const AXElement& element, std::string_view attribute,
                                    const AXValue& value) = 0;
  // AXUIElementPerformAction.
  virtual AXError performAction(const AXElement& element, std::string_view action) = 0;
};

// Names of attributes, actions, roles and subroles, spelled as the platform spells them.
namespace ax {
inline constexpr std::string_view kChildren = "AXChildren";
inline constexpr std::string_view kRole = "AXRole";
inline constexpr std::string_view kSubrole = "AXSubrole";
inline constexpr std::string_view kTitle = "AXTitle";
inline constexpr std::string_view kDescription = "AXDescription";
inline constexpr std::string_view kURL = "AXURL";
inline constexpr std::string_view kPosition = "AXPosition";
inline constexpr std::string_view kSize = "AXSize";
inline constexpr std::string_view kStatusLabel = "AXStatusLabel";

inline constexpr std::string_view kPress = "AXPress";
inline constexpr std::string_view kShowMenu = "AXShowMenu";
inline constexpr std::string_view kCancel = "AXCancel";

inline constexpr std::string_view kApplicationRole = "AXApplication";
inline constexpr std::string_view kGroupRole = "AXGroup";
inline constexpr std::string_view kListRole = "AXList";
inline constexpr std::string_view kDockItemRole = "AXDockItem";
inline constexpr std::string_view kSeparatorRole = "AXSeparator";

inline constexpr std::string_view kApplicationDockItem = "AXApplicationDockItem";
inline constexpr std::string_view kFolderDockItem = "AXFolderDockItem";
inline constexpr std::string_view kFileDockItem = "AXFileDockItem";
inline constexpr std::string_view kURLDockItem = "AXURLDockItem";
inline constexpr std::string_view kSeparatorDockItem = "AXSeparatorDockItem";
inline constexpr std::string_view kSpacerDockItem = "AXSpacerDockItem";
inline constexpr std::string_view kMinimizedWindowDockItem = "AXMinimizedWindowDockItem";
inline constexpr std::string_view kTrashDockItem = "AXTrashDockItem";

// Application windows.
inline constexpr std::string_view kWindows = "AXWindows";
inline constexpr std::string_view kFocusedWindow = "AXFocusedWindow";
inline constexpr std::string_view kMinimized = "AXMinimized";
inline constexpr std::string_view kFullScreen = "AXFullScreen";
inline constexpr std::string_view kResizable = "AXResizable";
inline constexpr std::string_view kMinSize = "AXMinSize";
inline constexpr std::string_view kDocument = "AXDocument";
inline constexpr std::string_view kWindowRole = "AXWindow";
inline constexpr std::string_view kStandardWindowSubrole = "AXStandardWindow";
}  // namespace ax

}  // namespace velmora::platform
