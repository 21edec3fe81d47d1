/*
 * Builds a whole simulated Mac on a disk root and checks what a scene turns into: files and
 * bundles, preference values, running apps and their windows, signals, bookmarks and
 * notifications. Tests that need a failing construction or a root used twice make the DiskRoot and
 * VirtualDispatch themselves, declared before the Mac so that they outlive it; the other
 * SimulatedMac tests let SimTestMac hold everything. Time is virtual, so an app launched later
 * shows its windows only once a test advances the dispatch. The SimEnvironment tests enter through
 * environment variables, which a scoped helper sets and puts back.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "sim/Bookmark.h"
#include "sim/SimEnvironment.h"
#include "sim/SimTestSupport.h"
#include "sim/SimulatedMac.h"

namespace velmora::sim {
namespace {

using testing::sceneFromJson;
using testing::SimTestMac;
using Json = nlohmann::json;

// The macro has to expand to a string literal, because it is joined to the path by
// adjacent-literal concatenation at compile time.
const std::string kCorpusDock = VELMORA_CORPUS_DIR "/dock-preferences/002.plist";

// Reads straight from the host's file system, not through a DiskRoot. A file that cannot be opened
// comes back as an empty vector, just like an empty file.
std::vector<uint8_t> hostFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The braces choose the iterator-range constructor, since a stream iterator does not convert to
  // a byte. Each char becomes a uint8_t, so a byte 0xFF arrives as 255 even where char is signed.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SimulatedMac, LaysOutTheHomeFolderSystemBundlesSceneFilesAndTheDock) {
  SimTestMac sim;
  const DiskRoot& root = sim.root();
  const std::string home = sim.mac.homeFolder();
  for (const std::string folder : {"", "/.Trash", "/Downloads", "/Documents", "/Library/Preferences"}) {
    EXPECT_TRUE(root.fileExists(home + folder).isDirectory) << folder;
  }
  // Looks for Info.plist inside each bundle, because the bundle folder alone would not show that
  // its contents were laid out.
  for (const char* bundle : {kFinderBundlePath, kDockBundlePath, "/System/Applications/TextEdit.app",
                             "/Applications/Safari.app"}) {
    EXPECT_TRUE(root.fileExists(std::string(bundle) + "/Contents/Info.plist").exists) << bundle;
  }
  for (const auto& file : sim.mac.scene().files) {
    // A trailing slash in a scene path asks for a folder and its absence for a file, so the slash
    // itself gives the expected value of isDirectory.
    EXPECT_EQ(root.fileExists(file).isDirectory, file.ends_with("/")) << file;
  }
  EXPECT_EQ(sim.mac.dockPreferencesPath(), home + "/Library/Preferences/com.apple.dock.plist");
  auto& preferences = sim.services().preferences;
  EXPECT_EQ(preferences.copyValue("tilesize", "com.apple.dock"), PlistValue(48));
  // Passing nullopt for the keys asks for the whole domain, which must equal the scene's
  // dictionary. The dereference relies on the default scene carrying Dock preferences.
  EXPECT_EQ(preferences.copyMultiple(std::nullopt, "com.apple.dock"), *sim.mac.scene().dockPreferences);
}

TEST(SimulatedMac, ASceneDockFileLandsOnTheRootByteForByte) {
  // The path is pasted into the JSON unescaped, so it must hold no quotation mark or backslash.
  SimTestMac sim(sceneFromJson(R"({"dockPreferencesFile": ")" + kCorpusDock + R"("})"));
  // Compares raw bytes, so parsing the plist and writing it out again would fail here even with
  // equal values. readFile returns an optional, and an empty one equals no vector, so a missing
  // file fails too. The next check shows that the preferences service can read the same file.
  EXPECT_EQ(sim.root().readFile(sim.mac.dockPreferencesPath()), hostFileBytes(kCorpusDock));
  EXPECT_FALSE(sim.services().preferences.copyMultiple(std::nullopt, "com.apple.dock").empty());
}

// The first scene path lays down "notes" as a plain file and the second, with its slash, asks for
// a folder beneath it. That creation fails with ENOTDIR, whose text ends the message.
TEST(SimulatedMac, AFolderThatCannotBeMadeStopsItNamingTheFolderAndTheReason) {
  DiskRoot scratch = DiskRoot::temporary();
  VirtualDispatch dispatch;
  try {
    // The Mac takes a DiskRoot of its own on the scratch folder, which leaves scratch usable for
    // the host path in the expected message.
    SimulatedMac mac(sceneFromJson(R"({"files": ["/Users/user/notes", "/Users/user/notes/old/"]})"),
                     DiskRoot::at(scratch.hostRoot()), dispatch);
    // Reached only when the constructor returns normally; without it, a layout that wrongly
    // succeeded would pass the test.
    ADD_FAILURE() << "made a folder inside a file";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot create the folder \"/Users/user/notes/old/\" on the disk root \"" +
                  scratch.hostRoot().string() + "\": Not a directory");
  }
}

// The same conflict without the trailing slash: "old" is now a file, so the failure comes from
// writing it and the message names the file instead of a folder.
TEST(SimulatedMac, AFileThatCannotBeWrittenStopsItNamingTheFileTheRootAndTheReason) {
  DiskRoot scratch = DiskRoot::temporary();
  VirtualDispatch dispatch;
  try {
    SimulatedMac mac(sceneFromJson(R"({"files": ["/Users/user/notes", "/Users/user/notes/old"]})"),
                     DiskRoot::at(scratch.hostRoot()), dispatch);
    ADD_FAILURE() << "wrote a file inside a file";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "cannot write \"/Users/user/notes/old\" on the disk root \"" +
                                             scratch.hostRoot().string() + "\": Not a directory");
  }
}

// The scene refuses a bundle at a preference file as written; on a reused root a link may still lead
// there, and the layout stops before the file becomes a folder.
TEST(SimulatedMac, ABundleThatALinkLeadsToAPreferenceFileIsASceneError) {
  // linkTarget is where /Applications/Link.app points, appPath is the bundle path the scene gives,
  // and file is the part of the error that describes where that path ends up.
  struct Case {
    const char* kind;
    const char* linkTarget;
    const char* appPath;
    const char* file;
  };
  // In the second case the link leads only to the folder. The rest of appPath follows it, so
  // /Applications/Link.app/local.tovan.Velmora.plist ends at
  // /Users/user/Library/Preferences/local.tovan.Velmora.plist. The check therefore has to resolve
  // links in the middle of a path, not just at its end.
  const Case cases[] = {
      {"link to the Dock preference file", "/Users/user/Library/Preferences/com.apple.dock.plist",
       "/Applications/Link.app",
       "the Dock preference file \"/Users/user/Library/Preferences/com.apple.dock.plist\""},
      {"link to the preferences folder", "/Users/user/Library/Preferences",
       "/Applications/Link.app/local.tovan.Velmora.plist",
       "Velmora's own preference file \"/Users/user/Library/Preferences/local.tovan.Velmora.plist\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    DiskRoot scratch = DiskRoot::temporary();
    VirtualDispatch dispatch;
    // The first Mac lives only for the block below. It lays out the default scene, so the
    // preferences folder and the Dock file exist before a link is pointed at them.
    const auto folder = scratch.hostRoot() / "root";
    { SimulatedMac first(defaultScene(), DiskRoot::at(folder), dispatch); }
    DiskRoot reused = DiskRoot::at(folder);
    ASSERT_TRUE(reused.createSymlink("/Applications/Link.app", c.linkTarget));
    const auto dockFile = reused.readFile("/Users/user/Library/Preferences/com.apple.dock.plist");
    // Stops here if the file is missing, since two empty optionals would compare equal in the
    // check after the refused layout.
    ASSERT_TRUE(dockFile);
    // nlohmann turns a braced list of string-keyed pairs into an object and other lists into
    // arrays. The additional braces around the three pairs make "apps" an array holding one
    // object, hence "apps[0]" in the message.
    const Json scene = {{"apps", {{{"bundleIdentifier", "x.y"}, {"name", "Y"}, {"path", c.appPath}}}}};
    try {
      SimulatedMac second(sceneFromJson(scene.dump()), std::move(reused), dispatch);
      ADD_FAILURE() << "laid a bundle out at a preference file";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()),
                "scene \"test scene\": \"apps[0].path\" \"" + std::string(c.appPath) + "\" leads to " +
                    c.file + " on the disk root \"" + folder.string() + "\", which would become a folder");
    }
    // Opens the folder afresh, because reused was moved into the second Mac. The Dock file must
    // still hold the bytes read before the attempt.
    EXPECT_EQ(DiskRoot::at(folder).readFile("/Users/user/Library/Preferences/com.apple.dock.plist"),
              dockFile);
    // In the second case this is the path the bundle folder would have taken, so nothing at all
    // may exist there.
    EXPECT_FALSE(
        DiskRoot::at(folder).fileExists("/Users/user/Library/Preferences/local.tovan.Velmora.plist").exists);
  }
}

// Both Macs get the default scene and the same folder. The first changes tilesize to 30 and ends
// with its block, so the second can find 30 only in the file left on the root, not in the scene.
TEST(SimulatedMac, AReusedRootKeepsWhatIsAlreadyThere) {
  DiskRoot scratch = DiskRoot::temporary();
  const auto folder = scratch.hostRoot() / "root";
  VirtualDispatch dispatch;
  std::vector<uint8_t> edited;
  {
    SimulatedMac first(defaultScene(), DiskRoot::at(folder), dispatch);
    first.services().preferences.setValue("tilesize", 30, "com.apple.dock");
    // The bytes are captured after synchronize, so that they include the new value.
    ASSERT_TRUE(first.services().preferences.synchronize("com.apple.dock"));
    edited = *first.diskRoot().readFile(first.dockPreferencesPath());
  }
  SimulatedMac second(defaultScene(), DiskRoot::at(folder), dispatch);
  EXPECT_EQ(second.diskRoot().readFile(second.dockPreferencesPath()), edited);
  EXPECT_EQ(second.services().preferences.copyValue("tilesize", "com.apple.dock"), PlistValue(30));
}

TEST(SimulatedMac, WorkspaceFindsApplicationsByBundleIdentifierOnTheDisk) {
  SimTestMac sim;
  auto& workspace = sim.services().workspace;
  struct Case {
    const char* identifier;
    std::optional<std::string> url;
  };
  // A bundle is a folder, so its URL ends in a slash, and the space in "System Settings.app"
  // appears as %20.
  const Case cases[] = {
      {"com.apple.Safari", "file:///Applications/Safari.app/"},
      {"com.apple.finder", "file:///System/Library/CoreServices/Finder.app/"},
      {"com.apple.dock", "file:///System/Library/CoreServices/Dock.app/"},
      {"com.apple.systempreferences", "file:///System/Applications/System%20Settings.app/"},
      {"com.apple.TextEdit", "file:///System/Applications/TextEdit.app/"},
      {"test.alpha", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto url = workspace.urlForApplication(c.identifier);
    // Compares the text of the URL, which pins down the encoding and the final slash as well as
    // the path.
    EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, c.url) << c.identifier;
  }

  // The index follows the disk, after lookups that filled it: a bundle added to /Applications is
  // found, one removed is not, one whose Info.plist names another identifier answers to that one
  // only, a link to a bundle counts as one, and a bundle registered outside the usual folders is found.
  auto info = [](const char* identifier) {
    // One key is enough for these bundles to be found: CFBundleIdentifier, written as an XML
    // plist.
    return PlistValue(PlistValue::Dictionary{{"CFBundleIdentifier", identifier}}).toXml();
  };
  auto& root = sim.root();
  ASSERT_TRUE(
      root.writeFileAtomically("/Applications/Added.app/Contents/Info.plist", info("local.qa.Added")));
  EXPECT_EQ(workspace.urlForApplication("local.qa.Added"), Url::fileURL("/Applications/Added.app", true));
  ASSERT_TRUE(root.remove("/Applications/Safari.app"));
  EXPECT_FALSE(workspace.urlForApplication("com.apple.Safari"));
  // Rewrites the plist in place, which leaves the list of bundles in /Applications as it was. An
  // index that watched only that list would go on answering to local.qa.Added.
  ASSERT_TRUE(
      root.writeFileAtomically("/Applications/Added.app/Contents/Info.plist", info("local.qa.Renamed")));
  EXPECT_FALSE(workspace.urlForApplication("local.qa.Added"));
  EXPECT_EQ(workspace.urlForApplication("local.qa.Renamed"), Url::fileURL("/Applications/Added.app", true));
  ASSERT_TRUE(
      root.writeFileAtomically("/Volumes/Tools/Linked.app/Contents/Info.plist", info("local.qa.Linked")));
  // Asked before the link exists, this shows that /Volumes/Tools is not searched by itself. Once
  // linked, the bundle answers with the link's path under /Applications, not with the target's.
  EXPECT_FALSE(workspace.urlForApplication("local.qa.Linked"));
  ASSERT_TRUE(root.createSymlink("/Applications/Linked.app", "/Volumes/Tools/Linked.app"));
  EXPECT_EQ(workspace.urlForApplication("local.qa.Linked"), Url::fileURL("/Applications/Linked.app", true));
  ASSERT_TRUE(
      root.writeFileAtomically("/Volumes/Tools/Other.app/Contents/Info.plist", info("local.qa.Other")));
  EXPECT_FALSE(workspace.urlForApplication("local.qa.Other"));
  // Registration makes the bundle findable where it stands, so its URL stays under /Volumes/Tools.
  sim.mac.workspace().registerApplication("/Volumes/Tools/Other.app");
  EXPECT_EQ(workspace.urlForApplication("local.qa.Other"), Url::fileURL("/Volumes/Tools/Other.app", true));
}

TEST(SimulatedMac, RunningAppsComeFromTheSceneInLaunchOrder) {
  SimTestMac sim(sceneFromJson(R"({"apps": [
      {"bundleIdentifier": "com.apple.finder", "name": "Finder",
       "path": "/System/Library/CoreServices/Finder.app", "running": true},
      {"bundleIdentifier": "local.qa.Alpha", "name": "Alpha", "running": true, "hidden": true},
      {"bundleIdentifier": "local.qa.Idle", "name": "Idle"}]})"));
  auto running = sim.services().workspace.runningApplications();
  // The scene does not list the Dock, yet it can appear among the running apps. Dropping it leaves
  // Finder at index 0 and Alpha at index 1; Idle is not marked running and must be absent.
  std::erase_if(running, [](const auto& app) { return app.bundleIdentifier == "com.apple.dock"; });
  ASSERT_EQ(running.size(), 2u);
  EXPECT_EQ(running[0].bundleIdentifier, "com.apple.finder");
  EXPECT_EQ(running[0].bundleURL, Url::fileURL(kFinderBundlePath, true));
  EXPECT_EQ(running[1].localizedName, "Alpha");
  EXPECT_TRUE(running[1].isHidden);
  // Launch order shows in the process identifiers too: an app launched later gets a higher one.
  EXPECT_LT(running[0].processIdentifier, running[1].processIdentifier);
  // The test never advances the virtual clock, so the launch date equals the current time exactly.
  EXPECT_EQ(running[1].launchDate, sim.dispatch.wallNow());
  EXPECT_NE(sim.services().process.processIdentifier(), running[0].processIdentifier);
}

TEST(SimulatedMac, SceneWindowsOpenWithTheirApps) {
  // Alpha's windows cover three states: open, minimized and full screen. windowsOf keeps the
  // scene's order, so the indexes below follow this list.
  SimTestMac sim(sceneFromJson(R"({"apps": [
      {"bundleIdentifier": "local.qa.Alpha", "name": "Alpha", "running": true, "windows": [
        {"title": "Notes", "frame": [100, 80, 600, 400]},
        {"title": "Old", "frame": [200, 80, 600, 400], "minimized": true},
        {"frame": [1440, -180, 1920, 1080], "fullScreen": true}]},
      {"bundleIdentifier": "local.qa.Idle", "name": "Idle", "windows": [{"frame": [0, 0, 10, 10]}]}]})"));
  auto running = sim.services().workspace.runningApplications();
  std::erase_if(running, [](const auto& app) { return app.bundleIdentifier != "local.qa.Alpha"; });
  ASSERT_EQ(running.size(), 1u);
  const auto windows = sim.mac.appWindows().windowsOf(running[0].processIdentifier);
  ASSERT_EQ(windows.size(), 3u);
  EXPECT_EQ(sim.mac.appWindows().window(windows[0])->title, "Notes");
  EXPECT_NE(sim.mac.appWindows().listWindowNumber(windows[0]), 0);
  // A minimized window is still returned by windowsOf but has list number 0, while the open one
  // has a number other than 0.
  EXPECT_EQ(sim.mac.appWindows().listWindowNumber(windows[1]), 0);
  EXPECT_TRUE(sim.mac.appWindows().window(windows[2])->fullScreen);
}

TEST(SimulatedMac, AnAppLaunchedLaterOpensItsSceneWindowsAtTheirFramesAMomentAfter) {
  SimTestMac sim(sceneFromJson(R"({"apps": [
      {"bundleIdentifier": "local.qa.Later", "name": "Later", "windows": [
        {"title": "Main", "frame": [100, 80, 600, 400]}]}]})"));
  for (int launch = 0; launch < 2; ++launch) {
    // The scene gives Later no path, so its bundle lies at /Applications under its name.
    const auto pid = sim.mac.workspace().launchApplication("/Applications/Later.app");
    ASSERT_TRUE(pid);
    // The windows are opened by work scheduled on the virtual dispatch. None exist right after the
    // launch, and advancing by exactly the delay is enough to bring them.
    EXPECT_TRUE(sim.mac.appWindows().windowsOf(*pid).empty());
    sim.dispatch.advance(SimulatedMac::kLaunchedAppWindowsDelay);
    const auto windows = sim.mac.appWindows().windowsOf(*pid);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(sim.mac.appWindows().window(windows[0])->frame, Rect(100, 80, 600, 400));
    // Moved, quit and launched again: the new process's window is back at the scene's frame.
    sim.mac.appWindows().setFrame(windows[0], Rect(1500, 80, 600, 400));
    sim.mac.workspace().quitApplication(*pid);
  }
}

TEST(SimulatedMac, SignalsReachOnlyLiveSimulatedProcesses) {
  SimTestMac sim;
  ProcessTable& table = sim.mac.processTable();
  auto& process = sim.services().process;

  int plain = table.launch({.bundleIdentifier = "local.qa.Plain"});
  // Signal 0 only asks whether the process exists, so plain is still alive for the SIGHUP that
  // follows. kill returns the error code itself, with 0 for success.
  EXPECT_EQ(process.kill(plain, 0), 0);
  EXPECT_EQ(process.kill(plain, SIGHUP), 0);  // the default action ends it
  // A process that has ended keeps its entry in the table, so it can still be looked up here,
  // although signals to it now give ESRCH.
  EXPECT_TRUE(table.application(plain)->isTerminated);
  EXPECT_EQ(process.kill(plain, SIGHUP), ESRCH);
  EXPECT_EQ(process.kill(999999, SIGHUP), ESRCH);
  EXPECT_EQ(process.kill(-1, SIGHUP), ESRCH);  // never "every process"
  // The target is a live process, so the refusal comes from the signal number: EINVAL, not ESRCH.
  EXPECT_EQ(process.kill(table.runningApplications().front().processIdentifier, 99), EINVAL);

  // A handler takes the place of the default action and its return value becomes the result of
  // kill, so this process refuses SIGHUP and lives on.
  int refusing = table.launch({.bundleIdentifier = "local.qa.Refusing"}, [](int) { return EPERM; });
  EXPECT_EQ(process.kill(refusing, SIGHUP), EPERM);
  EXPECT_FALSE(table.application(refusing)->isTerminated);

  // A handler may relaunch its process from inside the signal, as the Dock does.
  int relaunched = 0;
  // Declared before the launch because the handler captures it by reference; by the time a signal
  // runs the handler, it holds the real identifier.
  int restarting = 0;
  restarting = table.launch({.bundleIdentifier = "local.qa.Restarting"}, [&](int) {
    // The handler ends one process and adds another while kill is still delivering to the first,
    // so delivery has to cope with the table changing beneath it.
    table.terminate(restarting);
    relaunched = table.launch({.bundleIdentifier = "local.qa.Restarting"});
    return 0;
  });
  EXPECT_EQ(process.kill(restarting, SIGHUP), 0);
  EXPECT_GT(relaunched, restarting);
  // The record names the process that was signalled, not its replacement, along with the handler's
  // result 0.
  EXPECT_EQ(table.signalLog().back(), (ProcessTable::SignalRecord{restarting, SIGHUP, 0}));
}

TEST(SimulatedMac, FilesAnswerThroughTheDiskRoot) {
  SimTestMac sim;
  auto& files = sim.services().files;
  EXPECT_EQ(files.homeDirectoryForCurrentUser(), Url::fileURL(sim.mac.homeFolder(), true));
  EXPECT_EQ(files.fileExists("/System/Applications/TextEdit.app"), (platform::FileExistence{true, true}));
  EXPECT_FALSE(files.fileExists("/tmp/Notes.txt").exists);
  ASSERT_TRUE(sim.root().createSymlink("/Applications/Web.app", "/Applications/Safari.app"));
  EXPECT_EQ(files.resolvingSymlinksInPath("/Applications/Web.app"), "/Applications/Safari.app");

  const Url textEdit = Url::fileURL("/System/Applications/TextEdit.app", true);
  auto bookmark = files.bookmarkData(textEdit);
  ASSERT_TRUE(bookmark);
  EXPECT_EQ(files.urlByResolvingBookmarkData(*bookmark), textEdit);
  EXPECT_FALSE(files.bookmarkData(Url::fileURL("/Applications/Missing.app", true)));

  // A bookmark of an item that is gone no longer resolves; damaged data never does.
  auto notes = makeBookmarkData("/Users/user/Documents/Notes.txt");
  // This bookmark is made directly from a path instead of through the files service, which must
  // resolve it all the same.
  ASSERT_TRUE(notes);
  EXPECT_EQ(files.urlByResolvingBookmarkData(*notes), Url::fileURL("/Users/user/Documents/Notes.txt"));
  ASSERT_TRUE(sim.root().remove("/Users/user/Documents/Notes.txt"));
  EXPECT_FALSE(files.urlByResolvingBookmarkData(*notes));
  // Keeps the first half of a real bookmark, so the data starts correctly and is then cut off: 100
  // bytes would become 50.
  std::vector<uint8_t> damaged(bookmark->begin(), bookmark->begin() + bookmark->size() / 2);
  EXPECT_FALSE(files.urlByResolvingBookmarkData(damaged));
}

TEST(SimulatedMac, DistributedNotificationsAreRecorded) {
  SimTestMac sim;
  sim.services().notifications.postDistributedNotification("com.apple.dock.prefchanged", std::nullopt, true);
  // Comparing the whole list shows that exactly one post was recorded, with its three arguments
  // unchanged.
  EXPECT_EQ(sim.mac.notifications().posted(),
            (std::vector<SimNotifications::Posted>{{"com.apple.dock.prefchanged", std::nullopt, true}}));
  EXPECT_EQ(sim.mac.notifications().count("com.apple.dock.prefchanged"), 1);
}

// Sets environment variables for one test and puts them back.
class ScopedEnvironment {
 public:
  // Only the pointer to the name is kept, so the name must outlive this object; the string
  // literals used here do.
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv runs, because setenv may invalidate the storage that
    // getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  // Runs on an early return from a failed ASSERT as well, so later tests see the former
  // environment. A variable that was not set is removed, not left empty, since getenv tells the
  // two apart.
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SimEnvironment, ABadSceneStopsBeforeTheDiskRootIsMade) {
  DiskRoot scratch = DiskRoot::temporary();
  const auto sceneFile = scratch.hostRoot() / "bad.json";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // scene is loaded.
  std::ofstream(sceneFile) << R"({"dockPreferencesFile": "missing.plist"})";
  // The test only names this folder and does not create it, so its existence at the end would show
  // that the disk root had been made.
  const auto rootFolder = scratch.hostRoot() / "root";
  ScopedEnvironment scene("VELMORA_SCENE", sceneFile.string());
  ScopedEnvironment root("VELMORA_SIM_ROOT", rootFolder.string());
  VirtualDispatch dispatch;

  auto result = simulatedMacFromEnvironment(dispatch);
  ASSERT_TRUE(std::holds_alternative<Error>(result));
  const std::string& line = std::get<Error>(result).description;
  EXPECT_NE(line.find(sceneFile.string()), std::string::npos) << line;
  // Matches just the end of the path with its closing quotation mark, whatever folder the message
  // puts in front.
  EXPECT_NE(line.find("missing.plist\" does not exist"), std::string::npos) << line;
  EXPECT_FALSE(std::filesystem::exists(rootFolder));
}

TEST(SimEnvironment, AGoodSceneBuildsTheMacOnTheGivenRoot) {
  DiskRoot scratch = DiskRoot::temporary();
  const auto sceneFile = scratch.hostRoot() / "scene.json";
  std::ofstream(sceneFile) << R"({"dockPreferencesFile": ")" << kCorpusDock << R"(", "userName": "mara"})";
  const auto rootFolder = scratch.hostRoot() / "root";
  ScopedEnvironment scene("VELMORA_SCENE", sceneFile.string());
  ScopedEnvironment root("VELMORA_SIM_ROOT", rootFolder.string());
  VirtualDispatch dispatch;

  auto result = simulatedMacFromEnvironment(dispatch);
  // The streamed message is evaluated only on failure. That matters, because std::get<Error>
  // throws while the variant holds a Mac.
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SimulatedMac>>(result))
      << std::get<Error>(result).description;
  auto& mac = *std::get<std::unique_ptr<SimulatedMac>>(result);
  EXPECT_EQ(mac.dockPreferencesPath(), "/Users/mara/Library/Preferences/com.apple.dock.plist");
  // Reads through the host's file system to show that the simulated /Users/mara lies directly
  // beneath the given root folder, with the Dock file copied unchanged.
  EXPECT_EQ(hostFileBytes((rootFolder / "Users/mara/Library/Preferences/com.apple.dock.plist").string()),
            hostFileBytes(kCorpusDock));
}

}  // namespace
}  // namespace velmora::sim
