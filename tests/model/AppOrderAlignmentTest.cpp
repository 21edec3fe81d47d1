/*
 * Checks two steps that bring Dock entries into line with the ordered file URLs of a live Dock.
 * The first fixture hands entries and an optional live list to orderAppsLikeNativeDock and expects
 * either the apps rearranged among their own slots or the input back untouched. The second passes
 * one fixed DockPreferences through reconcileWithNativeDock and looks at which entries survive,
 * how the signature grows and which settings come through. Both read disk state from a
 * ModelTestMac, so a test has to make its bundles and links before it calls the code.
 */
#include <gtest/gtest.h>

#include "model/AppOrderAlignment.h"
#include "model/ModelTestMac.h"

namespace velmora {
namespace {

using namespace testing_support;

const std::string kFinderPath = "/System/Library/CoreServices/Finder.app";

// Builds the URL with the same flag as live() does, so one path gives equal URLs on both sides.
// Without a bundleID the entry can be matched by path alone.
DockEntry app(std::string id, std::string title, const std::string& path,
              std::optional<std::string> bundleID = {}) {
  return {std::move(id), std::move(title), Url::fileURL(path, true), std::move(bundleID), DockEntryKind::app};
}
DockEntry finder() {
  return app("finder", "Finder", kFinderPath, "com.apple.finder");
}
DockEntry folder() {
  return {"other-3", "Documents", Url::fileURL("/Users/tester/Documents", true), std::nullopt,
          DockEntryKind::folder};
}
DockEntry trash() {
  return {"trash", "Trash", Url::fileURL("/Users/tester/.Trash", true), std::nullopt, DockEntryKind::trash};
}
// The order of the paths is the order of the live Dock, and repeated paths are kept, which the
// duplicate case below depends on.
std::vector<Url> live(std::initializer_list<std::string> paths) {
  std::vector<Url> urls;
  for (const auto& path : paths) urls.push_back(Url::fileURL(path, true));
  return urls;
}

class OrderAppsLikeNativeDock : public ::testing::Test {
 protected:
  ModelTestMac mac;
  DockEntry alpha = app("app-1", "Alpha", "/Applications/Alpha.app");
  DockEntry beta = app("running-local.qa.beta", "Beta", "/Applications/Beta.app", "local.qa.beta");
  // Beta stands before Alpha on purpose: the live lists below mostly name Alpha first, so a
  // reordering shows up and an unwanted one is caught. The list copies alpha and beta, so it has
  // to stay declared after them.
  std::vector<DockEntry> entries{finder(), beta, alpha, folder(), trash()};

