#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/Url.h"
#include "model/DockEntry.h"
#include "platform/DragOperation.h"
#include "platform/WindowServer.h"

namespace velmora::platform {
class Dispatch;
class Files;
class Workspace;
}  // namespace velmora::platform

// Items dragged onto a folder tile are moved or copied into the folder, items dragged onto the Trash
// are moved to the Trash. Nothing is ever replaced: a name collision found before the transfer stops
// it before the first item moves, and one that appears during it makes that item fail, because every
// move and copy refuses to replace at the file system itself.
namespace velmora::DockFileManagement {

using FileDropCompletion = std::function<void(std::optional<Error>)>;

inline constexpr const char* kErrorDomain = "Velmora.Files";
// 1: two dragged items have the same name.
Error sameNameError();
// 2: an item named `name` is already in the folder.
Error existingItemError(const std::string& name);
// 3: a dragged item or the folder changed before the transfer.
Error changedItemsError();

// Which operation a drop of `urls` on the tile of `entry` would perform (none, copy or move), given
// what the source allows and the modifier keys held now. Main thread; changes nothing.
platform::DragOperation fileDropOperation(const std::vector<Url>& urls, const DockEntry& entry,
                                          platform::DragOperation allowed, platform::ModifierFlags modifiers,
                                          platform::Files& files);

// Whether `sources` may go into `folder`: it is an existing folder, none of them is the folder or
// contains it, none already lies directly in it, and the name of each (its last path component,
// percent-decoded) is one path component: no "/", not "." or "..". True for no sources.
bool isValidFolderDrop(const Url& folder, const std::vector<Url>& sources, platform::Files& files);

// Carries the drop out. True when the transfer started: `completion` then runs exactly once, on the
// main queue, with nothing or the error. False when nothing started; `completion` never runs then.
bool performFileDrop(const std::vector<Url>& urls, const DockEntry& entry, platform::DragOperation operation,
                     FileDropCompletion completion, platform::Files& files, platform::Workspace& workspace,
                     platform::Dispatch& dispatch);

// The transfer itself, on the worker queue: checks again, refuses collisions, then moves (operation
// move) or copies each item in order, stopping at the first failure. Reports through finishFileDrop.
void moveOrCopyItems(const std::vector<Url>& sources, const Url& folder, platform::DragOperation operation,
                     FileDropCompletion completion, platform::Files& files, platform::Dispatch& dispatch);

// Calls `completion` with `error` later, on the main queue.
void finishFileDrop(std::optional<Error> error, FileDropCompletion completion, platform::Dispatch& dispatch);

}  // namespace velmora::DockFileManagement
