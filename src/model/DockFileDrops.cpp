/*
 * Decides whether files dropped on an app tile can be opened by that app, and has them opened. The
 * URLs come from the drag's pasteboard and the offered operation from what the source allows.
 * Opening runs the full acceptance check itself before it asks Launch Services, and the outcome
 * travels back through the main queue.
 */
#include "model/DockFileDrops.h"

#include <utility>

#include "platform/Dispatch.h"
#include "platform/Files.h"
#include "platform/LaunchServices.h"
#include "platform/Pasteboard.h"

namespace velmora::DockFileDrops {

using platform::DragOperation;

std::vector<Url> droppedFileURLs(platform::Pasteboard& pasteboard) {
  return pasteboard.readURLObjects(/*fileURLsOnly=*/true).value_or(std::vector<Url>{});
}

// Copy wins when both are allowed; a source that allows only a move gets none.
DragOperation appDropOperation(DragOperation allowed) {
  if (contains(allowed, DragOperation::copy)) return DragOperation::copy;
  if (contains(allowed, DragOperation::generic)) return DragOperation::generic;
  return DragOperation::none;
}

bool canOpenFiles(const std::vector<Url>& urls, const std::optional<Url>& app, platform::Files& files,
                  platform::LaunchServices& launchServices) {
  if (!app || !app->isFileURL()) return false;
  if (urls.empty()) return false;
  if (!launchServices.bundleIdentifier(*app)) return false;
  // It is all or nothing: one missing, non-file or refused document turns the whole drop down.
  for (const Url& document : urls) {
    if (!document.isFileURL() || !files.fileExists(document.path()).exists) return false;
    platform::LSAcceptance answer =
        launchServices.canURLAcceptURL(document, *app, platform::kLSRolesAll, platform::kLSAcceptDefault);
    // The query can succeed and still answer no, so both the status and the answer count.
    if (answer.status != platform::kNoErr || !answer.acceptsItem) return false;
  }
  return true;
}

bool openFiles(const std::vector<Url>& urls, const std::optional<Url>& app,
               std::function<void(std::optional<Error>)> completion, platform::Files& files,
               platform::LaunchServices& launchServices, platform::Dispatch& dispatch) {
  if (!app) return false;
  if (!canOpenFiles(urls, app, files, launchServices)) return false;
  // The workspace reports from a queue of its own; the caller hears about it on the main queue.
  launchServices.openURLs(urls, *app, platform::OpenConfiguration{},
                          [&dispatch, completion = std::move(completion)](
                              std::optional<platform::RunningApplication>, std::optional<Error> error) {
                            // `dispatch` is captured by reference and must outlive the request.
                            dispatch.mainQueue().async([completion, error = std::move(error)] {
                              if (completion) completion(error);
                            });
                          });
  return true;
}

}  // namespace velmora::DockFileDrops
