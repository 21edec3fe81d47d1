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

namespace velmora::VelmoraTests {
namespace {

using Strings = std::vector<std::string>;
using Kinds = std::vector<DockEntryKind>;

constexpr const char* kAlphaPath = "/Applications/Alpha App.app";
constexpr const char* kBetaPath = "/Applications/Beta.app";
constexpr const char* kRecentPath = "/Applications/Recent.app";

// The entry at `position` (from 1) when the list is that long.
PlistValue tilesValue(std::initializer_list<PlistValue::Dictionary> tiles) {
  return PlistValue(DockFixture::tiles(tiles));
}

const DockEntry* entryAt(const std::vector<DockEntry>& entries, std::size_t position) {
  return position <= entries.size() ? &entries[position - 1] : nullptr;
}

class PreferenceChecks {
 public:
  PreferenceChecks(SelfTestReport& report, const SelfTestHost& host)
      : report_(report), host_(host), fixture_(DockFixture::base()), base_(parse(fixture_)) {}

  void run() {
    runBaseChecks();
    runLiveAlignmentChecks();
    runDefaultChecks();
    runSignatureChecks();
  }

 private:
  void runBaseChecks() {
    const auto& entries = base_.entries;
    report_.check("Finder, pinned apps, spacers, others and Trash retain their order",
                  entryTitles(entries) == Strings{"Finder", "Alpha App", "", "Beta", "", "", "Shared Folder",
                                                  "Notes", "Website", "Trash"});
    report_.check("section boundary is stable", [&] {
      const auto* entry = entryAt(entries, 6);
      return entry && entry->id == kSectionOthersID && entry->kind == DockEntryKind::separator;
    }());
    report_.check("file URL percent escapes decode correctly", [&] {
      const auto* entry = entryAt(entries, 2);
      return entry && entry->url && entry->url->path() == kAlphaPath;
    }());
    report_.check("folder tile recognized", hasKind(entries, 7, DockEntryKind::folder));
    report_.check("document tile recognized", hasKind(entries, 8, DockEntryKind::file));
    report_.check("web URL preserves its scheme and escapes", [&] {
      const auto* entry = entryAt(entries, 9);
      return entry && entry->kind == DockEntryKind::url && entry->url &&
             entry->url->absoluteString() == DockFixture::kWebAddress;
    }());
    report_.check("recent apps stay separate from pinned entries",
                  entryTitles(base_.recentEntries) == Strings{"Recent"} && !hasRecentEntry(entries));
    report_.check("explicit Dock appearance settings are respected",
                  base_.iconSize == 48 && base_.largeSize == 96 && base_.orientation == DockEdge::left &&
                      base_.magnification && base_.autoHide && !base_.showIndicators && !base_.showRecents);
  }

  void runLiveAlignmentChecks() {
    const auto r1 = reconcile(base_, {kAlphaPath});
    report_.check("a pin absent from a complete native snapshot is removed from the velmora",
                  !hasBetaEntry(r1.entries));
    report_.check("live snapshot alignment preserves Finder, present pins and folders",
                  hasAlphaEntry(r1.entries) && !r1.entries.empty() && r1.entries.front().id == "finder" &&
                      hasSharedFolderEntry(r1.entries));
    report_.check("native snapshot changes update the synchronization signature",
                  r1.signature != base_.signature);
    report_.check("a removed native recent app cannot reappear from stale preference data",
                  r1.recentEntries.empty());
    report_.check("a recent app still present in the native Dock retains its recent entry",
                  entryTitles(reconcile(base_, {kRecentPath}).recentEntries) == Strings{"Recent"});
    report_.check("a native order change invalidates the display even when the same applications remain",
                  reconcile(base_, {kAlphaPath, kBetaPath}).signature !=
                      reconcile(base_, {kBetaPath, kAlphaPath}).signature);
  }