  // A nullopt for native means there is no live list, which is a different input from a list that
  // is empty.
  std::vector<DockEntry> order(const std::vector<DockEntry>& list,
                               const std::optional<std::vector<Url>>& native) {
    return orderAppsLikeNativeDock(list, native, mac.files);
  }
};

TEST_F(OrderAppsLikeNativeDock, AppsTakeTheLiveOrderAndEverythingElseKeepsItsPlace) {
  // The apps hold slots 0, 1 and 2 as Finder, Beta, Alpha. The live order refills those slots as
  // Finder, Alpha, Beta, while the folder and the Trash stay at 3 and 4.
  auto ordered = order(entries, live({kFinderPath, "/Applications/Alpha.app", "/Applications/Beta.app"}));
  EXPECT_EQ(ordered, (std::vector<DockEntry>{finder(), alpha, beta, folder(), trash()}));

  // Apps spread among other items only swap places among themselves.
  DockEntry window{"native-window-1", "Report", std::nullopt, std::nullopt, DockEntryKind::window};
  // Here the apps hold slots 0, 1 and 4. Alpha moves into slot 1 and Beta into slot 4, and the
  // folder at 2 and the window at 3 do not shift.
  std::vector<DockEntry> mixed{finder(), beta, folder(), window, alpha, trash()};
  EXPECT_EQ(order(mixed, live({kFinderPath, "/Applications/Alpha.app", "/Applications/Beta.app"})),
            (std::vector<DockEntry>{finder(), alpha, folder(), window, beta, trash()}));
}

TEST_F(OrderAppsLikeNativeDock, MatchesByCanonicalPathNeverByTitle) {
  mac.makeApp("/Applications/Alpha.app", "local.qa.alpha");
  mac.makeSymlink("/Applications/Alpha Link.app", "/Applications/Alpha.app");
  // Two steps lead from this path to the live one: the ".." has to be folded away and the link
  // followed to Alpha.app. Both twins share a title, so only the resolved path can put twinA
  // first.
  DockEntry twinA = app("app-1", "Twin", "/Applications/Tools/../Alpha Link.app");
  DockEntry twinB = app("app-2", "Twin", "/Applications/Beta.app");
  auto ordered = order({finder(), twinB, twinA},
                       live({kFinderPath, "/Applications/Alpha.app", "/Applications/Beta.app"}));
  EXPECT_EQ(ordered, (std::vector<DockEntry>{finder(), twinA, twinB}));
}

// Failing closed means the input comes back in its own order; a partly matching live list never
// leads to a partial reordering.
TEST_F(OrderAppsLikeNativeDock, FailsClosedUnlessTheLiveListDescribesTheAppsExactly) {
  // Has the kind of an app but no file path, so nothing in a live list can match it and the whole
  // list stays as it is.
  DockEntry webApp{"app-9", "Web", urlFrom("https://example.com/"), std::nullopt, DockEntryKind::app};
  DockEntry alphaAgain = app("app-5", "Alpha copy", "/Applications/Alpha.app");
  // Puts an app ahead of Finder. The live list of that case names the same three apps, so the
  // position of Finder alone decides the refusal.
  DockEntry notFinderFirst = app("app-0", "Zed", "/Applications/Zed.app");
  struct Case {
    std::string name;
    std::vector<DockEntry> entries;
    std::optional<std::vector<Url>> native;
  };
  // Comparing counts would not be enough. With Gamma in place of Beta both sides have three apps,
  // and with Alpha listed twice the live side still has three items while Beta is missing. The two
  // lists must hold the same distinct paths, one to one, and both must begin with Finder.
  const std::vector<Case> cases{
      {"no live list", entries, std::nullopt},
      {"an app missing from the live list", entries, live({kFinderPath, "/Applications/Beta.app"})},
      {"an extra live app", entries,
       live({kFinderPath, "/Applications/Alpha.app", "/Applications/Beta.app", "/Applications/Gamma.app"})},
      {"a live app in place of an entry", entries,
       live({kFinderPath, "/Applications/Alpha.app", "/Applications/Gamma.app"})},
      {"the same path twice in the live list", entries,
       live({kFinderPath, "/Applications/Alpha.app", "/Applications/Alpha.app"})},
      {"two entries at one path",
       {finder(), alpha, alphaAgain},
       live({kFinderPath, "/Applications/Alpha.app", "/Applications/Beta.app"})},
      {"an app without a file URL",
       {finder(), webApp, alpha},
       live({kFinderPath, "/Applications/Alpha.app", "/Applications/Beta.app"})},
      {"live list not led by Finder", entries,
       live({"/Applications/Alpha.app", kFinderPath, "/Applications/Beta.app"})},
      {"entries not led by Finder",
       {notFinderFirst, finder(), alpha},
       live({kFinderPath, "/Applications/Zed.app", "/Applications/Alpha.app"})},
      {"no apps at all", {folder(), trash()}, live({})},
  };
  // The expected value is the input itself, so each case also proves that no entry is lost or
  // replaced when the order is refused.
  for (const auto& testCase : cases) {
    EXPECT_EQ(order(testCase.entries, testCase.native), testCase.entries) << testCase.name;
  }
}

TEST_F(OrderAppsLikeNativeDock, IgnoresLiveItemsThatAreNotFiles) {
  std::vector<Url> native = live({kFinderPath, "/Applications/Alpha.app"});
  // The live list becomes Finder, web address, Alpha, Beta. Skipping the address leaves three
  // files for three apps; counting it would make an extra live item and block the reordering.
  native.insert(native.begin() + 1, urlFrom("https://example.com/"));
  native.push_back(Url::fileURL("/Applications/Beta.app", true));
  EXPECT_EQ(order(entries, native), (std::vector<DockEntry>{finder(), alpha, beta, folder(), trash()}));
}

class ReconcileWithNativeDock : public ::testing::Test {
 protected:
  ModelTestMac mac;

  // Mixes apps that can be looked up in a live list with entries that cannot: spacer, separator,
  // folder, file, Trash and an app with a web URL. Alpha carries a bundle identifier and Beta does
  // not, which lets the tests tell matching by identifier from matching by path.
  DockPreferences preferences() {
    DockPreferences parsed;
    parsed.entries = {
        finder(),
        app("app-1", "Alpha", "/Applications/Alpha.app", "local.qa.alpha"),
        app("app-2", "Beta", "/Applications/Beta.app"),
        {"app-6", "", std::nullopt, std::nullopt, DockEntryKind::spacer},
        {"app-9", "Web", urlFrom("https://example.com/"), std::nullopt, DockEntryKind::app},
        {"section-others", "", std::nullopt, std::nullopt, DockEntryKind::separator},
        folder(),
        {"other-4", "Notes", Url::fileURL("/Users/tester/Notes.txt"), std::nullopt, DockEntryKind::file},
        trash()};
    parsed.recentEntries = {app("recent-8", "Recent", "/Applications/Recent.app", "local.qa.recent")};
    // SignatureCarriesTheLiveOrderAndSettingsAreCopied expects exactly these values back, so
    // change them in both places.
    parsed.iconSize = 48;
    parsed.largeSize = 96;
    parsed.magnification = true;
    parsed.autoHide = true;
    parsed.orientation = DockEdge::left;
    parsed.showIndicators = false;
    parsed.showRecents = false;
    parsed.signature = "{parsed}";
    return parsed;
  }

