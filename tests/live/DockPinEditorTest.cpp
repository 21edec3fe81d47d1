/*
 * Checks how Dock pin edits are written, signalled and confirmed, using a simulated Mac on a
 * virtual clock. An edit compares two snapshots of the preferences, writes the changed array,
 * sends the Dock a hang-up signal and then polls until a new Dock process shows the result or five
 * seconds have passed. Everything up to the signal happens inside the call; only the confirmation
 * needs the clock to advance. The tests change the world at chosen preference copies or inside the
 * signal handler, then compare the completions, the signal log and the file on disk.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "live/DockPinEditor.h"
#include "sim/SimDockTestSupport.h"

namespace velmora {
namespace {

namespace st = sim::testing;
using sim::SimDockOptions;

constexpr std::string_view kDock = "com.apple.dock";
const std::string kAlpha = "/Applications/Alpha.app";
const std::string kBeta = "/Applications/Beta.app";
const std::string kGamma = "/Applications/Gamma.app";

// Expected when the change is on disk but no new Dock has shown it by the deadline. The edit is
// reported as an error although it is kept.
const std::string kSaved =
    "The Dock change was saved, but reloading could not be confirmed. Check Apple's Dock before trying "
    "again.";

// Code 2 marks the editor's own errors. The planner's refusals use the same domain with code 1, as
// the last test checks.
Error editorError(std::string sentence) {
  return {"Velmora.PinEdit", 2, std::move(sentence)};
}

// Alpha (1), Beta (2), Gamma (3) and a folder (4), with keys the editor never reads.
PlistValue::Dictionary initialPreferences() {
  // The first argument of each tile is its GUID, and the tests name the pins by it: "app-1" is
  // Alpha and "other-4" is the folder.
  return {{"persistent-apps", PlistValue::Array{st::appTile(1, kAlpha, "Alpha", "local.test.alpha"),
                                                st::appTile(2, kBeta, "Beta", "local.test.beta"),
                                                st::appTile(3, kGamma, "Gamma", "local.test.gamma")}},
          {"persistent-others", PlistValue::Array{st::folderTile(4, "/Users/tester/Documents", "Documents")}},
          {"mod-count", 41},
          {"wvous-br-corner", 14},
          {"trash-full", true}};
}

// The world is declared before the editor, so it is built first and destroyed last: the editor
// works on the world's services for as long as it exists.
struct EditorWorld {
  EditorWorld()
      : world(st::dockScene(initialPreferences(), {st::sceneApp("local.test.alpha", "Alpha", true),
                                                   st::sceneApp("local.test.beta", "Beta", false),
                                                   st::sceneApp("local.test.gamma", "Gamma", false)})),
        editor(world.services(), [] { return 899u; }) {}

  sim::PreferenceStore& preferences() { return world.mac->preferenceStore(); }
  sim::ProcessTable& processes() { return world.mac->processTable(); }

  PlistValue::Dictionary file() {
    // Reads the bytes on disk and not the preference store, so a value that was set but not
    // synchronized does not show up here.
    auto bytes = world.mac->diskRoot().readFile(world.mac->dockPreferencesPath());
    return *PlistValue::fromBytes(bytes.value())->dictionary();
  }
  // The key must be present and hold an array; a missing key makes the lookup throw.
  PlistValue::Array fileSection(std::string_view key) { return *file().at(std::string(key)).array(); }

  std::vector<std::string> appOrder() {
    std::vector<std::string> labels;
    for (const auto& tile : fileSection("persistent-apps"))
      labels.push_back(*tile.find("tile-data")->find("file-label")->string());
    return labels;
  }

  // Counts hang-ups sent to any process, so a signal to a wrong one would be noticed as well.
  std::size_t hangUps() {
    std::size_t count = 0;
    for (const auto& record : processes().signalLog()) count += record.signal == SIGHUP;
    return count;
  }

  std::size_t sets() {
    std::size_t count = 0;
    for (const auto& entry : preferences().log())
      count += entry.kind == sim::PreferenceStore::LogEntry::Kind::set;
    return count;
  }

  // Starts a move of Alpha to the end and records the completions and the busy flag at each poll.
  void moveAlphaToTheEnd() {
    // With no neighbour named, the pin goes to the end: Alpha, Beta, Gamma becomes Beta, Gamma,
    // Alpha. The callback keeps a pointer to this world, which must stay in place until the edit
    // has ended.
    editor.movePin("app-1", std::nullopt, std::nullopt, DockPinSection::apps,
                   [this](std::optional<Error> error) { completions.push_back(std::move(error)); });
  }

  // Runs the virtual clock until the edit has completed or 10 s have passed.
  void runToCompletion() {
    // At most 1000 steps of 0.01 s make the 10 s. An edit that completed inside its call takes no
    // step, and running out of steps is not reported, so callers have to check the completions
    // themselves.
    for (int step = 0; step < 1000 && completions.empty(); ++step) world.dispatch.advance(0.01);
  }

  st::DockWorld world;
  DockPinEditor editor;
  std::vector<std::optional<Error>> completions;
};

TEST(DockPinEditor, AMoveIsWrittenAndConfirmedOnceANewDockShowsIt) {
  EditorWorld w;
  const int oldDock = w.world.dock().processIdentifier().value();
  w.moveAlphaToTheEnd();
  EXPECT_TRUE(w.editor.busy());
  EXPECT_TRUE(w.completions.empty());
  // The signal is sent and the new order is on disk before the clock has moved. What is still
  // pending is only the proof that a Dock has taken it over.
  EXPECT_EQ(w.hangUps(), 1u);
  EXPECT_EQ(w.appOrder(), (std::vector<std::string>{"Beta", "Gamma", "Alpha"}));

  // The Dock is back after half a second, just before the third poll.
  w.world.dispatch.advance(0.45);
  EXPECT_TRUE(w.editor.busy());
  EXPECT_TRUE(w.completions.empty());
  w.world.dispatch.advance(0.05);
  ASSERT_EQ(w.completions.size(), 1u);
  EXPECT_EQ(w.completions[0], std::nullopt);
  EXPECT_FALSE(w.editor.busy());
  // A new process identifier is part of the confirmation: the old Dock could not prove that the
  // pins were loaded again.
  EXPECT_NE(w.world.dock().processIdentifier().value(), oldDock);
  EXPECT_EQ(w.hangUps(), 1u);
  PlistValue::Dictionary expected = initialPreferences();
  PlistValue::Array apps = *expected.at("persistent-apps").array();
  // Rotating by one moves Alpha behind Gamma. Comparing the whole file then shows that every tile
  // kept its contents and that no other key was touched.
  std::rotate(apps.begin(), apps.begin() + 1, apps.end());
  expected.insert_or_assign("persistent-apps", apps);
  EXPECT_EQ(w.file(), expected);

  // Six seconds go past the five-second deadline, so a timer left running would show up as a
  // second completion.
  w.world.dispatch.advance(6);
  EXPECT_EQ(w.completions.size(), 1u);
}

TEST(DockPinEditor, AMoveOntoItselfWritesNothingAndSignalsNoOne) {
  EditorWorld w;
  w.preferences().clearLog();
  w.editor.movePin("app-2", std::nullopt, "app-2", DockPinSection::apps,
                   [&](std::optional<Error> error) { w.completions.push_back(std::move(error)); });
  // The completion has come without any advance of the clock: with nothing to write there is no
  // reload to wait for.
  EXPECT_EQ(w.completions, (std::vector<std::optional<Error>>{std::nullopt}));
  EXPECT_FALSE(w.editor.busy());
  EXPECT_EQ(w.sets(), 0u);
  EXPECT_EQ(w.hangUps(), 0u);
}

TEST(DockPinEditor, ASecondEditWhileTheFirstReloadsIsRefusedAndTheFirstStillEnds) {
  EditorWorld w;
  w.moveAlphaToTheEnd();
  std::vector<std::optional<Error>> second;
  w.editor.removePinFromPreferences("other-4", DockPinSection::others,
                                    [&](std::optional<Error> error) { second.push_back(std::move(error)); });
  // The refusal is delivered inside the call, and only to the second edit's callback. It must not
  // clear the busy flag, which still belongs to the first edit.
  EXPECT_EQ(second,
            (std::vector<std::optional<Error>>{editorError("Wait for the previous Dock change to finish.")}));
  EXPECT_TRUE(w.editor.busy());
  EXPECT_EQ(w.fileSection("persistent-others").size(), 1u);
  w.runToCompletion();
  EXPECT_EQ(w.completions, (std::vector<std::optional<Error>>{std::nullopt}));
}

// Every way an edit can fail before or at its write, and what each leaves on disk: exactly the file
// as it was, every key the editor does not read included.
TEST(DockPinEditor, EditsThatCannotBeMadeSafelyLeaveThePreferencesAsTheyWere) {
  struct Case {
    const char* what;
    // Runs before the move and sets up what will go wrong, either at once or through a hook that
    // waits for a certain preference copy.
    std::function<void(EditorWorld&)> arrange;
    std::string sentence;
  } cases[] = {
      {"no Dock", [](EditorWorld& w) { w.world.dock().quit(); },
       "Apple's Dock could not be identified safely."},
      {"an impostor at another path",
       [](EditorWorld& w) {
         w.world.relaunchDock([](SimDockOptions& o) { o.bundlePath = "/Applications/Dock.app"; });
       },
       "Apple's Dock could not be identified safely."},
      {"the array changed between the snapshots",
       [](EditorWorld& w) {
         w.preferences().setCopyHook([&w](const std::string&, int copy) {
           if (copy != 1) return;
           PlistValue::Dictionary changed = initialPreferences();
           changed.insert_or_assign("persistent-apps", PlistValue::Array{});
           w.world.writeDockPreferences(changed);
         });
       },
       "The Dock changed during the drag. Try again."},
      {"the Dock was locked between the snapshots",
       [](EditorWorld& w) {
         w.preferences().setCopyHook([&w](const std::string&, int copy) {
           // The pins stay the same here and only the lock changes, yet the edit is refused with
           // the same sentence: the snapshots have to agree on more than the array.
           if (copy == 1) w.preferences().setForcedValue(kDock, "contents-immutable", PlistValue(true));
         });
       },
       "The Dock changed during the drag. Try again."},
      {"the write does not synchronize",
       [](EditorWorld& w) {
         w.preferences().setCopyHook([&w](const std::string&, int copy) {
           // Acting at copy 2 lets both snapshots succeed, so the failure meets the synchronize
           // that belongs to the write.
           if (copy == 2) w.preferences().failNextSynchronizes(kDock);
         });
       },
       "macOS could not save the Dock change."},
      {"the Dock refuses the signal",
       [](EditorWorld& w) {
         // The new array is already on disk when the Dock refuses, so the old one has to be put
         // back for the file to match.
         w.world.relaunchDock([](SimDockOptions& o) { o.hangUp = SimDockOptions::HangUp::refuse; });
       },
       "The Dock could not reload its pins. The change was not confirmed."},
      {"the settings cannot be read", [](EditorWorld& w) { w.preferences().failNextSynchronizes(kDock); },
       "Apple's current Dock settings are unavailable."},
  };
  for (const Case& c : cases) {
    EditorWorld w;
    // Taken before the case is arranged, so it is the untouched starting state.
    const PlistValue::Dictionary before = w.file();
    c.arrange(w);
    w.preferences().clearLog();
    w.moveAlphaToTheEnd();
    // Each failure here is known before any polling, so the completion is already there without
    // advancing the clock.
    EXPECT_EQ(w.completions, (std::vector<std::optional<Error>>{editorError(c.sentence)})) << c.what;
    EXPECT_FALSE(w.editor.busy()) << c.what;
    w.world.dispatch.advance(6);
    EXPECT_EQ(w.completions.size(), 1u) << c.what;
    w.preferences().setCopyHook({});
    // A later synchronize of anyone's must not bring the failed change to disk either.
    EXPECT_TRUE(w.preferences().synchronize(kDock)) << c.what;
    PlistValue::Dictionary after = w.file();
    // In this case the other writer's empty array must survive. Once that is checked, the old pins
    // are put into the copy, so that the comparison below covers the remaining keys.
    if (std::string_view(c.what) == "the array changed between the snapshots") {
      EXPECT_TRUE(after.at("persistent-apps").array()->empty()) << c.what;
      after.insert_or_assign("persistent-apps", before.at("persistent-apps"));
    }
    EXPECT_EQ(after, before) << c.what;
  }
}

// The pins as another writer may store them: every tile's GUID a real of the same value.
PlistValue::Dictionary withRealGUIDs(PlistValue::Dictionary preferences) {
  PlistValue::Array apps;
  for (const PlistValue& tile : *preferences.at("persistent-apps").array()) {
    PlistValue::Dictionary copy = *tile.dictionary();
    // The GUID must still be an integer, as the result is dereferenced unchecked: 1 becomes 1.0.
    // Tiles that were already converted must not be passed in again.
    copy.insert_or_assign("GUID", PlistValue(double(*copy.at("GUID").integer())));
    apps.emplace_back(std::move(copy));
  }
  preferences.insert_or_assign("persistent-apps", std::move(apps));
  return preferences;
}

// The snapshots are compared as the system compares property lists: a GUID of 1.0 is the GUID 1.
TEST(DockPinEditor, PinsRewrittenWithEqualNumbersOfAnotherTypeAreTheSamePins) {
  struct Case {
    const char* what;
    bool afterTheWrite;
  } cases[] = {{"between the snapshots", false}, {"when the new Dock shows the change", true}};
  for (const Case& c : cases) {
    EditorWorld w;
    w.preferences().setCopyHook([&w, &c](const std::string&, int copy) {
      // Beta in front means that the moved order has reached the disk, which tells the polls after
      // the write from the copies before it.
      const bool written = w.appOrder().front() == "Beta";
      // The type check limits the rewrite to once: after it the first GUID is a real, and a second
      // conversion would find no integer to read.
      if ((c.afterTheWrite ? written : copy == 1) &&
          w.file().at("persistent-apps").array()->front().find("GUID")->type() == PlistValue::Type::integer)
        w.world.writeDockPreferences(withRealGUIDs(w.file()));
    });
    w.moveAlphaToTheEnd();
    w.runToCompletion();
    EXPECT_EQ(w.completions, (std::vector<std::optional<Error>>{std::nullopt})) << c.what;
    EXPECT_EQ(w.appOrder(), (std::vector<std::string>{"Beta", "Gamma", "Alpha"})) << c.what;
    // The hook refers to this round's world and case, so it is removed while both still exist.
    w.preferences().setCopyHook({});
  }
}

TEST(DockPinEditor, ARefusedSignalPutsTheOldArrayBackOnlyWhileTheNewOneIsStillThere) {
  EditorWorld w;
  const int dock = w.world.dock().processIdentifier().value();
  // Another program rewrites the pins just as the Dock refuses the signal.
  PlistValue::Dictionary theirs = initialPreferences();
  theirs.insert_or_assign("persistent-apps",
                          PlistValue::Array{st::appTile(9, kGamma, "Gamma", "local.test.gamma")});
  // The handler writes first and refuses second. When the editor learns of the refusal, the file
  // no longer holds the array it wrote, and putting the old one back would destroy the other
  // program's pins.
  w.processes().setSignalHandler(dock, [&](int) {
    w.world.writeDockPreferences(theirs);
    return EPERM;
  });
  w.moveAlphaToTheEnd();
  EXPECT_EQ(w.completions, (std::vector<std::optional<Error>>{editorError(
                               "The Dock could not reload its pins. The change was not confirmed.")}));
  EXPECT_FALSE(w.editor.busy());
  EXPECT_EQ(w.file(), theirs);
}

TEST(DockPinEditor, ADockThatNeverShowsTheChangeEndsAtTheDeadlineWithTheChangeKept) {
  struct Case {
    const char* what;
    std::function<void(SimDockOptions&)> dock;
    std::vector<std::string> appsAfter;
  } cases[] = {
      {"ignores the signal",
       [](SimDockOptions& o) { o.hangUp = SimDockOptions::HangUp::ignore; },
       {"Beta", "Gamma", "Alpha"}},
      {"restarts and rewrites its arrays",
       [](SimDockOptions& o) {
         o.rewritePreferencesOnLaunch = [](PlistValue::Dictionary& domain) {
           PlistValue::Array apps = *domain.at("persistent-apps").array();
           // Dropping the last of Beta, Gamma, Alpha removes Alpha, the pin just moved, so the new
           // Dock shows another array than the one written. The size check keeps further launches
           // from removing more.
           if (apps.size() == 3) apps.pop_back();
           domain.insert_or_assign("persistent-apps", apps);
         };
       },
       {"Beta", "Gamma"}},
  };
  for (const Case& c : cases) {
    EditorWorld w;
    SimDockOptions options = w.world.dock().options();
    c.dock(options);
    w.world.dock().setOptions(options);
    int polls = 0;
    w.preferences().setCopyHook([&](const std::string&, int) { ++polls; });
    const double start = w.world.dispatch.now();
    w.moveAlphaToTheEnd();
    // The copies made inside the call, such as those for the snapshots, are not polls and are left
    // out of the count.
    polls = 0;
    w.runToCompletion();
    EXPECT_EQ(w.completions, (std::vector<std::optional<Error>>{editorError(kSaved)})) << c.what;
    // The tolerance covers the 0.01 s steps of the clock. About 33 polls in 5 s put them roughly
    // 0.15 s apart.
    EXPECT_NEAR(w.world.dispatch.now() - start, 5.0, 0.02) << c.what;
    EXPECT_GE(polls, 32) << c.what;
    EXPECT_LE(polls, 34) << c.what;
    EXPECT_FALSE(w.editor.busy()) << c.what;
    EXPECT_EQ(w.hangUps(), 1u) << c.what;
    // Unlike after a refused signal, the old array is not put back: the first case keeps the moved
    // order, and the second keeps what the Dock made of it.
    EXPECT_EQ(w.appOrder(), c.appsAfter) << c.what;
    EXPECT_EQ(w.file().at("mod-count"), PlistValue(41)) << c.what;
  }
}

TEST(DockPinEditor, StackOptionsAndRemovalsReloadTheDockToo) {
  EditorWorld w;
  std::vector<std::optional<Error>> done;
  auto record = [&](std::optional<Error> error) { done.push_back(std::move(error)); };
  // An option the editor does not take: nothing is signalled, the editor does not become busy and
  // the callback is not called, even after a second.
  w.editor.setStackOption("other-4", "tilesize", 2, record);
  EXPECT_FALSE(w.editor.busy());
  EXPECT_EQ(w.hangUps(), 0u);
  w.world.dispatch.advance(1);
  EXPECT_TRUE(done.empty());

  w.editor.setStackOption("other-4", "showas", 2, record);
  w.world.dispatch.advance(1);
  EXPECT_EQ(done, (std::vector<std::optional<Error>>{std::nullopt}));
  EXPECT_EQ(*w.fileSection("persistent-others")[0].find("tile-data")->find("showas"), PlistValue(2));

  w.editor.removePinFromPreferences("other-4", DockPinSection::others, record);
  w.world.dispatch.advance(1);
  EXPECT_EQ(done.size(), 2u);
  EXPECT_EQ(done.back(), std::nullopt);
  EXPECT_TRUE(w.fileSection("persistent-others").empty());
  // One signal for the accepted option and one for the removal.
  EXPECT_EQ(w.hangUps(), 2u);

  // Planner refusals pass through unchanged.
  w.editor.removePinFromPreferences("other-4", DockPinSection::others, record);
  // The folder is already gone, so the planner refuses at once and its own error, code 1, reaches
  // the callback.
  EXPECT_EQ(done.back(),
            (Error{"Velmora.PinEdit", 1, "The destination pin changed during the drag. Try again."}));
  EXPECT_EQ(w.editor.readPreferences()->at("mod-count"), PlistValue(41));
}

}  // namespace
}  // namespace velmora
