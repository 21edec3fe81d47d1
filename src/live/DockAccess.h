#pragma once

// The way every reader reaches the running Dock: which process is the Dock, its application element,
// and reads of its elements. The walk of its tree is live/DockWalk.h. Each reader keeps its own queue,
// its own bounds and its own rule of which listed Dock counts; only the mechanism lives here.

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/Geometry.h"
#include "base/Url.h"
#include "platform/Accessibility.h"
#include "platform/Services.h"

namespace velmora {

// Which running application is taken as the Dock, in the order the workspace lists them.
enum class DockProcessRule {
  firstListed,   // the first with the Dock's bundle identifier, terminated or not
  firstRunning,  // the first with the Dock's bundle identifier that has not terminated
  // As firstListed; with none, the first whose standardized bundle URL has the Dock's bundle path.
  firstListedOrAtBundlePath,
};

// The Dock's application under `rule`, as the workspace lists it.
std::optional<platform::RunningApplication> findDockApplication(platform::Workspace& workspace,
                                                                DockProcessRule rule);

// The Dock's process identifier under `rule`.
std::optional<int32_t> findDockProcess(platform::Workspace& workspace, DockProcessRule rule);

// The application's standardized bundle URL is the Dock's bundle path, exactly.
bool isAtDockBundlePath(const platform::RunningApplication& application);

// A new handle for the Dock's application element with `messagingTimeout` set on it. The walk gives
// that timeout to every element it asks, so that one hung element cannot hold the reader for the
// system-wide default.
platform::AXElement dockApplicationElement(platform::Accessibility& accessibility, int32_t dockProcess,
                                           double messagingTimeout);

// The URL in an "AXURL" read: a URL value as it is, a string that parses as one; otherwise (a failed
// read, no value, another type) nothing.
std::optional<Url> urlOfRead(const platform::AXResult<platform::AXValue>& read);
// The same URL without a copy: the one the read holds, or one parsed from its text into `parsed`.
const Url* urlInRead(const platform::AXResult<platform::AXValue>& read, std::optional<Url>& parsed);

// The element's "AXURL", as urlOfRead takes it.
std::optional<Url> axURL(const platform::AXElement& element, platform::Accessibility& accessibility);

// "AXPosition" and "AXSize" as wrapped point and size values with finite numbers; nothing otherwise.
// A number that is not finite gives no frame: such a frame would never equal itself, and an
// unchanged Dock would look changed at every read.
std::optional<Rect> readElementFrame(const platform::AXElement& element,
                                     platform::Accessibility& accessibility);

// Attribute reads that share a deadline with a walk: once the deadline (Dispatch clock) has passed, no
// element is asked any more.
class BoundedDockReads {
 public:
  BoundedDockReads(const platform::Services& services, double deadline)
      : services_(services), deadline_(deadline) {}

  bool inTime() const;
  // Nothing when out of time; otherwise the element's answer.
  std::optional<platform::AXResult<platform::AXValue>> read(const platform::AXElement& element,
                                                            std::string_view attribute) const;

 private:
  const platform::Services& services_;
  const double deadline_;
};

}  // namespace velmora
