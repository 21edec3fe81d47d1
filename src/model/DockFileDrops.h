#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "base/Error.h"
#include "base/Url.h"
#include "platform/DragOperation.h"

namespace velmora::platform {
class Dispatch;
class Files;
class LaunchServices;
class Pasteboard;
}  // namespace velmora::platform

// Documents dropped on an app tile are opened with that app, as the Dock does. Main thread only.
namespace velmora::DockFileDrops {

// The file URLs a drag's pasteboard holds, in item order; empty when it holds none or the read fails.
std::vector<Url> droppedFileURLs(platform::Pasteboard& pasteboard);

// What a drop on an app tile offers: copy when the source allows it, else the generic operation,
// else none.
platform::DragOperation appDropOperation(platform::DragOperation allowed);

// True when `app` is an application bundle with an identifier and it accepts every one of the
// documents, each of which must exist; false for no documents.
bool canOpenFiles(const std::vector<Url>& urls, const std::optional<Url>& app, platform::Files& files,
                  platform::LaunchServices& launchServices);

// Asks the workspace to open the documents with the app. True when it was asked: `completion` then
// runs exactly once, later, on the main queue, with the error or nothing. False when `canOpenFiles`
// refuses; `completion` never runs then.
bool openFiles(const std::vector<Url>& urls, const std::optional<Url>& app,
               std::function<void(std::optional<Error>)> completion, platform::Files& files,
               platform::LaunchServices& launchServices, platform::Dispatch& dispatch);

}  // namespace velmora::DockFileDrops
