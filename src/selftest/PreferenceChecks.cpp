/*
 * Parses Dock preference dictionaries and checks the resulting entries, settings and signature,
 * then does the same after reconciling them with a list of live apps. The base fixture is parsed
 * once during construction and read by several groups of checks, while the other cases parse small
 * dictionaries or altered copies. Signatures are compared only for equality, never with a fixed
 * value.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/AppOrderAlignment.h"
#include "model/DockPreferencesParser.h"
#include "platform/Files.h"
#include "selftest/SelfTestFixtures.h"
#include "selftest/SelfTestGroups.h"

namespace velmora::selftest {
namespace {

using Strings = std::vector<std::string>;
using Kinds = std::vector<DockEntryKind>;

// The space in this path matters: the percent-escape check compares a decoded URL path with it.
constexpr const char* kAlphaPath = "/Applications/Alpha App.app";
constexpr const char* kBetaPath = "/Applications/Beta.app";
constexpr const char* kRecentPath = "/Applications/Recent.app";

// The entry at `position` (from 1) when the list is that long.
PlistValue tilesValue(std::initializer_list<PlistValue::Dictionary> tiles) {
  return PlistValue(DockFixture::tiles(tiles));
}

// The position must be at least 1, since subtracting from 0 would wrap around; one past the end
// gives null. The pointer leads into the caller's vector and is valid only as long as that vector
// is alive and unchanged.
const DockEntry* entryAt(const std::vector<DockEntry>& entries, std::size_t position) {
  return position <= entries.size() ? &entries[position - 1] : nullptr;
}

// Keeps the parsed base fixture for all groups of checks. None of them changes it, so the groups
// do not depend on each other's order.
class PreferenceChecks {
 public:
  // Members are initialized in declaration order. parse needs host_ and fixture_, so base_ has to
  // be declared after both.
  PreferenceChecks(SelfTestReport& report, const SelfTestHost& host)
      : report_(report),
        host_(host),
        fixture_(DockFixture::base()),
        base_(computedOnce([this] { return parse(fixture_); })) {}

  void run() {
    runBaseChecks();
    runLiveAlignmentChecks();
    runDefaultChecks();
    runSignatureChecks();
  }

 private:
  void runBaseChecks() {
    // The three empty titles are, in order, the spacer, the separator tile and the boundary
    // between the sections, so Shared Folder is at position 7.
    report_.checkSucceeds("Finder, pinned apps, spacers, others and Trash retain their order", [&] {
      return entryTitles(base().entries) ==
             Strings{"Finder", "Alpha App", "", "Beta", "", "", "Shared Folder", "Notes", "Website", "Trash"};
    });
    // The separator tile just before it has an empty title as well, so the id and the kind are
    // what identify the boundary.
    report_.checkSucceeds("section boundary is stable", [&] {
      const auto* entry = entryAt(base().entries, 6);
      return entry && entry->id == kSectionOthersID && entry->kind == DockEntryKind::separator;
    });
    report_.checkSucceeds("file URL percent escapes decode correctly", [&] {
      const auto* entry = entryAt(base().entries, 2);
      return entry && entry->url && entry->url->path() == kAlphaPath;
    });
    report_.checkSucceeds("folder tile recognized",
                          [&] { return hasKind(base().entries, 7, DockEntryKind::folder); });
    report_.checkSucceeds("document tile recognized",
                          [&] { return hasKind(base().entries, 8, DockEntryKind::file); });
    report_.checkSucceeds("web URL preserves its scheme and escapes", [&] {
      const auto* entry = entryAt(base().entries, 9);
      return entry && entry->kind == DockEntryKind::url && entry->url &&
             entry->url->absoluteString() == DockFixture::kWebAddress;
    });
    // Checked from both sides: the recent app is in its own list, and no recent entry appears
    // among the pinned ones.
    report_.checkSucceeds("recent apps stay separate from pinned entries", [&] {
      return entryTitles(base().recentEntries) == Strings{"Recent"} && !hasRecentEntry(base().entries);
    });
    report_.checkSucceeds("explicit Dock appearance settings are respected", [&] {
      // The local name hides the method from its own initializer onwards, so the call has to go
      // through this.
      const auto& base = this->base();
      return base.iconSize == 48 && base.largeSize == 96 && base.orientation == DockEdge::left &&
             base.magnification && base.autoHide && !base.showIndicators && !base.showRecents;
    });
  }

  void runLiveAlignmentChecks() {
    // The live Dock shows only Alpha, so Beta and the recent app count as gone. The checks that
    // read r1 share this one result.
    const auto r1 = computedOnce([&] { return reconcile(base(), {kAlphaPath}); });
    report_.checkSucceeds("a pin absent from a complete native snapshot is removed from the velmora",
                          [&] { return !hasBetaEntry(need(r1).entries); });
    report_.checkSucceeds("live snapshot alignment preserves Finder, present pins and folders", [&] {
      // The folder is not in the live list either, yet it must stay: only missing apps are
      // dropped.
      const auto& entries = need(r1).entries;
      return hasAlphaEntry(entries) && !entries.empty() && entries.front().id == "finder" &&
             hasSharedFolderEntry(entries);
    });
    report_.checkSucceeds("native snapshot changes update the synchronization signature",
                          [&] { return need(r1).signature != base().signature; });
    report_.checkSucceeds("a removed native recent app cannot reappear from stale preference data",
                          [&] { return need(r1).recentEntries.empty(); });
    // The counterpart of the check above: with its path in the live list, the recent app is kept.
    report_.checkSucceeds("a recent app still present in the native Dock retains its recent entry", [&] {
      return entryTitles(reconcile(base(), {kRecentPath}).recentEntries) == Strings{"Recent"};
    });
    report_.checkSucceeds(
        "a native order change invalidates the display even when the same applications remain", [&] {
          // Both lists hold the same two apps, so only their order can make the signatures differ.
          return reconcile(base(), {kAlphaPath, kBetaPath}).signature !=
                 reconcile(base(), {kBetaPath, kAlphaPath}).signature;
        });
  }

  void runDefaultChecks() {
    // One parse of an empty dictionary serves the three default checks that follow.
    const auto empty = computedOnce([&] { return parse({}); });
    report_.checkSucceeds("missing preferences have a usable Dock", [&] {
      // Finder, the section separator and the Trash are there without any tiles. The malformed and
      // unusable tile cases below expect the same three entries.
      return entryKinds(need(empty).entries) ==
             Kinds{DockEntryKind::app, DockEntryKind::separator, DockEntryKind::trash};
    });
    report_.checkSucceeds("missing values use requested defaults", [&] {
      return need(empty).iconSize == 64 && need(empty).orientation == DockEdge::bottom &&
             !need(empty).autoHide;
    });
    report_.checkSucceeds("missing boolean display preferences use system defaults", [&] {
      return need(empty).showRecents && need(empty).showIndicators && !need(empty).magnification;
    });

    report_.checkSucceeds("malformed tile collections do not crash", [&] {
      // A string and a number stand where tile arrays belong; both must be treated as having no
      // tiles.
      return parse({{"persistent-apps", PlistValue("bad")}, {"persistent-others", PlistValue(3)}})
                 .entries.size() == 3;
    });
    // One tile has a type the parser does not know, the other a known type but no data to locate a
    // file.
    const PlistValue::Dictionary futureTile{{"tile-type", PlistValue("future-tile")}};
    const PlistValue::Dictionary fileTileWithoutData{{"tile-type", PlistValue("file-tile")},
                                                     {"tile-data", PlistValue(PlistValue::Dictionary{})}};
    report_.checkSucceeds("unsupported and unusable tiles are skipped", [&] {
      return parse({{"persistent-apps", tilesValue({futureTile, fileTileWithoutData})}}).entries.size() == 3;
    });

    // Both sizes are below the minimum and come out as 16, not as the default 64: an out-of-range
    // number is clamped, not discarded.
    const auto small = parse({{"tilesize", PlistValue(-100)},
                              {"largesize", PlistValue(-1)},
                              {"orientation", PlistValue("invalid")}});
    report_.checkSucceeds("small dimensions clamp and invalid orientation falls back", [&] {
      return small.iconSize == 16 && small.largeSize == 16 && small.orientation == DockEdge::bottom;
    });
    // The two sizes have different upper limits: 1000 becomes 128 and 2000 becomes 256.
    const auto large = parse({{"tilesize", PlistValue(1000)}, {"largesize", PlistValue(2000)}});
    report_.checkSucceeds("large dimensions clamp",
                          [&] { return large.iconSize == 128 && large.largeSize == 256; });
    report_.checkSucceeds("non-finite dimensions use defaults", [&] {
      // Comparisons with NaN are false, so clamping by comparison could not be relied on to bring
      // it into range; the default 64 is expected instead.
      return parse({{"tilesize", PlistValue(std::numeric_limits<double>::quiet_NaN())}}).iconSize == 64;
    });
    report_.checkSucceeds("magnified size never shrinks the icon", [&] {
      // 40 is within the permitted range but smaller than the icon size of 80, so the magnified
      // size is raised to 80.
      return parse({{"tilesize", PlistValue(80)}, {"largesize", PlistValue(40)}}).largeSize == 80;
    });
  }

  void runSignatureChecks() {
    // The fixture is parsed a second time, so the signature may depend on the content alone and
    // not on the particular parse.
    report_.checkSucceeds("identical snapshots have stable signatures",
                          [&] { return parse(fixture_).signature == base().signature; });
    // The same four tiles with Alpha and Beta exchanged, so nothing but the order differs from the
    // base.
    const auto reordered =
        DockFixture::with(fixture_, "persistent-apps",
                          tilesValue({DockFixture::betaTile(), DockFixture::spacerTile(),
                                      DockFixture::alphaTile(), DockFixture::separatorTile()}));
    report_.checkSucceeds("pin order changes signature",
                          [&] { return parse(reordered).signature != base().signature; });
    report_.checkSucceeds("appearance changes signature", [&] {
      // The base has 48, so a change of a single point must already alter the signature.
      return parse(DockFixture::with(fixture_, "tilesize", PlistValue(49))).signature != base().signature;
    });
    // A key the parser does not use must leave the signature alone, otherwise unrelated preference
    // writes would look like changes to the Dock.
    report_.checkSucceeds("unrelated settings do not cause redraw signatures", [&] {
      return parse(DockFixture::with(fixture_, "unrelated-key", PlistValue("ignored"))).signature ==
             base().signature;
    });
    // A complete, usable tile, so it cannot be skipped for lack of data. The parser already
    // supplies a Finder entry, and the pinned one must not become a second.
    const PlistValue::Dictionary finderTile{
        {"GUID", PlistValue(9)},
        {"tile-type", PlistValue("file-tile")},
        {"tile-data",
         PlistValue(PlistValue::Dictionary{
             {"file-label", PlistValue("Finder")},
             {"file-data",
              PlistValue(PlistValue::Dictionary{
                  {"_CFURLString", PlistValue("file:///System/Library/CoreServices/Finder.app/")}})},
             {"bundle-identifier", PlistValue("com.apple.finder")}})}};
    report_.checkSucceeds("Finder is not duplicated by a pinned tile", [&] {
      return finderEntries(parse({{"persistent-apps", tilesValue({finderTile})}}).entries).size() == 1;
    });
  }

  const DockPreferences& base() const { return need(base_); }

  static bool hasKind(const std::vector<DockEntry>& entries, std::size_t position, DockEntryKind kind) {
    const auto* entry = entryAt(entries, position);
    return entry && entry->kind == kind;
  }

  // Also called from the constructor to fill base_, so it may use only members declared before
  // that one.
  DockPreferences parse(const PlistValue::Dictionary& preferences) const {
    return parseDockPreferences(preferences, host_.files, host_.workspace);
  }

  // The live Dock showing the apps at `paths`, in that order.
  DockPreferences reconcile(const DockPreferences& preferences,
                            std::initializer_list<const char*> paths) const {
    std::vector<Url> live;
    // Appending one by one keeps the order of the paths, which the signature check on native order
    // relies on.
    for (const char* path : paths) live.push_back(fileURLForPath(host_.files, path));
    return reconcileWithNativeDock(preferences, live, host_.files, host_.workspace);
  }

  // Both references must outlive the object, which runPreferenceChecks creates as a temporary for
  // a single run.
  SelfTestReport& report_;
  const SelfTestHost& host_;
  const PlistValue::Dictionary fixture_;
  const std::optional<DockPreferences> base_;
};

}  // namespace

void runPreferenceChecks(SelfTestReport& report, const SelfTestHost& host) {
  PreferenceChecks(report, host).run();
}

}  // namespace velmora::selftest
