/*
 * Checks how files dropped on a Dock tile are read from the pasteboard, which drag operation an
 * app tile answers with, and whether and how an app opens the files. The first two tests are plain
 * tables over static functions. The rest share a fixture that builds a simulated Mac with
 * documents on its disk, sends calls through that Mac's services, and then reads back what its
 * Launch Services recorded. Completions arrive through the simulated dispatch, so a test must run
 * the queues before it judges them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/DockFileDrops.h"
#include "platform/LaunchServices.h"
#include "platform/Pasteboard.h"
#include "sim/SimPasteboard.h"
#include "sim/SimTestSupport.h"

namespace velmora {
namespace {

using platform::DragOperation;
using platform::PasteboardItem;

// A malformed literal fails the test but still yields a default Url, so the remaining cases run.
Url parsed(std::string_view text) {
  auto url = Url::parse(text);
  EXPECT_TRUE(url) << text;
  return url.value_or(Url());
}

// Carries the plain string type alone, so even text that looks like a path must not count as a
// file.
PasteboardItem textItem(std::string text) {
  PasteboardItem item;
  item.setString(std::move(text), platform::pasteboardType::kString);
  return item;
}

TEST(DockFileDrops, DroppedFileURLsReadsFileURLsOnly) {
  sim::SimPasteboard pasteboard;
  const Url notes = Url::fileURL("/Users/me/notes.txt");
  const Url folder = Url::fileURL("/Users/me/Projects", true);
  const Url web = parsed("https://example.com/page");
  PasteboardItem pin;
  // The item carries two types at once. The table expects its folder back, so a pin type does not
  // hide the file URL beside it.
  pin.setString("app-7", "local.tovan.Velmora.pin");
  pin.setString(folder.absoluteString(), platform::pasteboardType::kFileURL);
  struct Case {
    const char* what;
    std::vector<PasteboardItem> items;
    std::vector<Url> expected;
  };
  const Case cases[] = {
      {"files from Finder, in order",
       {PasteboardItem::withURL(notes), PasteboardItem::withURL(folder)},
       {notes, folder}},
      {"only web addresses", {PasteboardItem::withURL(web)}, {}},
      {"only text", {textItem("/Users/me/notes.txt")}, {}},
      {"a pin item and a web address", {pin, PasteboardItem::withURL(web)}, {folder}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) {
    // One pasteboard serves the whole table, so it is emptied first; otherwise the items of one
    // case could leak into the next.
    pasteboard.clearContents();
    pasteboard.writeObjects(c.items);
    EXPECT_EQ(DockFileDrops::droppedFileURLs(pasteboard), c.expected) << c.what;
  }
  // The same item was read successfully in the first case, so an empty result here comes from the
  // failing read and not from the contents.
  pasteboard.clearContents();
  pasteboard.writeObjects({PasteboardItem::withURL(notes)});
  pasteboard.setURLReadsFail(true);
  EXPECT_TRUE(DockFileDrops::droppedFileURLs(pasteboard).empty());
}

TEST(DockFileDrops, AppDropOperationPrefersCopyThenGeneric) {
  struct Case {
    DragOperation allowed;
    DragOperation expected;
  };
  // Copy wins wherever it is allowed, and generic is the fallback. Move, link and delete never
  // lead to acceptance: generic with move gives generic, while move alone gives none.
  const Case cases[] = {
      {DragOperation::copy | DragOperation::generic, DragOperation::copy},
      {DragOperation::every, DragOperation::copy},
      {DragOperation::generic, DragOperation::generic},
      {DragOperation::generic | DragOperation::move, DragOperation::generic},
      {DragOperation::move, DragOperation::none},
      {DragOperation::link | DragOperation::deleteOperation, DragOperation::none},
      {DragOperation::none, DragOperation::none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DockFileDrops::appDropOperation(c.allowed), c.expected) << static_cast<uint64_t>(c.allowed);
  }
}

// The default scene's TextEdit opens text documents (txt, rtf) and nothing else.
class DocumentsOnAppTiles : public ::testing::Test {
 protected:
  // Creates two documents TextEdit accepts and one it refuses. The checks are EXPECT because a
  // fatal ASSERT returns from the function, which a constructor does not permit.
  DocumentsOnAppTiles() {
    for (const auto& name : {"notes.txt", "report.rtf", "photo.png"}) makeFile(documents + name);
    // A bundle that declares every document but has no identifier.
    PlistValue info(PlistValue::Dictionary{
        {"CFBundleDocumentTypes", PlistValue::Array{PlistValue(PlistValue::Dictionary{
                                      {"CFBundleTypeExtensions", PlistValue::Array{"*"}}})}}});
    // Since the wildcard extension covers the document's type, a refusal by this bundle points to
    // the absent identifier.
    EXPECT_TRUE(sim.root().writeFileAtomically(nameless.path() + "/Contents/Info.plist", info.toXml()));
  }

  void makeFile(const std::string& path) {
    const std::vector<uint8_t> bytes{'x'};
    EXPECT_TRUE(sim.root().writeFileAtomically(path, bytes)) << path;
  }
  // Only builds the URL and does not look at the disk, so tests can also name documents that were
  // never made, such as gone.txt.
  Url document(const std::string& name) const { return Url::fileURL(documents + name); }

  bool canOpen(const std::vector<Url>& urls, const std::optional<Url>& app) {
    return DockFileDrops::canOpenFiles(urls, app, sim.services().files, sim.services().launchServices);
  }
  // Returns whether the open was accepted; the outcome itself comes through the completion, by way
  // of the simulated dispatch.
  bool open(const std::vector<Url>& urls, const std::optional<Url>& app,
            std::function<void(std::optional<Error>)> completion) {
    return DockFileDrops::openFiles(urls, app, std::move(completion), sim.services().files,
                                    sim.services().launchServices, sim.services().dispatch);
  }

  // Must stay ahead of the documents member, whose initializer reads the home folder from it;
  // members are initialized in declaration order.
  sim::testing::SimTestMac sim;
  const std::string documents = sim.mac.homeFolder() + "/Documents/";
  const Url textEdit = Url::fileURL("/System/Applications/TextEdit.app", true);
  const Url nameless = Url::fileURL("/Applications/Nameless.app", true);
};

TEST_F(DocumentsOnAppTiles, CanOpenFilesWhenTheAppAcceptsEveryExistingDocument) {
  struct Case {
    const char* what;
    std::vector<Url> urls;
    std::optional<Url> app;
    bool expected;
  };
  // A single bad document refuses the whole drop: notes.txt with photo.png is false although
  // notes.txt alone is true. An empty list is refused too, rather than passing because nothing in
  // it fails.
  const Case cases[] = {
      {"a text document", {document("notes.txt")}, textEdit, true},
      {"two accepted documents", {document("notes.txt"), document("report.rtf")}, textEdit, true},
      {"a refused type", {document("photo.png")}, textEdit, false},
      {"one refused among several", {document("notes.txt"), document("photo.png")}, textEdit, false},
      {"a document that no longer exists", {document("notes.txt"), document("gone.txt")}, textEdit, false},
      {"a web address", {parsed("https://example.com/notes.txt")}, textEdit, false},
      {"no documents", {}, textEdit, false},
      {"an entry without a URL", {document("notes.txt")}, std::nullopt, false},
      {"an app URL that is no file URL",
       {document("notes.txt")},
       parsed("https://example.com/TextEdit.app"),
       false},
      {"a folder without a bundle identifier", {document("notes.txt")}, Url::fileURL(documents, true), false},
      {"a bundle without an identifier", {document("notes.txt")}, nameless, false},
  };
  for (const auto& c : cases) EXPECT_EQ(canOpen(c.urls, c.app), c.expected) << c.what;
}

TEST_F(DocumentsOnAppTiles, LaunchServicesIsAskedForEveryRoleWithTheDefaultFlags) {
  // An app takes text in one role only: the drop must not be limited to some roles.
  for (const std::string role : {"None", "Viewer", "Editor", "Shell"}) {
    // Each role gets its own bundle and identifier, so an app that takes text in just that role
    // has to be found by the query.
    const Url app = Url::fileURL("/Applications/" + role + " Text.app", true);
    PlistValue info(PlistValue::Dictionary{
        {"CFBundleIdentifier", "local.test.text." + role},
        {"CFBundleDocumentTypes",
         PlistValue::Array{PlistValue(PlistValue::Dictionary{
             {"CFBundleTypeExtensions", PlistValue::Array{"txt"}}, {"CFBundleTypeRole", role}})}}});
    ASSERT_TRUE(sim.root().writeFileAtomically(app.path() + "/Contents/Info.plist", info.toXml()));
    // The same document is passed twice on purpose, to show that repeated URLs are each asked
    // about.
    EXPECT_TRUE(canOpen({document("notes.txt"), document("notes.txt")}, app)) << role;
  }
  const auto queries = sim.mac.launchServices().acceptanceQueries();
  // Four apps times two URLs make eight queries. Merging duplicates or stopping after the first
  // answer would lower the count.
  ASSERT_EQ(queries.size(), 8u);
  for (const auto& query : queries) {
    EXPECT_EQ(query.itemURL, document("notes.txt"));
    EXPECT_EQ(query.roles, platform::kLSRolesAll) << query.targetURL.path();
    EXPECT_EQ(query.flags, platform::kLSAcceptDefault) << query.targetURL.path();
  }
}

TEST_F(DocumentsOnAppTiles, OpenFilesCompletesLaterOnTheMainQueue) {
  int calls = 0;
  // Starts out holding an error, so that finding nullopt later proves the completion ran and
  // reported success.
  std::optional<Error> reported{Error{"unset", 0, ""}};
  bool onMainThread = false;
  ASSERT_TRUE(open({document("notes.txt")}, textEdit, [&](std::optional<Error> error) {
    ++calls;
    reported = std::move(error);
    onMainThread = sim.dispatch.isMainThread();
  }));
  EXPECT_EQ(calls, 0) << "the completion must not run inside openFiles";
  // The request has already been made when openFiles returns; only the completion waits for the
  // queue.
  ASSERT_EQ(sim.mac.launchServices().openRequests().size(), 1u);
  EXPECT_EQ(sim.mac.launchServices().openRequests()[0].urls, std::vector{document("notes.txt")});
  EXPECT_EQ(sim.mac.launchServices().openRequests()[0].applicationURL, textEdit);

  sim.dispatch.runUntilIdle();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(reported, std::nullopt);
  EXPECT_TRUE(onMainThread);
}

TEST_F(DocumentsOnAppTiles, OpenFilesPassesTheWorkspaceErrorOn) {
  const Error failure{"NSCocoaErrorDomain", 256, "The application could not open the document."};
  sim.mac.launchServices().setOpenFailure(failure);
  // Collecting the reports in a list lets one comparison check both the error and that it came
  // exactly once.
  std::vector<std::optional<Error>> reported;
  ASSERT_TRUE(open({document("report.rtf")}, textEdit,
                   [&](std::optional<Error> error) { reported.push_back(error); }));
  sim.dispatch.runUntilIdle();
  EXPECT_EQ(reported, std::vector<std::optional<Error>>{failure});
}

TEST_F(DocumentsOnAppTiles, OpenFilesRefusedAsksNothingAndNeverCompletes) {
  int calls = 0;
  // Each call copies this lambda into a std::function, but the copies capture the same counter by
  // reference.
  auto count = [&](std::optional<Error>) { ++calls; };
  EXPECT_FALSE(open({document("notes.txt"), document("photo.png")}, textEdit, count));
  EXPECT_FALSE(open({document("gone.txt")}, textEdit, count));
  EXPECT_FALSE(open({document("notes.txt")}, std::nullopt, count));
  // Running the queues gives a wrongly scheduled completion the chance to show up before the count
  // is checked.
  sim.dispatch.runUntilIdle();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(sim.mac.launchServices().openRequests().empty());
}

}  // namespace
}  // namespace velmora
