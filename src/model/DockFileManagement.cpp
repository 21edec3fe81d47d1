/*
 * Works out what dropping files on a folder or Trash tile would do, and carries the drop out.
 * fileDropOperation gives the answer without touching the disk's contents; performFileDrop checks
 * the request again and starts the work. A folder drop goes to a background queue, where
 * moveOrCopyItems repeats the checks because the disk can change in between, while a Trash drop
 * goes to the workspace. Both paths report through finishFileDrop on the main queue. The queued
 * work holds the platform objects by reference, so they must outlive it.
 */
#include "model/DockFileManagement.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include "model/CanonicalPath.h"
#include "platform/Dispatch.h"
#include "platform/Files.h"
#include "platform/Workspace.h"

namespace velmora::DockFileManagement {

using platform::DragOperation;

namespace {

// Every URL is a file URL whose item exists (links followed).
bool allExistingFiles(const std::vector<Url>& urls, platform::Files& files) {
  return std::all_of(urls.begin(), urls.end(),
                     [&](const Url& url) { return url.isFileURL() && files.fileExists(url.path()).exists; });
}

// Empty pieces are skipped, so "/a//b/" gives "a" and "b", and "/" gives an empty list. Comparing
// these lists instead of raw strings keeps "/a/b" from looking like a parent of "/a/bc".
std::vector<std::string> pathComponents(const std::string& path) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) components.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return components;
}

// The path of `folder` joined with `name`.
std::string childPath(const Url& folder, const std::string& name) {
  std::string path = folder.standardized().path();
  // The root's path already ends in a slash, so adding another would give "//name".
  if (!path.ends_with("/")) path += "/";
  return path + name;
}

// Moves without replacing: a rename that refuses to replace, and across volumes a copy that refuses to
// replace followed by the removal of the source.
std::optional<Error> moveItem(const std::string& from, const std::string& to, platform::Files& files) {
  std::optional<Error> error = files.renameItemExclusive(from, to);
  // A rename cannot cross volumes and reports EXDEV; only that error leads on to the copy. Success
  // and every other error are returned as they are.
  if (!error || error->code != EXDEV || error->domain != "NSPOSIXErrorDomain") return error;
  // The source is removed only after the copy has succeeded. If the removal then fails, its error
  // is returned and the copy stays at `to`.
  if ((error = files.copyItemExclusive(from, to))) return error;
  return files.removeItem(from);
}

