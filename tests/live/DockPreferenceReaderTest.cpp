/*
 * Exercises the Dock preference reader against a simulated Dock whose preferences, accessibility
 * tree, disk and clock the tests control. A read parses the pins from the preference domain and
 * then checks them against the elements of the running Dock; a failed check leaves the parsed pins
 * standing, while an unreadable domain is answered with the last good result. The outcome shows in
 * the status, native URLs and stored result of a read state that outlives the single read, and in
 * the signature, which has a "|native:" part only after a successful check. Further tests cover
 * the element walk beneath that check and the removal of duplicate elements.
 */
#include <gtest/gtest.h>

#include <functional>

#include "live/DockPreferenceReader.h"
#include "live/DockWalk.h"
#include "model/DockReader.h"
#include "sim/SimDockTestSupport.h"

namespace velmora {
namespace {

using platform::AXElement;
using platform::AXError;
using sim::SimAccessibilityTree;
using sim::SimDockOptions;
using sim::testing::DockWorld;
namespace ax = platform::ax;
namespace st = sim::testing;

std::vector<std::string> entryIDs(const DockPreferences& preferences) {
  std::vector<std::string> ids;
  for (const auto& entry : preferences.entries) ids.push_back(entry.id);
  return ids;
}

// No list and an empty list both come out as an empty vector, so a test that must tell them apart
// asks has_value() itself.
std::vector<std::string> urlStrings(const std::optional<std::vector<Url>>& urls) {
  std::vector<std::string> strings;
  for (const Url& url : urls.value_or(std::vector<Url>{})) strings.push_back(url.absoluteString());
  return strings;
}

// Pins Alpha and Beta, one folder; Alpha and Gamma (not pinned) run.
sim::Scene liveScene() {
  // The numbers given to the tiles return in the entry ids: tiles 1 and 2 become "app-1" and
  // "app-2", folder tile 3 becomes "other-3".
  PlistValue::Dictionary prefs{
      {"persistent-apps",
       PlistValue::Array{st::appTile(1, "/Applications/Alpha.app", "Alpha", "local.test.alpha"),
                         st::appTile(2, "/Applications/Beta.app", "Beta", "local.test.beta")}},
      {"persistent-others", PlistValue::Array{st::folderTile(3, "/Users/tester/Documents", "Documents")}}};
  return st::dockScene(std::move(prefs), {st::sceneApp("local.test.alpha", "Alpha", true),
                                          st::sceneApp("local.test.beta", "Beta", false),
                                          st::sceneApp("local.test.gamma", "Gamma", true)});
}

// The read state belongs to the fixture, so reads within one test build on each other: a later bad
// read can fall back on an earlier good one. Each test starts with a new state.
class DockLiveReadTest : public ::testing::Test {
 protected:
  DockPreferences read(DockWorld& world) { return DockReader::readDockPreferences(world.services(), reads); }

