/*
 * Asks the simulated Launch Services which app takes which document, which bundle a URL names, and
 * what comes of opening documents with a chosen app. The scene adds apps that differ in what they
 * declare, and the fixture writes the documents to disk, because a missing file changes the
 * answer. Questions are answered on the spot, while openURLs() keeps a record of the request and
 * reports to its handler once the virtual dispatch runs.
 */
#include <gtest/gtest.h>

#include "sim/SimLaunchServices.h"
#include "sim/SimTestSupport.h"

namespace velmora::sim {
namespace {

using platform::kFnfErr;
using platform::kLSAcceptDefault;
using platform::kLSApplicationNotFoundErr;
using platform::kLSRolesAll;
using platform::kNoErr;
using platform::LSAcceptance;
using testing::sceneFromJson;
using testing::SimTestMac;

// Apps that declare their documents in different ways, beside the default scene's TextEdit (txt and
// rtf by extension, plain text and RTF by type).
const char* kScene = R"({"apps": [
  {"bundleIdentifier": "local.qa.Writer", "name": "Writer",
   "documentTypes": [{"contentTypes": ["public.text"]}]},
  {"bundleIdentifier": "local.qa.Anything", "name": "Anything",
   "documentTypes": [{"extensions": ["*"]}]},
  {"bundleIdentifier": "local.qa.Folders", "name": "Folders",
   "documentTypes": [{"contentTypes": ["public.folder"]}]},
  {"bundleIdentifier": "local.qa.Shouty", "name": "Shouty",
   "documentTypes": [{"extensions": ["LOG"]}]},
  {"bundleIdentifier": "local.qa.Plain", "name": "Plain", "running": true}
]})";

// Members are built in the order they are declared: `sim` has to come before `documents`, which is
// computed from its home folder, and the constructor body then fills that folder. `documents` ends
// in a slash, so file names are appended as they are.
class SimLaunchServicesTest : public ::testing::Test {
 protected:
  SimLaunchServicesTest() {
    for (const char* name : {"notes.txt", "NOTES.TXT", "readme.md", "page.html", "photo.png", "data.xyz",
                             "server.log", "Makefile"}) {
      EXPECT_TRUE(sim.root().writeFileAtomically(documents + name, std::vector<uint8_t>{'x'})) << name;
    }
    EXPECT_TRUE(sim.root().createDirectories(documents + "Projects"));
  }

  Url document(const std::string& name) const { return Url::fileURL(documents + name); }
  // The `true` marks the URL as a directory, which an app bundle is. Nothing here checks that the
  // app exists, and the failure cases rely on that.
  static Url app(const std::string& name) { return Url::fileURL("/Applications/" + name + ".app", true); }
  // The answer has two parts: the status tells whether the question could be answered, the flag
  // whether the app takes the item. A plain refusal is therefore {kNoErr, false} and no error.
  LSAcceptance accepts(const Url& item, const Url& target, platform::LSRolesMask roles = kLSRolesAll) {
    return sim.mac.launchServices().canURLAcceptURL(item, target, roles, kLSAcceptDefault);
  }

  SimTestMac sim{sceneFromJson(kScene)};
  const std::string documents = sim.mac.homeFolder() + "/Documents/";
  const Url textEdit = Url::fileURL("/System/Applications/TextEdit.app", true);
};

TEST_F(SimLaunchServicesTest, AnAppAcceptsTheExtensionsAndTypesItsInfoPlistDeclares) {
  struct Case {
    std::string document;
    Url app;
    bool expected;
  };
  // Types match by conformance: Writer declares just public.text and still takes Markdown and
  // HTML. The "*" of Anything covers even Makefile, which has no extension, and Shouty's "LOG"
  // matches server.log, so case is ignored in the declaration as well as in the file name.
  const Case cases[] = {
      {"notes.txt", textEdit, true},       {"NOTES.TXT", textEdit, true},  // extensions compare without case
      {"photo.png", textEdit, false},      {"readme.md", textEdit, true},  // Markdown is plain text
      {"readme.md", app("Writer"), true},  {"page.html", app("Writer"), true},
      {"photo.png", app("Writer"), false}, {"data.xyz", app("Writer"), false},
      {"data.xyz", app("Anything"), true}, {"Makefile", app("Anything"), true},
      {"server.log", app("Shouty"), true}, {"Projects", app("Folders"), true},
      {"Projects", textEdit, false},       {"notes.txt", app("Folders"), false},
      {"notes.txt", app("Plain"), false},  // declares no documents at all
  };
  for (const auto& c : cases) {
    EXPECT_EQ(accepts(document(c.document), c.app), (LSAcceptance{kNoErr, c.expected}))
        << c.document << " with " << c.app.lastPathComponent();
  }
}

