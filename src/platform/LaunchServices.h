#pragma once

// Launch Services as the program asks it about documents and applications: which bundle a URL is,
// whether an application accepts a document, and opening documents with a chosen application
// (NSWorkspace's open-with call, which Launch Services carries out).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/Url.h"
#include "platform/Workspace.h"

namespace velmora::platform {

// OSStatus values that the acceptance call answers with.
using OSStatus = int32_t;
inline constexpr OSStatus kNoErr = 0;
inline constexpr OSStatus kFnfErr = -43;                       // the item or the target does not exist
inline constexpr OSStatus kLSApplicationNotFoundErr = -10814;  // the target is no application

// LSRolesMask
using LSRolesMask = uint32_t;
inline constexpr LSRolesMask kLSRolesNone = 0x1;
inline constexpr LSRolesMask kLSRolesViewer = 0x2;
inline constexpr LSRolesMask kLSRolesEditor = 0x4;
inline constexpr LSRolesMask kLSRolesShell = 0x8;
inline constexpr LSRolesMask kLSRolesAll = 0xFFFFFFFF;

// LSAcceptanceFlags
using LSAcceptanceFlags = uint32_t;
inline constexpr LSAcceptanceFlags kLSAcceptDefault = 0x1;
inline constexpr LSAcceptanceFlags kLSAcceptAllowLoginUI = 0x2;

// The answer of LSCanURLAcceptURL: its status and, when that is kNoErr, the outAcceptsItem flag.
struct LSAcceptance {
  OSStatus status = kNoErr;
  bool acceptsItem = false;

  friend bool operator==(const LSAcceptance&, const LSAcceptance&) = default;
};

// NSWorkspace.OpenConfiguration, at its defaults.
struct OpenConfiguration {
  bool activates = true;

  friend bool operator==(const OpenConfiguration&, const OpenConfiguration&) = default;
};

class LaunchServices {
 public:
  // The open-with completion handler: the application that opened the documents (when it could be
  // told) or the error. Called once, on some queue other than the main one.
  using OpenCompletion = std::function<void(std::optional<RunningApplication>, std::optional<Error>)>;

  virtual ~LaunchServices() = default;

  // Bundle(url:)?.bundleIdentifier: nullopt when the URL does not open as a bundle or the bundle has
  // no identifier.
  virtual std::optional<std::string> bundleIdentifier(const Url& bundleURL) = 0;

  // LSCanURLAcceptURL(item, target, roles, flags, &accepts).
  virtual LSAcceptance canURLAcceptURL(const Url& itemURL, const Url& targetURL, LSRolesMask roles,
                                       LSAcceptanceFlags flags) = 0;

  // NSWorkspace.open(_:withApplicationAt:configuration:completionHandler:). Returns at once; the
  // request is carried out later and the handler reports how it went.
  virtual void openURLs(const std::vector<Url>& urls, const Url& applicationURL,
                        const OpenConfiguration& configuration, OpenCompletion completionHandler) = 0;
};

}  // namespace velmora::platform