  void runDefaultChecks() {
    const auto empty = parse({});
    report_.check("missing preferences have a usable Dock",
                  entryKinds(empty.entries) ==
                      Kinds{DockEntryKind::app, DockEntryKind::separator, DockEntryKind::trash});
    report_.check("missing values use requested defaults",
                  empty.iconSize == 64 && empty.orientation == DockEdge::bottom && !empty.autoHide);
    report_.check("missing boolean display preferences use system defaults",
                  empty.showRecents && empty.showIndicators && !empty.magnification);

    report_.check("malformed tile collections do not crash",
                  parse({{"persistent-apps", PlistValue("bad")}, {"persistent-others", PlistValue(3)}})
                          .entries.size() == 3);
    const PlistValue::Dictionary futureTile{{"tile-type", PlistValue("future-tile")}};
    const PlistValue::Dictionary fileTileWithoutData{{"tile-type", PlistValue("file-tile")},
                                                     {"tile-data", PlistValue(PlistValue::Dictionary{})}};
    report_.check(
        "unsupported and unusable tiles are skipped",
        parse({{"persistent-apps", tilesValue({futureTile, fileTileWithoutData})}}).entries.size() == 3);

    const auto small = parse({{"tilesize", PlistValue(-100)},
                              {"largesize", PlistValue(-1)},
                              {"orientation", PlistValue("invalid")}});
    report_.check("small dimensions clamp and invalid orientation falls back",
                  small.iconSize == 16 && small.largeSize == 16 && small.orientation == DockEdge::bottom);
    const auto large = parse({{"tilesize", PlistValue(1000)}, {"largesize", PlistValue(2000)}});
    report_.check("large dimensions clamp", large.iconSize == 128 && large.largeSize == 256);
    report_.check("non-finite dimensions use defaults",
                  parse({{"tilesize", PlistValue(std::numeric_limits<double>::quiet_NaN())}}).iconSize == 64);
    report_.check("magnified size never shrinks the icon",
                  parse({{"tilesize", PlistValue(80)}, {"largesize", PlistValue(40)}}).largeSize == 80);
  }

  void runSignatureChecks() {
    report_.check("identical snapshots have stable signatures", parse(fixture_).signature == base_.signature);
    const auto reordered =
        DockFixture::with(fixture_, "persistent-apps",
                          tilesValue({DockFixture::betaTile(), DockFixture::spacerTile(),
                                      DockFixture::alphaTile(), DockFixture::separatorTile()}));
    report_.check("pin order changes signature", parse(reordered).signature != base_.signature);
    report_.check(
        "appearance changes signature",
        parse(DockFixture::with(fixture_, "tilesize", PlistValue(49))).signature != base_.signature);
    report_.check("unrelated settings do not cause redraw signatures",
                  parse(DockFixture::with(fixture_, "unrelated-key", PlistValue("ignored"))).signature ==
                      base_.signature);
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
    report_.check("Finder is not duplicated by a pinned tile",
                  finderEntries(parse({{"persistent-apps", tilesValue({finderTile})}}).entries).size() == 1);
  }

  static bool hasKind(const std::vector<DockEntry>& entries, std::size_t position, DockEntryKind kind) {
    const auto* entry = entryAt(entries, position);
    return entry && entry->kind == kind;
  }

  DockPreferences parse(const PlistValue::Dictionary& preferences) const {
    return parseDockPreferences(preferences, host_.files, host_.workspace);
  }

  // The live Dock showing the apps at `paths`, in that order.
  DockPreferences reconcile(const DockPreferences& preferences,
                            std::initializer_list<const char*> paths) const {
    std::vector<Url> live;
    for (const char* path : paths) live.push_back(fileURLForPath(host_.files, path));
    return reconcileWithNativeDock(preferences, live, host_.files, host_.workspace);
  }

  SelfTestReport& report_;
  const SelfTestHost& host_;
  const PlistValue::Dictionary fixture_;
  const DockPreferences base_;
};

}  // namespace

void runPreferenceChecks(SelfTestReport& report, const SelfTestHost& host) {
  PreferenceChecks(report, host).run();
}

}  // namespace velmora::VelmoraTests