TEST_F(SimLaunchServicesTest, RolesAndFailures) {
  // Scene apps declare their documents in the viewer role.
  EXPECT_EQ(accepts(document("notes.txt"), textEdit, platform::kLSRolesViewer), (LSAcceptance{kNoErr, true}));
  // The editor role alone is refused, though without an error. The default mask of accepts() holds
  // all roles, the viewer's among them, which is why the table above needs no role.
  EXPECT_EQ(accepts(document("notes.txt"), textEdit, platform::kLSRolesEditor),
            (LSAcceptance{kNoErr, false}));

  // The same status stands for a missing document and a missing app. A target that exists but is
  // no app, such as the Projects folder, gets a status of its own.
  EXPECT_EQ(accepts(document("gone.txt"), textEdit).status, kFnfErr);
  EXPECT_EQ(accepts(document("notes.txt"), app("Missing")).status, kFnfErr);
  EXPECT_EQ(accepts(document("notes.txt"), Url::fileURL(documents + "Projects", true)).status,
            kLSApplicationNotFoundErr);
  // A web URL gets a plain no instead of a file error, although its path ends in .txt.
  EXPECT_EQ(accepts(*Url::parse("https://example.com/notes.txt"), textEdit), (LSAcceptance{kNoErr, false}));
}

TEST_F(SimLaunchServicesTest, BundleIdentifierOfABundleURL) {
  auto& launchServices = sim.mac.launchServices();
  EXPECT_EQ(launchServices.bundleIdentifier(textEdit), "com.apple.TextEdit");
  EXPECT_EQ(launchServices.bundleIdentifier(app("Writer")), "local.qa.Writer");
  // A plain folder, a document and a missing app all give nullopt, so the result does not tell
  // which of these it was.
  EXPECT_EQ(launchServices.bundleIdentifier(Url::fileURL(documents + "Projects", true)), std::nullopt);
  EXPECT_EQ(launchServices.bundleIdentifier(document("notes.txt")), std::nullopt);
  EXPECT_EQ(launchServices.bundleIdentifier(app("Missing")), std::nullopt);
}

TEST_F(SimLaunchServicesTest, OpenWithIsRecordedAndCompletesLaterOffTheMainThread) {
  auto& launchServices = sim.mac.launchServices();
  struct Completion {
    std::optional<platform::RunningApplication> opener;
    std::optional<Error> error;
    bool onMainThread = true;
  };
  std::vector<Completion> completions;
  // The thread is noted while the handler runs; asked after the queue has been drained,
  // isMainThread() would describe the test instead.
  auto record = [&](std::optional<platform::RunningApplication> opener, std::optional<Error> error) {
    completions.push_back({std::move(opener), std::move(error), sim.dispatch.isMainThread()});
  };

  launchServices.openURLs({document("notes.txt")}, app("Plain"), {}, record);
  EXPECT_TRUE(completions.empty());
  const Error failure{"NSCocoaErrorDomain", 256, "The document could not be opened."};
  // Set while the first request is still pending, and that one completes without an error all the
  // same: the outcome is settled when openURLs() is called, not when the handler runs.
  launchServices.setOpenFailure(failure);
  launchServices.openURLs({document("data.xyz")}, app("Anything"), {.activates = false}, record);
  EXPECT_TRUE(completions.empty());

  sim.dispatch.runUntilIdle();
  ASSERT_EQ(completions.size(), 2u);
  ASSERT_TRUE(completions[0].opener);  // Plain runs
  EXPECT_EQ(completions[0].opener->bundleIdentifier, "local.qa.Plain");
  EXPECT_EQ(completions[0].error, std::nullopt);
  // Success and failure both arrive off the main thread, so a handler that needs the main thread
  // must dispatch there itself.
  EXPECT_FALSE(completions[0].onMainThread);
  EXPECT_EQ(completions[1].opener, std::nullopt);
  EXPECT_EQ(completions[1].error, failure);
  EXPECT_FALSE(completions[1].onMainThread);

  using Request = SimLaunchServices::OpenRequest;
  // The failed request is in the record too: it tells what was asked, not what was opened. The
  // options are compared along with the URLs, with {} for the defaults.
  EXPECT_EQ(launchServices.openRequests(),
            (std::vector<Request>{{{document("notes.txt")}, app("Plain"), {}},
                                  {{document("data.xyz")}, app("Anything"), {.activates = false}}}));
}

}  // namespace
}  // namespace velmora::sim
