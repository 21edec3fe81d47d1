/*
 * Checks how an app list follows the live Dock's order and how window tokens stay tied to their
 * windows. The order checks give orderAppsLikeNativeDock one fixed five-entry list with different
 * live URL lists, and expect either the two badge apps swapped or the list unchanged. The token
 * checks share a single NativeWindowIdentityTable and build on each other's reads, so their order
 * matters: tokens kept by one check are what a later one compares with.
 */
#include <algorithm>
#include <functional>
#include <optional>

#include "live/NativeWindowIdentityTable.h"
#include "model/AppOrderAlignment.h"
#include "selftest/EntryFixtures.h"
#include "selftest/SelfTestFixtures.h"
#include "selftest/SelfTestGroups.h"

namespace velmora::selftest {

// Stands for one element of the live Dock: only `nativeID` tells two elements apart.
struct WindowIdentity {
  int nativeID = 0;
  // Both test windows carry the same hash and title, so a match made on either would confuse them.
  int reusedHash = 0;
  std::string title;
};

bool sameWindowElement(const WindowIdentity& a, const WindowIdentity& b) {
  return a.nativeID == b.nativeID;
}

namespace {

// Compares tokens by value, whatever their position; an empty `tokens` gives true.
bool sharesNoToken(const std::vector<std::string>& tokens, const std::vector<std::string>& earlier) {
  return std::ranges::none_of(tokens,
                              [&](const std::string& token) { return std::ranges::count(earlier, token); });
}

void runLiveOrderChecks(SelfTestReport& report, platform::Files& files, platform::Workspace& workspace) {
  const DockEntry alpha = badgeAlphaEntry();
  const DockEntry beta = badgeBetaEntry();
  // Finder, the two apps titled alike, a folder and the Trash, and the live Dock showing Finder, beta
  // and alpha.
  const auto ordering = computedOnce([&] {
    // The first base entry serves as Finder and the last as the Trash; `at` throws when the list
    // is empty.
    const std::vector<DockEntry> base = emptyPreferenceEntries(files, workspace);
    return std::vector<DockEntry>{base.at(0), alpha, beta, badgeFolderEntry(), base.at(base.size() - 1)};
  });
  const auto finderURL = computedOnce([&] { return need(ordering).front().url.value(); });
  const auto liveOrder = computedOnce([&] {
    // Beta before alpha, the reverse of `ordering`, so that a reorder shows in the result.
    return std::vector<Url>{need(finderURL), *beta.url, *alpha.url};
  });

  auto ordered = [&](const std::optional<std::vector<Url>>& live) {
    return orderAppsLikeNativeDock(need(ordering), live, files);
  };
  // `live` is a function so that its list, with any `need` it calls, is evaluated inside the
  // check.
  auto keepsList = [&](std::string_view sentence,
                       const std::function<std::optional<std::vector<Url>>()>& live) {
    report.checkSucceeds(sentence, [&] { return ordered(live()) == need(ordering); });
  };

  report.checkSucceeds(
      "the native Dock's live order overrides app launch chronology without moving folders or Trash", [&] {
        std::vector<std::string> ids;
        for (const DockEntry& entry : ordered(need(liveOrder))) ids.push_back(entry.id);
        return ids ==
               std::vector<std::string>{"finder", "badge-other", "badge-test", "badge-folder", "trash"};
      });
  keepsList("an incomplete native order cannot remove or invent app entries", [&] {
    // Alpha is left out: two URLs for three apps.
    return std::vector<Url>{need(liveOrder)[0], need(liveOrder)[1]};
  });
  keepsList("duplicate native app URLs cannot reorder ambiguous copies", [&] {
    // Still three URLs for three apps, so a count alone would not tell that beta is missing.
    return std::vector<Url>{need(finderURL), *alpha.url, *alpha.url};
  });
  report.checkSucceeds("native order matching uses exact URLs instead of identical display names", [&] {
    const std::vector<DockEntry> result = ordered(need(liveOrder));
    return result.size() > 1 && result[1].url == beta.url;
  });
  keepsList("an unavailable native order preserves the basic-functionality list",
            [] { return std::nullopt; });
}

void runClickTokenChecks(SelfTestReport& report) {
  const WindowIdentity w1{1, 42, "Same title"};
  const WindowIdentity w2{2, 42, "Same title"};
  NativeWindowIdentityTable<WindowIdentity> table;
  auto assign = [&](const std::vector<WindowIdentity>& elements, int32_t process) {
    return table.assignIdentityTokens(elements, process, sameWindowElement);
  };
  // The tokens of the reads that later checks compare with; absent when their check could not read.
  std::optional<std::vector<std::string>> t1, t3, t4;

  report.checkSucceeds(
      "different native windows with identical titles and hashes have distinct click targets", [&] {
        t1 = assign({w1, w2}, 100);
        return t1->size() == 2 && (*t1)[0] != (*t1)[1];
      });
  report.checkSucceeds("reordering native windows cannot swap their click targets", [&] {
    // The same windows in swapped positions: the tokens must swap with them instead of staying at
    // their index.
    const std::vector<std::string> t2 = assign({w2, w1}, 100);
    const auto& first = need(t1);
    return first.size() == 2 && t2 == std::vector{first[1], first[0]};
  });
  report.checkSucceeds("a closed and later reappearing identity cannot inherit a stale click target", [&] {
    // A read without w1 has to end its token; w2 is in every read so far and must keep the one
    // from t1.
    assign({w2}, 100);
    t3 = assign({w1, w2}, 100);
    const auto& first = need(t1);
    if (t3->empty() || first.empty() || (*t3)[0] == first[0]) return false;
    return t3->size() > 1 && first.size() > 1 && (*t3)[1] == first[1];
  });
  report.checkSucceeds("a Dock process restart invalidates every old window click target", [&] {
    // Same elements, but process 101 instead of 100: that change alone must renew both tokens.
    t4 = assign({w1, w2}, 101);
    return sharesNoToken(*t4, need(t3));
  });
  report.checkSucceeds("permission or read failure invalidation cannot reuse previous window tokens", [&] {
    // The process stays 101, so here the reset is what has to make the tokens new.
    table.resetIdentityTable();
    return sharesNoToken(assign({w1, w2}, 101), need(t4));
  });
}

}  // namespace

void runAppOrderChecks(SelfTestReport& report, const SelfTestHost& host) {
  runLiveOrderChecks(report, host.files, host.workspace);
  runClickTokenChecks(report);
}

}  // namespace velmora::selftest