  // Starts from a fresh preferences() on each call, so a test may reconcile several times without
  // one result feeding the next.
  DockPreferences reconcile(const std::vector<Url>& native) {
    return reconcileWithNativeDock(preferences(), native, mac.files, mac.workspace);
  }
};

TEST_F(ReconcileWithNativeDock, DropsAppsTheLiveDockNoLongerShows) {
  // Beta is not live and loses app-2, and the recent app goes for the same reason. The web app
  // app-9 stays because it has no file path to look up.
  DockPreferences reconciled = reconcile(live({kFinderPath, "/Applications/Alpha.app"}));
  EXPECT_EQ(ids(reconciled.entries),
            (std::vector<std::string>{"finder", "app-1", "app-6", "app-9", "section-others", "other-3",
                                      "other-4", "trash"}));
  EXPECT_TRUE(reconciled.recentEntries.empty());

  // Finder stays even when the live list lacks it; a recent app stays while the Dock shows it.
  reconciled = reconcile(live({"/Applications/Recent.app"}));
  EXPECT_EQ(ids(reconciled.entries), (std::vector<std::string>{"finder", "app-6", "app-9", "section-others",
                                                               "other-3", "other-4", "trash"}));
  EXPECT_EQ(ids(reconciled.recentEntries), std::vector<std::string>{"recent-8"});
}

// Alpha was parsed at /Applications/Alpha.app but is live under Utilities. The paths differ, so
// only the identifier local.qa.alpha, given to the bundle at the new path, can keep app-1.
TEST_F(ReconcileWithNativeDock, KeepsAnAppWhoseIdentifierNowNamesALiveApp) {
  mac.makeApp("/Applications/Utilities/Alpha.app", "local.qa.alpha");
  DockPreferences reconciled = reconcile(live({kFinderPath, "/Applications/Utilities/Alpha.app"}));
  EXPECT_EQ(ids(reconciled.entries),
            (std::vector<std::string>{"finder", "app-1", "app-6", "app-9", "section-others", "other-3",
                                      "other-4", "trash"}));
}

TEST_F(ReconcileWithNativeDock, MatchesThroughLinks) {
  mac.makeApp("/Applications/Beta.app", "local.qa.beta");
  mac.makeSymlink("/Applications/Beta Link.app", "/Applications/Beta.app");
  DockPreferences reconciled = reconcile(live({kFinderPath, "/Applications/Beta Link.app"}));
  // Index 1 holds app-2 because app-1, which is not live here, was dropped from in front of it.
  EXPECT_EQ(ids(reconciled.entries)[1], "app-2");
  // The signature records the resolved path, not the link, so reaching the same bundle through a
  // link gives the same text.
  EXPECT_EQ(reconciled.signature, "{parsed}|native:" + kFinderPath + "|/Applications/Beta.app");
}

TEST_F(ReconcileWithNativeDock, SignatureCarriesTheLiveOrderAndSettingsAreCopied) {
  DockPreferences forward =
      reconcile(live({kFinderPath, "/Applications/Alpha.app", "/Applications/Beta.app"}));
  DockPreferences backward =
      reconcile(live({kFinderPath, "/Applications/Beta.app", "/Applications/Alpha.app"}));
  EXPECT_EQ(forward.signature,
            "{parsed}|native:" + kFinderPath + "|/Applications/Alpha.app|/Applications/Beta.app");
  // Swapping two live apps changes the signature but not the entries: reconciling drops apps and
  // leaves the ordering to orderAppsLikeNativeDock.
  EXPECT_NE(forward.signature, backward.signature);
  EXPECT_EQ(ids(forward.entries), ids(backward.entries));
  // An empty live list still adds the marker, so the result differs from the plain parsed
  // signature.
  EXPECT_EQ(reconcile({}).signature, "{parsed}|native:");

  EXPECT_EQ(forward.iconSize, 48);
  EXPECT_EQ(forward.largeSize, 96);
  EXPECT_TRUE(forward.magnification);
  EXPECT_TRUE(forward.autoHide);
  EXPECT_EQ(forward.orientation, DockEdge::left);
  EXPECT_FALSE(forward.showIndicators);
  EXPECT_FALSE(forward.showRecents);
}

// Uses a signature from the real parser instead of the fixed "{parsed}". The one tile is live, so
// reconciling has nothing to drop and the entries must come out equal.
TEST_F(ReconcileWithNativeDock, ParsedSignatureLeadsTheReconciledOne) {
  PlistValue::Dictionary domain{
      {"persistent-apps",
       PlistValue::Array{
           tile(PlistValue(1), "file-tile", {{"file-data", fileData("file:///Applications/Alpha.app/")}})}}};
  DockPreferences parsed = mac.parse(domain);
  DockPreferences reconciled = reconcileWithNativeDock(parsed, live({kFinderPath, "/Applications/Alpha.app"}),
                                                       mac.files, mac.workspace);
  EXPECT_EQ(reconciled.signature.substr(0, reconciled.signature.find("|native:")), parsed.signature);
  EXPECT_EQ(reconciled.entries, parsed.entries);
}

}  // namespace
}  // namespace velmora