  DockReader::DockReadState reads;
};

TEST_F(DockLiveReadTest, VerifiedReadTakesTheLiveAppOrderAndDropsPinsTheDockNoLongerShows) {
  DockWorld world(liveScene());
  EXPECT_EQ(reads.lastReadStatus(), DockReader::DockReadStatus::notRead);

  DockPreferences first = read(world);
  EXPECT_EQ(reads.lastReadStatus(), DockReader::DockReadStatus::currentNativeVerified);
  // The native list holds the Dock's application items in their order, Finder first. Gamma is in
  // it because it runs, yet it gets no entry below, since the entries come from the pins in the
  // file.
  EXPECT_EQ(urlStrings(reads.lastNativeAppURLs()),
            (std::vector<std::string>{"file:///System/Library/CoreServices/Finder.app/",
                                      "file:///Applications/Alpha.app/", "file:///Applications/Beta.app/",
                                      "file:///Applications/Gamma.app/"}));
  EXPECT_EQ(entryIDs(first),
            (std::vector<std::string>{"finder", "app-1", "app-2", "section-others", "other-3", "trash"}));
  EXPECT_NE(first.signature.find("|native:"), std::string::npos);
  ASSERT_TRUE(reads.lastGoodPreferences());
  EXPECT_EQ(reads.lastGoodPreferences()->signature, first.signature);

  // A pin written to the file after the Dock started is not in the live Dock yet: reconciled away.
  auto prefs = liveScene().dockPreferences.value();
  auto apps = *prefs["persistent-apps"].array();
  apps.push_back(st::appTile(9, "/Applications/Beta.app/../Zeta.app", "Zeta", "local.test.zeta"));
  prefs["persistent-apps"] = PlistValue(apps);
  world.writeDockPreferences(prefs);
  DockPreferences second = read(world);
  EXPECT_EQ(reads.lastReadStatus(), DockReader::DockReadStatus::currentNativeVerified);
  // Were the parsed file returned as it is, "app-9" would stand among the ids; equal ids show that
  // the live list took it out.
  EXPECT_EQ(entryIDs(second), entryIDs(first));
}

// Every way the live check can fail leaves the parsed result unreconciled with status "current",
// and the read never holds the caller past the walk's budget plus one message.
TEST_F(DockLiveReadTest, FailedLiveChecksGiveCurrentWithinTheDeadline) {
  struct Case {
    const char* name;
    std::function<void(DockWorld&)> arrange;
  };
  // Wraps a change to the tree as a case. The change is passed as a launch option, so the Dock is
  // relaunched and the read meets a tree that already has the defect.
  auto customize = [](std::function<void(SimAccessibilityTree&, const sim::SimDockLayout&)> change) {
    return [change](DockWorld& world) {
      world.relaunchDock([&](SimDockOptions& options) { options.customize = change; });
    };
  };
  // The index counts only items of the given subrole, because the decrement is reached only after
  // the subrole matched. Among application items 0 is Finder, 1 Alpha and 2 Beta: for 1, Finder
  // lowers the index to 0 and Alpha is returned. Without a match the result is object 0.
  auto itemWithSubrole = [](const sim::SimDockLayout& layout, std::string_view subrole, int index) {
    for (const auto& item : layout.items) {
      if (item.subrole == subrole && index-- == 0) return item.object;
    }
    return SimAccessibilityTree::ObjectId{0};
  };
  std::vector<Case> cases{
      {"not trusted", [](DockWorld& world) { world.accessibility().setTrusted(false); }},
      {"no Dock process", [](DockWorld& world) { world.dock().quit(); }},
      {"no Trash item",
       [](DockWorld& world) {
         world.relaunchDock([](SimDockOptions& options) { options.showsTrash = false; });
       }},
      {"an app item with a web URL",
       customize([&](SimAccessibilityTree& tree, const sim::SimDockLayout& layout) {
         tree.setAttribute(itemWithSubrole(layout, ax::kApplicationDockItem, 1), ax::kURL,
                           Url::parse("https://example.com/").value());
       })},
      {"an app item without URL",
       customize([&](SimAccessibilityTree& tree, const sim::SimDockLayout& layout) {
         tree.removeAttribute(itemWithSubrole(layout, ax::kApplicationDockItem, 2), ax::kURL);
       })},
      {"no Finder item", customize([&](SimAccessibilityTree& tree, const sim::SimDockLayout& layout) {
         // Item 0 is Finder. Pointing it at another bundle leaves an otherwise complete Dock in
         // which no item has Finder's URL.
         tree.setAttribute(itemWithSubrole(layout, ax::kApplicationDockItem, 0), ax::kURL,
                           Url::fileURL("/Applications/Files.app", true));
       })},
      {"the Trash's subrole unreadable",
       customize([&](SimAccessibilityTree& tree, const sim::SimDockLayout& layout) {
         tree.setAttributeError(itemWithSubrole(layout, ax::kTrashDockItem, 0), ax::kSubrole,
                                AXError::cannotComplete);
       })},
      {"the list's children unreadable",
       customize([](SimAccessibilityTree& tree, const sim::SimDockLayout& layout) {
         tree.setAttributeError(layout.list, ax::kChildren, AXError::cannotComplete);
       })},
      {"a slow Dock whose walk crosses the deadline",
       [](DockWorld& world) { world.dock().tree()->setDefaultLatency(0.05); }},
      {"a walk in time whose item reads cross the deadline",
       [](DockWorld& world) { world.dock().tree()->setDefaultLatency(0.02); }},
      {"a hung Dock", [](DockWorld& world) { world.dock().tree()->setDefaultLatency(1000); }},
      {"one hung item", customize([&](SimAccessibilityTree& tree, const sim::SimDockLayout& layout) {
         // Only Alpha's item hangs, so the walk starts normally and runs into the delay midway,
         // unlike the case above in which every answer is slow.
         tree.setLatency(itemWithSubrole(layout, ax::kApplicationDockItem, 1), 1000);
       })},
      {"the Dock restarting mid-read",
       [](DockWorld& world) {
         int calls = 0;
         // The counter is captured by value in a mutable lambda, so it lives on inside the hook
         // after this function has returned. Comparing with exactly 4 restarts the Dock once, in
         // the middle of the read, and not again on later calls.
         world.accessibility().setCallHook([&world, calls](const sim::SimAXCall& call) mutable {
           if (call.kind == sim::SimAXCall::Kind::copyAttributeValue && ++calls == 4) world.dock().restart();
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    DockWorld world(liveScene());
    c.arrange(world);
    double start = world.dispatch.now();
    DockPreferences preferences = read(world);
    // Time is virtual, so the bound is exact but for rounding, which the 1e-9 absorbs. One message
    // timeout is added to the budget because a message sent just before the budget ends may still
    // use its full timeout.
    EXPECT_LE(world.dispatch.now() - start, kDockWalkBudget + DockReader::kLiveCheckMessagingTimeout + 1e-9);
    EXPECT_EQ(reads.lastReadStatus(), DockReader::DockReadStatus::current);
    EXPECT_FALSE(reads.lastNativeAppURLs().has_value());
    // These are also the ids of a verified read, since file and Dock agree in this scene. The
    // status, the absent native URLs and the signature without "|native:" are what show that the
    // check did not succeed.
    EXPECT_EQ(entryIDs(preferences),
              (std::vector<std::string>{"finder", "app-1", "app-2", "section-others", "other-3", "trash"}));
    EXPECT_EQ(preferences.signature.find("|native:"), std::string::npos);
    ASSERT_TRUE(reads.lastGoodPreferences());
  }
}

TEST_F(DockLiveReadTest, AppURLsGivenAsStringsAndCollidingHashesStillVerify) {
  DockWorld world(st::sceneWithPinnedApps(6, 2));
  world.relaunchDock([](SimDockOptions& options) {
    // All items share one hash, so any step that drops duplicates has to compare the elements
    // themselves; going by the hash alone would leave a single item.
    options.itemHash = 7;
    options.customize = [](SimAccessibilityTree& tree, const sim::SimDockLayout& layout) {
      // Item 0 is Finder, so item 2 is the second app. Its URL is now a plain string, which the
      // read must parse, and the check on index 2 below shows it keeps its place and its %20.
      tree.setAttribute(layout.items[2].object, ax::kURL, layout.items[2].url->absoluteString());
    };
  });
  read(world);
  EXPECT_EQ(reads.lastReadStatus(), DockReader::DockReadStatus::currentNativeVerified);
  EXPECT_EQ(reads.lastNativeAppURLs()->size(), 7u);  // Finder and six apps, none dropped
  EXPECT_EQ(reads.lastNativeAppURLs()->at(2).absoluteString(), "file:///Applications/App%202.app/");
}

TEST_F(DockLiveReadTest, BadReadsAnswerWithTheLastGoodResultOrTheParsedDefaults) {
  DockWorld world(liveScene());
  auto good = liveScene().dockPreferences.value();
  auto broken = good;
  // A string where an array is expected makes the whole read bad, even though the folder array
  // beside it is intact.
  broken["persistent-apps"] = "bad";

  // Before any good read: "unavailable", parsed from what was copied (the broken array as empty).
  world.writeDockPreferences(broken);
  DockPreferences unavailable = read(world);
  EXPECT_EQ(reads.lastReadStatus(), DockReader::DockReadStatus::unavailable);
  EXPECT_EQ(entryIDs(unavailable),
            (std::vector<std::string>{"finder", "section-others", "other-3", "trash"}));
  // A bad read is not stored, although it returned entries; otherwise later failures would be
  // answered with its missing apps.
  EXPECT_FALSE(reads.lastGoodPreferences().has_value());

  world.writeDockPreferences(good);
  DockPreferences verified = read(world);
  EXPECT_EQ(reads.lastReadStatus(), DockReader::DockReadStatus::currentNativeVerified);

  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  std::vector<Case> cases{
      {"a pin array of the wrong type", [&] { world.writeDockPreferences(broken); }},
      {"neither pin array",
       [&] {
         world.writeDockPreferences({{"tilesize", 32}});
       }},
      {"a failed synchronize",
       [&] {
         // The good domain is written back first, so that the failed synchronize is the only thing
         // wrong. Otherwise the broken domain of an earlier case could cause the fallback.
         world.writeDockPreferences(good);
         world.mac->preferenceStore().failNextSynchronizes("com.apple.dock");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    DockPreferences cached = read(world);
    EXPECT_EQ(reads.lastReadStatus(), DockReader::DockReadStatus::cachedDuringReadFailure);
    EXPECT_EQ(cached.signature, verified.signature);
    // The native URLs describe the latest read only. They are cleared even though the entries
    // handed out come from an earlier, verified one.
    EXPECT_FALSE(reads.lastNativeAppURLs().has_value());
  }

  // A good read after bad ones replaces the stored result.
  auto onlyOthers = good;
  // One of the two arrays is enough for a good read; only the lack of both, as in the case above,
  // counts as a failure. The live Dock still shows Alpha and Beta, and apps that the file does not
  // pin do not spoil the check.
  onlyOthers.erase("persistent-apps");
  world.writeDockPreferences(onlyOthers);
  DockPreferences again = read(world);
  EXPECT_EQ(reads.lastReadStatus(), DockReader::DockReadStatus::currentNativeVerified);
  EXPECT_EQ(reads.lastGoodPreferences()->signature, again.signature);
  EXPECT_NE(again.signature, verified.signature);
}

// Reads that keep their work answer exactly what a fresh read gives when the disk or the application
// database changed although the preference domain did not.
TEST_F(DockLiveReadTest, AKeptReadSeesChangesOnTheDiskAndInTheApplicationDatabase) {
  // Writes just an Info.plist with an identifier and a name, which is what makes a directory an
  // app bundle for these cases. The identifier is the one the Zeta pin carries, so the bundle can
  // stand in for the pinned path.
  auto writeBundle = [](DockWorld& world, const std::string& path, const std::string& identifier) {
    const PlistValue::Dictionary info{{"CFBundleIdentifier", identifier}, {"CFBundleName", "Zeta"}};
    ASSERT_TRUE(world.mac->diskRoot().writeFileAtomically(path + "/Contents/Info.plist",
                                                          PlistValue(info).toBinary()));
  };
  struct Case {
    const char* name;
    std::function<void(DockWorld&)> before;  // before the first read
    std::function<void(DockWorld&)> change;  // between the reads
  };
  const std::vector<Case> cases{
      {"a pinned folder deleted",
       [](DockWorld& world) {
         // The folder has to exist before the first read, so that deleting it later changes the
         // answer for the pinned "Projects" tile.
         ASSERT_TRUE(world.mac->diskRoot().createDirectories("/Users/tester/Projects"));
       },
       [](DockWorld& world) { ASSERT_TRUE(world.mac->diskRoot().remove("/Users/tester/Projects")); }},
      {"an app bundle installed", [](DockWorld&) {},
       [&](DockWorld& world) { writeBundle(world, "/Applications/Zeta.app", "local.test.zeta"); }},
      {"an app bundle removed",
       [&](DockWorld& world) { writeBundle(world, "/Applications/Zeta.app", "local.test.zeta"); },
       [](DockWorld& world) { ASSERT_TRUE(world.mac->diskRoot().remove("/Applications/Zeta.app")); }},
      {"an app registered",
       [&](DockWorld& world) { writeBundle(world, "/Users/tester/Zeta.app", "local.test.zeta"); },
       [](DockWorld& world) { world.mac->workspace().registerApplication("/Users/tester/Zeta.app"); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    sim::Scene scene = liveScene();
    auto& prefs = *scene.dockPreferences;
    auto apps = *prefs["persistent-apps"].array();
    // No case puts a bundle at this path. The identifier ties the pin to a Zeta.app that appears,
    // vanishes or is registered elsewhere, so the answer changes while the pin itself stays the
    // same.
    apps.push_back(st::appTile(7, "/Applications/Old/Zeta.app", "Zeta", "local.test.zeta"));
    prefs["persistent-apps"] = PlistValue(apps);
    auto others = *prefs["persistent-others"].array();
    // A plain file tile: whether it is a folder is asked of the disk.
    others.push_back(st::tile(
        8, "file-tile",
        {{"file-label", "Projects"}, {"file-data", st::fileData("file:///Users/tester/Projects/")}}));
    prefs["persistent-others"] = PlistValue(others);
    DockWorld world(std::move(scene));
    // Runs after the world is built, because it works on that world's disk, and before the first
    // read, which must already see its result.
    test.before(world);

    // One memo serves the three reads of a case and is new for the next, so nothing kept from
    // another world can leak in. The first read has nothing to compare with and counts as changed;
    // the second repeats it and does not.
    DockReader::DockReadMemo memo;
    const DockPreferences first = DockReader::readDockPreferences(world.services(), reads, memo);
    EXPECT_TRUE(memo.resultChanged);
    EXPECT_EQ(DockReader::readDockPreferences(world.services(), reads, memo).signature, first.signature);
    EXPECT_FALSE(memo.resultChanged);
    test.change(world);
    const DockPreferences kept = DockReader::readDockPreferences(world.services(), reads, memo);
    EXPECT_TRUE(memo.resultChanged);
    // This read has no memo and starts from scratch, which makes it the reference that the kept
    // read must equal.
    const DockPreferences fresh = read(world);
    // Guards the comparison after it: if the change had no effect, kept and fresh would agree and
    // prove nothing.
    EXPECT_NE(kept.signature, first.signature);
    EXPECT_EQ(kept.signature, fresh.signature);
    EXPECT_EQ(kept.entries, fresh.entries);
    EXPECT_EQ(kept.recentEntries, fresh.recentEntries);
  }
}

// A kept read says when it hands out something else than the read before it: a bad read answered
// with the last good result, and the good read after it, each count as changed.
TEST_F(DockLiveReadTest, AKeptReadTellsWhenItsResultChanged) {
  DockWorld world(liveScene());
  auto good = liveScene().dockPreferences.value();
  auto broken = good;
  broken["persistent-apps"] = "bad";
  DockReader::DockReadMemo memo;
  std::vector<bool> changed;
  const PlistValue::Dictionary* written = nullptr;
  for (const auto* domain : {&good, &good, &broken, &broken, &good, &good}) {
    // Compares addresses, so the domain is written only when the sequence switches. The six reads
    // make three writes, before the first, third and fifth, and every second read meets an
    // untouched file.
    if (domain != written) world.writeDockPreferences(*domain);
    written = domain;
    DockReader::readDockPreferences(world.services(), reads, memo);
    changed.push_back(memo.resultChanged);
  }
  // The fourth value is true although that read returns the same stored result as the third: an
  // answer taken from the last good result counts as changed every time. Only a good read that
  // repeats a good one, the second and the sixth, is unchanged.
  EXPECT_EQ(changed, (std::vector<bool>{true, false, true, true, true, false}));
}

// Nothing was ever read successfully, so there is no stored result to fall back on. The answer is
// the parser's own: the fixed entries without any pins, and an icon size of 64.
TEST_F(DockLiveReadTest, FreshAccountWithoutPinArraysIsUnavailableWithTheParserDefaults) {
  DockWorld world(st::dockScene({}, {}));
  DockPreferences preferences = read(world);
  EXPECT_EQ(reads.lastReadStatus(), DockReader::DockReadStatus::unavailable);
  EXPECT_EQ(entryIDs(preferences), (std::vector<std::string>{"finder", "section-others", "trash"}));
  EXPECT_EQ(preferences.iconSize, 64);
}

// The walk's element and depth limits, on the Dock's own tree with leaves or a chain of groups added
// under the application element.
class DockElementWalkTest : public DockLiveReadTest {
 protected:
  DockElementWalkTest() : world_(st::sceneWithPinnedApps(3)) {}

  // Makes a new element for the Dock's process at each call. Tests may still compare it with a
  // walked element, since equality goes by the element meant and not by the handle. The timeout is
  // set here because the walk passes the root's on to the elements it finds.
  AXElement root() {
    AXElement dock = world_.accessibility().createApplication(world_.dock().processIdentifier().value());
    world_.accessibility().setMessagingTimeout(dock, DockReader::kLiveCheckMessagingTimeout);
    return dock;
  }
  // The 2 stands for the application element and the Dock's list; the rest are the list's items.
  // It holds only while nothing has been added to the tree, so tests call it before adding or
  // allow for what they added.
  std::size_t dockElementCount() { return 2 + world_.dock().layout()->items.size(); }
  void addLeaves(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      world_.dock().tree()->addNode(SimAccessibilityTree::kApplicationObject, ax::kGroupRole);
  }
  // Nests each group in the one before it. With the application element at depth 0, the last group
  // lies at exactly the given depth.
  void addChain(int depth) {
    auto parent = SimAccessibilityTree::kApplicationObject;
    for (int level = 0; level < depth; ++level)
      parent = world_.dock().tree()->addNode(parent, ax::kGroupRole);
  }
  std::optional<std::vector<AXElement>> walk() { return collectDockElements(root(), world_.services()); }

  DockWorld world_;
};

TEST_F(DockElementWalkTest, CollectsUpTo900ElementsInBreadthFirstOrder) {
  // Fills the tree to exactly the limit, the largest size that must still succeed.
  addLeaves(kDockWalkElementLimit - dockElementCount());
  auto elements = walk();
  ASSERT_TRUE(elements.has_value());
  EXPECT_EQ(elements->size(), kDockWalkElementLimit);
  EXPECT_EQ(elements->front(), root());
  EXPECT_EQ(elements->at(1).object(), world_.dock().layout()->list);  // depth 1 before depth 2
  // The leaves were added last but lie at depth 1, so a breadth-first walk takes them before the
  // Dock's items at depth 2. The last item therefore ends the list; a depth-first walk would end
  // with a leaf.
  EXPECT_EQ(elements->back(), world_.dock().tree()->element(world_.dock().layout()->items.back().object));
  read(world_);
  EXPECT_EQ(reads.lastReadStatus(), DockReader::DockReadStatus::currentNativeVerified);

  // One element too many makes the walk fail as a whole instead of returning the first 900, and
  // the read then falls back to the parsed pins.
  addLeaves(1);
  EXPECT_FALSE(walk().has_value());
  read(world_);
  EXPECT_EQ(reads.lastReadStatus(), DockReader::DockReadStatus::current);
}

TEST_F(DockElementWalkTest, FailsWith900CollectedAndARepeatedElementStillQueued) {
  addLeaves(kDockWalkElementLimit - dockElementCount());
  auto layout = world_.dock().layout().value();
  // The last item now names the first one as its child. There are still only 900 different
  // elements, but something is left in the queue when the limit is reached, and that alone fails
  // the walk.
  world_.dock().tree()->setChildren(layout.items.back().object, {layout.items.front().object});
  EXPECT_FALSE(walk().has_value());
}

TEST_F(DockElementWalkTest, ElementsDownToDepthSevenAreCollectedAndDeeperFails) {
  addChain(7);
  auto elements = walk();
  ASSERT_TRUE(elements.has_value());
  EXPECT_EQ(elements->size(), dockElementCount() + 7);

  // The second chain stands beside the first, and only its last group lies at depth 8. That one
  // element fails the whole walk rather than being left out.
  addChain(8);
  EXPECT_FALSE(walk().has_value());
}

TEST_F(DockElementWalkTest, RootWithoutChildrenOrWithUnreadableChildren) {
  auto tree = world_.dock().tree();
  // An empty list of children is a proper answer, so the walk succeeds with the root alone. The
  // errors below, noValue among them, and a value of the wrong type are failures instead, and must
  // not be taken for an empty Dock.
  tree->setChildren(SimAccessibilityTree::kApplicationObject, {});
  auto alone = walk();
  ASSERT_TRUE(alone.has_value());
  EXPECT_EQ(*alone, std::vector<AXElement>{root()});

  for (auto error : {AXError::noValue, AXError::cannotComplete}) {
    tree->setAttributeError(SimAccessibilityTree::kApplicationObject, ax::kChildren, error);
    EXPECT_FALSE(walk().has_value());
  }
  tree->setAttribute(SimAccessibilityTree::kApplicationObject, ax::kChildren, "not a list");
  EXPECT_FALSE(walk().has_value());
}

TEST_F(DockElementWalkTest, GivesEveryElementTheRootsTimeoutBeforeAskingIt) {
  auto elements = walk().value();
  for (const AXElement& element : elements) {
    EXPECT_DOUBLE_EQ(element.messagingTimeout(), DockReader::kLiveCheckMessagingTimeout);
  }
}

TEST(UniqueElements, DropsElementsEqualToAnEarlierOneAndKeepsHashTwins) {
  // The second number tells elements apart and the third is their hash: a and b share hash 5 but
  // are different elements, while aAgain equals a through another handle.
  AXElement a(1, 10, 5), b(1, 11, 5), aAgain(1, 10, 5), c(1, 12, 6);
  auto unique = uniqueElements({a, b, aAgain, c});
  ASSERT_EQ(unique.size(), 3u);
  // Comparing handles shows which of two equal elements was kept: plain equality would also accept
  // aAgain in the place of a.
  EXPECT_TRUE(unique[0].isSameHandle(a));
  EXPECT_TRUE(unique[1].isSameHandle(b));
  EXPECT_TRUE(unique[2].isSameHandle(c));
}

}  // namespace
}  // namespace velmora