// The null character is refused because a C file call would end the name there and act on a
// shorter one.
bool isSingleComponent(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

Error sameNameError() {
  return Error{kErrorDomain, 1, "Two dragged items have the same name. Move them separately in Finder."};
}

Error existingItemError(const std::string& name) {
  return Error{kErrorDomain, 2,
               "An item named \u201c" + name +
                   "\u201d already exists. Resolve this in Finder; no items were replaced."};
}

Error changedItemsError() {
  return Error{kErrorDomain, 3, "A dragged item or destination folder changed. Nothing was transferred."};
}

DragOperation fileDropOperation(const std::vector<Url>& urls, const DockEntry& entry, DragOperation allowed,
                                platform::ModifierFlags modifiers, platform::Files& files) {
  // The empty test is needed because all_of is true for an empty list.
  if (urls.empty() || !allExistingFiles(urls, files)) return DragOperation::none;
  if (entry.kind != DockEntryKind::trash && entry.kind != DockEntryKind::folder) return DragOperation::none;
  if (!entry.url) return DragOperation::none;
  // The Trash only takes a move, so a source that allows just copying gets none. The folder rules
  // below do not apply to it.
  if (entry.kind == DockEntryKind::trash)
    return contains(allowed, DragOperation::move) ? DragOperation::move : DragOperation::none;
  if (!isValidFolderDrop(*entry.url, urls, files)) return DragOperation::none;

  const DragOperation copyOrNone =
      contains(allowed, DragOperation::copy) ? DragOperation::copy : DragOperation::none;
  const std::optional<std::string> folderVolume = files.volumeIdentifier(*entry.url);
  // Without a known volume for the folder, a move within one volume cannot be established, so at
  // most a copy is offered. An item whose own volume is unknown also compares unequal below and
  // ends the same way.
  if (!folderVolume) return copyOrNone;
  for (const Url& url : urls) {
    if (files.volumeIdentifier(url) != folderVolume) return copyOrNone;
  }
  // Option turns a move within one volume into a copy. If the source allows only moving, holding
  // Option therefore gives none.
  const bool optionDown = (modifiers & platform::ModifierFlag::option) != 0;
  if (!optionDown && contains(allowed, DragOperation::move)) return DragOperation::move;
  return copyOrNone;
}

bool isValidFolderDrop(const Url& folder, const std::vector<Url>& sources, platform::Files& files) {
  if (!folder.isFileURL() || !files.fileExists(folder.path()).isDirectory) return false;
  const std::string canonicalFolder = canonicalPath(folder, files);
  const std::vector<std::string> folderComponents = pathComponents(canonicalFolder);
  for (const Url& source : sources) {
    // The item keeps its name in the folder, and that name must be one path component: a decoded
    // "..%2f" would otherwise lead the item out of the folder.
    if (!isSingleComponent(source.lastPathComponent())) return false;
    const std::vector<std::string> sourceComponents = pathComponents(canonicalPath(source, files));
    // The folder is the source itself or lies inside it.
    if (sourceComponents.size() <= folderComponents.size() &&
        std::equal(sourceComponents.begin(), sourceComponents.end(), folderComponents.begin())) {
      // Source "/a/b" and folder "/a/b/c" end here, since a folder cannot go into itself. The size
      // test comes first because this form of std::equal would otherwise read past the end of the
      // shorter folder list.
      return false;
    }
    // The source already lies directly in the folder.
    if (!sourceComponents.empty() && std::equal(sourceComponents.begin(), sourceComponents.end() - 1,
                                                folderComponents.begin(), folderComponents.end())) {
      // For source "/a/x" and folder "/a", dropping the last component leaves "a", which matches.
      // This form of std::equal also compares lengths, so "/a/b/x" may still go into "/a".
      return false;
    }
  }
  return true;
}

bool performFileDrop(const std::vector<Url>& urls, const DockEntry& entry, DragOperation operation,
                     FileDropCompletion completion, platform::Files& files, platform::Workspace& workspace,
                     platform::Dispatch& dispatch) {
  // Every refusal returns before `completion` is handed on, which is what lets false mean that it
  // will not run.
  if (operation != DragOperation::move && operation != DragOperation::copy) return false;
  if (urls.empty() || !allExistingFiles(urls, files) || !entry.url) return false;
  switch (entry.kind) {
    case DockEntryKind::folder: {
      if (!isValidFolderDrop(*entry.url, urls, files)) return false;
      // The URLs and the folder are copied into the block because it runs after this call has
      // returned, when the caller's list and entry may be gone.
      dispatch.globalQueue(platform::QueuePriority::userInitiated)
          .async([urls, folder = *entry.url, operation, completion = std::move(completion), &files,
                  &dispatch] { moveOrCopyItems(urls, folder, operation, completion, files, dispatch); });
      return true;
    }
    case DockEntryKind::trash:
      if (operation != DragOperation::move) return false;
      workspace.recycle(urls, [completion = std::move(completion), &dispatch](
                                  std::vector<std::pair<Url, Url>>, std::optional<Error> error) {
        finishFileDrop(std::move(error), completion, dispatch);
      });
      return true;
    default:
      return false;
  }
}

void moveOrCopyItems(const std::vector<Url>& sources, const Url& folder, DragOperation operation,
                     FileDropCompletion completion, platform::Files& files, platform::Dispatch& dispatch) {
  // isValidFolderDrop accepts an empty list, so emptiness is tested separately.
  if (sources.empty() || !allExistingFiles(sources, files) || !isValidFolderDrop(folder, sources, files)) {
    finishFileDrop(changedItemsError(), std::move(completion), dispatch);
    return;
  }
  std::vector<std::string> destinations;
  for (const Url& source : sources) destinations.push_back(childPath(folder, source.lastPathComponent()));

  // Two sources called "a.txt" from different folders give the same destination; the set then
  // holds one path against two in the list.
  if (std::set<std::string>(destinations.begin(), destinations.end()).size() != destinations.size()) {
    finishFileDrop(sameNameError(), std::move(completion), dispatch);
    return;
  }
  // Without following links: a link that points nowhere is still an item that a transfer would
  // replace.
  for (std::size_t index = 0; index < destinations.size(); ++index) {
    if (files.itemExistsWithoutFollowingLinks(destinations[index])) {
      finishFileDrop(existingItemError(sources[index].lastPathComponent()), std::move(completion), dispatch);
      return;
    }
  }
  // There is no rollback. If the second of three items fails, the first stays in the folder and
  // the third is not tried.
  for (std::size_t index = 0; index < sources.size(); ++index) {
    const std::string from = sources[index].standardized().path();
    std::optional<Error> error = operation == DragOperation::move
                                     ? moveItem(from, destinations[index], files)
                                     : files.copyItemExclusive(from, destinations[index]);
    if (error) {
      finishFileDrop(std::move(error), std::move(completion), dispatch);
      return;
    }
  }
  finishFileDrop(std::nullopt, std::move(completion), dispatch);
}

// The completion is queued even if the caller is already on the main queue, so it does not run
// inside this call. An empty completion is skipped, as calling an empty std::function throws.
void finishFileDrop(std::optional<Error> error, FileDropCompletion completion, platform::Dispatch& dispatch) {
  dispatch.mainQueue().async([error = std::move(error), completion = std::move(completion)] {
    if (completion) completion(error);
  });
}

}  // namespace velmora::DockFileManagement
