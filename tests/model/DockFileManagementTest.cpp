/*
 * Checks file drops on folder and Trash tiles: which operation is offered, which targets are
 * valid, and what happens on disk and in the completion once a drop is performed. The fixture
 * holds a simulated Mac with a Desktop as source and a Docs folder as target, and its drop helper
 * starts the work and drains the queues before returning. Tests then compare file contents at both
 * ends, so they notice a lost source or a replaced destination as well as a wrong error. Failures
 * are staged by changing the disk between start and transfer, by a hook that runs before a
 * transfer, or by injected errors.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "ModelTestMac.h"
#include "model/DockFileManagement.h"

namespace velmora {
namespace {

using platform::DragOperation;
using testing_support::ModelTestMac;

constexpr const char* kHome = "/Users/tester";

// A disk with a source folder and a target folder "Docs", and the entries of their tiles.
struct FileDropTest : ::testing::Test {
  // Comes first because the dispatch reference below points into it. Likewise docs must precede
  // the folder entry, whose URL is built from it.
  ModelTestMac mac;
  platform::Dispatch& dispatch = mac.sim.mac.dispatch();
  std::string docs = std::string(kHome) + "/Docs";
  std::string desk = std::string(kHome) + "/Desktop";
  DockEntry folder{"other-1", "Docs", Url::fileURL(docs, true), std::nullopt, DockEntryKind::folder};
  DockEntry trash{"trash", "Trash", Url::fileURL(std::string(kHome) + "/.Trash", true), std::nullopt,
                  DockEntryKind::trash};

  FileDropTest() {
    mac.makeFolder(docs);
    mac.makeFolder(desk);
  }

  // Writes the file and returns its URL, so a test can create a source and name it in one step.
  Url file(const std::string& path, std::string_view contents = "x") {
    mac.makeFile(path, contents);
    return Url::fileURL(path);
  }
  // Does not follow links, so a dangling link counts as existing.
  bool exists(const std::string& path) { return mac.files.itemExistsWithoutFollowingLinks(path); }
  // An unreadable or absent file gives a marker text, so a comparison fails with a readable
  // message instead of dereferencing an empty result.
  std::string contents(const std::string& path) {
    auto bytes = mac.root.readFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
  }

  // Performs the drop and runs the worker and main queues until the completion came.
  struct Outcome {
    bool started = false;
    // Counted rather than flagged, so that a completion called twice is as visible as one that
    // never came.
    int calls = 0;
    std::optional<Error> error;
  };
  // The completion writes into a local by reference, which works because the queues are drained
  // before the function returns. A refused drop leaves the error empty just as a successful one
  // does, so tests of a refusal must look at started.
  Outcome drop(const std::vector<Url>& urls, const DockEntry& entry, DragOperation operation) {
    Outcome outcome;
    outcome.started = DockFileManagement::performFileDrop(
        urls, entry, operation,
        [&](std::optional<Error> error) {
          ++outcome.calls;
          outcome.error = std::move(error);
        },
        mac.files, mac.workspace, dispatch);
    mac.sim.dispatch.runUntilIdle();
    return outcome;
  }
  DragOperation operation(const std::vector<Url>& urls, const DockEntry& entry, DragOperation allowed,
                          platform::ModifierFlags modifiers = 0) {
    return DockFileManagement::fileDropOperation(urls, entry, allowed, modifiers, mac.files);
  }
};

TEST_F(FileDropTest, OperationTable) {
  const Url note = file(desk + "/note.txt");
  const std::string other = "/Volumes/Stick";
  mac.makeFolder(other);
  // Makes paths under this folder report another volume than the Desktop and Docs, without a
  // second real disk.
  mac.files.setVolumeOverride(other, "stick");
  const Url far = file(other + "/far.txt");
  const DockEntry app{"app-1", "A", Url::fileURL("/Applications/A.app", true), "a", DockEntryKind::app};
  const DockEntry fileTile{"other-2", "n", Url::fileURL(desk + "/note.txt"), std::nullopt,
                           DockEntryKind::file};
  const DockEntry web{"other-3", "w", Url::parse("https://example.com/"), std::nullopt, DockEntryKind::url};
  // Has the folder kind but no URL, so the kind alone must not be enough to accept a drop.
  const DockEntry noURL{"other-4", "Docs", std::nullopt, std::nullopt, DockEntryKind::folder};
  const auto copyMove = DragOperation::copy | DragOperation::move;
  const platform::ModifierFlags option = platform::ModifierFlag::option;

  struct Case {
    const char* what;
    std::vector<Url> urls;
    const DockEntry* entry;
    DragOperation allowed;
    platform::ModifierFlags modifiers;
    DragOperation expected;
  };
  // Within one volume the default is move, and option turns it into copy. One item from another
  // volume makes the whole drop a copy. If the source does not allow the wanted operation, the
  // result can be none: option asks for copy, so a move-only source is declined. The Trash takes
  // move only and ignores option.
  const std::vector<Case> cases{
      {"same volume, option up", {note}, &folder, copyMove, 0, DragOperation::move},
      {"same volume, option down", {note}, &folder, copyMove, option, DragOperation::copy},
      {"other volume", {far}, &folder, copyMove, 0, DragOperation::copy},
      {"one of two on another volume", {note, far}, &folder, copyMove, 0, DragOperation::copy},
      {"source allows copy only", {note}, &folder, DragOperation::copy, 0, DragOperation::copy},
      {"source allows move only, option down",
       {note},
       &folder,
       DragOperation::move,
       option,
       DragOperation::none},
      {"source allows neither", {note}, &folder, DragOperation::generic, 0, DragOperation::none},
      {"trash, move allowed", {note}, &trash, copyMove, option, DragOperation::move},
      {"trash, copy only", {note}, &trash, DragOperation::copy, 0, DragOperation::none},
      {"app tile", {note}, &app, copyMove, 0, DragOperation::none},
      {"file tile", {note}, &fileTile, copyMove, 0, DragOperation::none},
      {"web tile", {note}, &web, copyMove, 0, DragOperation::none},
      {"folder without URL", {note}, &noURL, copyMove, 0, DragOperation::none},
      {"no URLs", {}, &folder, copyMove, 0, DragOperation::none},
      {"a web URL among them",
       {note, *Url::parse("https://example.com/")},
       &folder,
       copyMove,
       0,
       DragOperation::none},
      {"a file that is gone",
       {note, Url::fileURL(desk + "/gone.txt")},
       &trash,
       copyMove,
       0,
       DragOperation::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(operation(c.urls, *c.entry, c.allowed, c.modifiers), c.expected) << c.what;
  }
  // Performing a drop repeats the checks on its sources: one file that is gone refuses the whole
  // list, even though the note beside it exists.
  EXPECT_FALSE(drop({note, Url::fileURL(desk + "/gone.txt")}, folder, DragOperation::move).started);
  EXPECT_FALSE(drop({*Url::parse("https://example.com/")}, trash, DragOperation::move).started);
}

TEST_F(FileDropTest, ValidityTable) {
  const Url inDocs = file(docs + "/inside.txt");
  mac.makeFolder(docs + "/Sub");
  // The link resolves to Docs, so dropping inside.txt on it would put the file where it already
  // is; comparing the unresolved paths would miss that.
  mac.makeSymlink(desk + "/DocsLink", docs);
  const Url note = file(desk + "/note.txt");
  struct Case {
    const char* what;
    Url folder;
    std::vector<Url> sources;
    bool valid;
  };
  // The sibling case guards against comparing paths as plain text: "/Docs/Su" is a text prefix of
  // "/Docs/Sub" but not its parent. That sibling is never created, so this check does not demand
  // that a source exists. An empty source list is valid here, although the operation table
  // declines it.
  const std::vector<Case> cases{
      {"an item from elsewhere", Url::fileURL(docs, true), {note}, true},
      {"no sources", Url::fileURL(docs, true), {}, true},
      {"already directly in the folder", Url::fileURL(docs, true), {inDocs}, false},
      {"the folder itself", Url::fileURL(docs, true), {Url::fileURL(docs, true)}, false},
      {"a folder holding the target", Url::fileURL(docs + "/Sub", true), {Url::fileURL(docs, true)}, false},
      {"the folder through a link", Url::fileURL(desk + "/DocsLink", true), {inDocs}, false},
      {"a sub-folder into its parent", Url::fileURL(docs, true), {Url::fileURL(docs + "/Sub", true)}, false},
      {"a sibling whose name starts alike",
       Url::fileURL(docs + "/Sub", true),
       {Url::fileURL(docs + "/Su", true)},
       true},
      {"a target that is a file", note, {inDocs}, false},
      {"a target that is missing", Url::fileURL(desk + "/Missing", true), {note}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DockFileManagement::isValidFolderDrop(c.folder, c.sources, mac.files), c.valid) << c.what;
  }
}

// The item keeps its name in the folder, so its name must be one path component once decoded.
TEST_F(FileDropTest, ANameThatIsNotOnePathComponentIsDeclined) {
  // Three levels deep, so that the three encoded steps up in the first case lead from z back to
  // the Desktop, where free.txt really is.
  mac.makeFolder(desk + "/x/y/z");
  file(desk + "/free.txt", "free");
  file(desk + "/a/b.txt", "b");
  struct Case {
    const char* kind;
    std::string url;
    std::string source;  // the item the URL names, which stays where it is
  };
  // In the first case the last component decodes to "../../../free.txt". Appended to
  // /Users/tester/Docs it would climb through /Users/tester and /Users to the root and land at
  // /free.txt.
  const Case cases[] = {
      {"percent-encoded \"../\" climbing out", "file://" + desk + "/x/y/z/..%2f..%2f..%2ffree.txt",
       desk + "/free.txt"},
      {"percent-encoded slash", "file://" + desk + "/a%2fb.txt", desk + "/a/b.txt"},
      {"percent-encoded \"..\"", "file://" + desk + "/x/%2e%2e", desk + "/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto url = Url::parse(c.url);
    ASSERT_TRUE(url);
    // Proves that the decoded path names something real, so the refusals below are due to the name
    // and not to an absent file.
    ASSERT_TRUE(mac.files.fileExists(url->path()).exists);
    EXPECT_EQ(operation({*url}, folder, DragOperation::copy | DragOperation::move), DragOperation::none);
    EXPECT_FALSE(drop({*url}, folder, DragOperation::move).started);
    std::optional<Error> error;
    // Calls the transfer directly, bypassing the refusal in performFileDrop, to show that this
    // layer rejects such names by itself and reports through its completion.
    DockFileManagement::moveOrCopyItems(
        {*url}, *folder.url, DragOperation::move, [&](std::optional<Error> e) { error = std::move(e); },
        mac.files, dispatch);
    mac.sim.dispatch.runUntilIdle();
    EXPECT_EQ(error, DockFileManagement::changedItemsError());
    EXPECT_TRUE(exists(c.source));
  }
  // These are the places outside Docs where a climbing name could have put the file.
  EXPECT_FALSE(exists("/free.txt"));
  EXPECT_FALSE(exists(std::string(kHome) + "/free.txt"));
}

// The file system refuses to copy what is no file, folder or link; the Finder reports its error.
TEST_F(FileDropTest, AFifoOrADeviceIsNotCopiedIntoTheFolder) {
  // Maps a simulated path to the real one behind it. The leading slash is dropped because joining
  // an absolute path with the / operator would discard the host root.
  const auto host = [&](const std::string& path) { return (mac.root.hostRoot() / path.substr(1)).string(); };
  ASSERT_EQ(mkfifo(host(desk + "/pipe").c_str(), 0600), 0);
  mac.makeFolder(desk + "/WithPipe");
  // A FIFO one level down must stop the copy as well, so checking just the dropped item's own type
  // would not be enough.
  ASSERT_EQ(mkfifo(host(desk + "/WithPipe/pipe").c_str(), 0600), 0);
  std::vector<std::pair<const char*, std::string>> cases{{"FIFO", desk + "/pipe"},
                                                         {"folder holding a FIFO", desk + "/WithPipe"}};
  // Creating a device node usually needs privileges, so failure here drops the case instead of
  // failing the test.
  if (mknod(host(desk + "/zero").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0) {
    cases.emplace_back("device", desk + "/zero");
  } else {
    std::cout << "[ NOTE ] no device node can be made here; its case is skipped\n";
  }
  for (const auto& [kind, path] : cases) {
    SCOPED_TRACE(kind);
    Outcome copied = drop({Url::fileURL(path)}, folder, DragOperation::copy);
    ASSERT_TRUE(copied.error);
    EXPECT_EQ(copied.error->domain, "NSPOSIXErrorDomain");
    EXPECT_EQ(copied.error->code, ENOTSUP);
    // Cuts the path to its last component with the slash, for example "/WithPipe", and checks that
    // not even a partly copied folder stays behind in Docs.
    EXPECT_FALSE(exists(docs + path.substr(path.rfind('/'))));
  }
}

TEST_F(FileDropTest, MovesAndCopiesIntoTheFolder) {
  const Url a = file(desk + "/a.txt", "A");
  mac.makeFolder(desk + "/Project");
  file(desk + "/Project/readme.md", "R");
  // Two items go in one drop, yet the completion is expected once for the whole list and not once
  // per item.
  Outcome moved = drop({a, Url::fileURL(desk + "/Project", true)}, folder, DragOperation::move);
  EXPECT_TRUE(moved.started);
  EXPECT_EQ(moved.calls, 1);
  EXPECT_FALSE(moved.error);
  EXPECT_FALSE(exists(desk + "/a.txt"));
  EXPECT_EQ(contents(docs + "/a.txt"), "A");
  EXPECT_EQ(contents(docs + "/Project/readme.md"), "R");

  const Url b = file(desk + "/b.txt", "B");
  Outcome copied = drop({b}, folder, DragOperation::copy);
  EXPECT_EQ(copied.calls, 1);
  EXPECT_FALSE(copied.error);
  // A copy leaves its source in place, unlike the move above.
  EXPECT_EQ(contents(desk + "/b.txt"), "B");
  EXPECT_EQ(contents(docs + "/b.txt"), "B");
}

TEST_F(FileDropTest, AMoveAcrossVolumesCopiesThenRemovesTheSource) {
  mac.makeFolder("/Volumes/Stick");
  mac.files.setVolumeOverride("/Volumes/Stick", "stick");
  const Url far = file("/Volumes/Stick/far.txt", "F");
  // The operation table would offer copy for this source, but a move that is asked for explicitly
  // is still carried out as a move.
  Outcome moved = drop({far}, folder, DragOperation::move);
  EXPECT_FALSE(moved.error);
  EXPECT_EQ(contents(docs + "/far.txt"), "F");
  EXPECT_FALSE(exists("/Volumes/Stick/far.txt"));
}

TEST_F(FileDropTest, RefusalsBeforeTheTransferMoveNothing) {
  mac.makeFolder(desk + "/One");
  mac.makeFolder(desk + "/Two");
  const Url first = file(desk + "/One/notes.txt", "1");
  const Url second = file(desk + "/Two/notes.txt", "2");
  const Url free = file(desk + "/free.txt");
  // The unproblematic file is listed first on purpose. If items were checked and moved one at a
  // time, it would be gone before the name clash of the other two was noticed.
  Outcome sameName = drop({free, first, second}, folder, DragOperation::move);
  ASSERT_TRUE(sameName.error);
  EXPECT_EQ(*sameName.error, DockFileManagement::sameNameError());
  // Pins the domain and code as well, since comparing with sameNameError alone would still pass if
  // both changed together.
  EXPECT_EQ(sameName.error->domain, "Velmora.Files");
  EXPECT_EQ(sameName.error->code, 1);

  file(docs + "/report.txt", "old");
  const Url report = file(desk + "/report.txt", "new");
  // Again the free file leads, so the name already taken in Docs has to be found before anything
  // is transferred.
  Outcome existing = drop({free, report}, folder, DragOperation::move);
  ASSERT_TRUE(existing.error);
  EXPECT_EQ(existing.error->code, 2);
  EXPECT_EQ(
      existing.error->description,
      "An item named \u201creport.txt\u201d already exists. Resolve this in Finder; no items were replaced.");
  EXPECT_EQ(contents(docs + "/report.txt"), "old");

  // The folder goes between the drop and the transfer.
  bool started = DockFileManagement::performFileDrop(
      {free}, folder, DragOperation::move, [&](std::optional<Error> error) { existing.error = error; },
      mac.files, mac.workspace, dispatch);
  EXPECT_TRUE(started);
  // The drop was accepted while Docs existed, and the queues have not run yet. Removing the folder
  // now shows that the transfer checks its target again instead of relying on the earlier answer.
  mac.root.removeItem(docs);
  mac.sim.dispatch.runUntilIdle();
  ASSERT_TRUE(existing.error);
  // The variable still held the error of the previous drop, so this value shows that the
  // completion replaced it.
  EXPECT_EQ(*existing.error, DockFileManagement::changedItemsError());
  EXPECT_EQ(existing.error->code, 3);

  // Nothing of any of the three drops moved.
  EXPECT_EQ(contents(desk + "/free.txt"), "x");
  EXPECT_EQ(contents(desk + "/One/notes.txt"), "1");
  EXPECT_EQ(contents(desk + "/Two/notes.txt"), "2");
  EXPECT_EQ(contents(desk + "/report.txt"), "new");
}

TEST_F(FileDropTest, ADanglingLinkAtTheDestinationIsNotReplaced) {
  // The link's target does not exist, so a check that follows links would take the name for free
  // and the move could overwrite the link.
  mac.makeSymlink(docs + "/old.txt", desk + "/long-gone.txt");
  const Url old = file(desk + "/old.txt", "mine");
  Outcome outcome = drop({old}, folder, DragOperation::move);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->code, 2);
  EXPECT_EQ(contents(desk + "/old.txt"), "mine");
  EXPECT_TRUE(exists(docs + "/old.txt"));
  // Together with the line above, this tells a surviving link from a replaced one: the name
  // exists, but following it leads nowhere.
  EXPECT_FALSE(mac.root.fileExists(docs + "/old.txt").exists);  // still the dangling link
}

TEST_F(FileDropTest, ADestinationThatAppearsDuringTheTransferFailsIt) {
  const Url first = file(desk + "/first.txt", "1");
  const Url late = file(desk + "/late.txt", "mine");
  const Url third = file(desk + "/third.txt", "3");
  for (DragOperation op : {DragOperation::move, DragOperation::copy}) {
    SCOPED_TRACE(op == DragOperation::move ? "move" : "copy");
    // Clears what the previous round left in Docs; otherwise the copy round would be refused at
    // the start for a name already taken and never reach the transfer.
    mac.root.removeItem(docs + "/late.txt");
    mac.root.removeItem(docs + "/first.txt");
    // The file appears after the checks at the start have passed, right before late.txt is
    // transferred. The error is therefore EEXIST from the transfer itself, not the code 2 of the
    // earlier name check.
    mac.files.setBeforeTransfer([&](const std::string& from, const std::string& to) {
      if (from == desk + "/late.txt") mac.makeFile(to, "theirs");
    });
    // The move round takes first.txt off the Desktop, so it is written again for the copy round.
    // The other two sources never leave.
    mac.makeFile(desk + "/first.txt", "1");
    Outcome outcome = drop({first, late, third}, folder, op);
    // Removes the hook so that it acts on this drop alone.
    mac.files.setBeforeTransfer(nullptr);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, "NSPOSIXErrorDomain");
    EXPECT_EQ(outcome.error->code, EEXIST);
    EXPECT_EQ(contents(docs + "/late.txt"), "theirs");
    EXPECT_EQ(contents(desk + "/late.txt"), "mine");
    // Items transferred before the failure stay where they are; nothing is rolled back, and the
    // items after it are not attempted.
    EXPECT_EQ(contents(docs + "/first.txt"), "1");
    EXPECT_FALSE(exists(docs + "/third.txt"));
  }
}

TEST_F(FileDropTest, TheSecondOfThreeFailingKeepsTheFirstAndSkipsTheThird) {
  const Url one = file(desk + "/one.txt");
  const Url two = file(desk + "/two.txt");
  const Url three = file(desk + "/three.txt");
  const Error full{"NSPOSIXErrorDomain", ENOSPC,
                   "The operation couldn\u2019t be completed. No space left on device"};
  // The failure is tied to the source path, so the files before and after it would transfer
  // normally if they were reached.
  mac.files.failTransfersOf(desk + "/two.txt", full);
  Outcome outcome = drop({one, two, three}, folder, DragOperation::copy);
  EXPECT_EQ(outcome.calls, 1);
  // The error arrives unchanged, so the user sees the file system's own reason.
  EXPECT_EQ(outcome.error, full);
  EXPECT_TRUE(exists(docs + "/one.txt"));
  EXPECT_FALSE(exists(docs + "/two.txt"));
  EXPECT_FALSE(exists(docs + "/three.txt"));
}

TEST_F(FileDropTest, TheTrashRecyclesUnderFreshNamesAndRefusesCopies) {
  const std::string bin = std::string(kHome) + "/.Trash";
  // Both "notes.txt" and "notes 2.txt" are taken in the Trash, so the next free name for the
  // dropped file is "notes 3.txt".
  file(bin + "/notes.txt", "earlier");
  file(bin + "/notes 2.txt", "earlier too");
  const Url notes = file(desk + "/notes.txt", "now");
  mac.makeFolder(desk + "/Old");

  int copyCalls = 0;
  // Called without the drop helper to count completions separately: a refused drop returns false
  // and must not complete, even after the queues have run.
  EXPECT_FALSE(DockFileManagement::performFileDrop(
      {notes}, trash, DragOperation::copy, [&](std::optional<Error>) { ++copyCalls; }, mac.files,
      mac.workspace, dispatch));
  mac.sim.dispatch.runUntilIdle();
  EXPECT_EQ(copyCalls, 0);
  EXPECT_TRUE(exists(desk + "/notes.txt"));

  Outcome outcome = drop({notes, Url::fileURL(desk + "/Old", true)}, trash, DragOperation::move);
  EXPECT_TRUE(outcome.started);
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_FALSE(outcome.error);
  EXPECT_EQ(contents(bin + "/notes.txt"), "earlier");
  EXPECT_EQ(contents(bin + "/notes 2.txt"), "earlier too");
  EXPECT_EQ(contents(bin + "/notes 3.txt"), "now");
  // No item named Old was in the Trash, so the folder keeps its name.
  EXPECT_TRUE(mac.root.fileExists(bin + "/Old").isDirectory);
  EXPECT_FALSE(exists(desk + "/notes.txt"));

  const Error refused{"NSCocoaErrorDomain", 513, "You don\u2019t have permission."};
  mac.workspace.setRecycleFailure(refused);
  const Url kept = file(desk + "/kept.txt");
  // A failure to recycle reaches the completion as it is, and the item stays on the Desktop.
  EXPECT_EQ(drop({kept}, trash, DragOperation::move).error, refused);
  EXPECT_TRUE(exists(desk + "/kept.txt"));
}

}  // namespace
}  // namespace velmora
