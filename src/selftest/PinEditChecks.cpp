/*
 * Runs the pin planner on Dock preference dictionaries and checks the edit it proposes or its
 * refusal to propose one. The move and parse helpers supply the arguments that stay the same,
 * while expectGUIDs and expectRefusal turn a plan into a check. Cases derive from one base fixture
 * through altered copies, so they do not disturb each other. The bookmark cases come last and
 * build their own tiles.
 */
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/Error.h"
#include "model/DockPinDragSession.h"
#include "model/DockPinPlan.h"
#include "model/DockPreferencesParser.h"
#include "platform/Files.h"
#include "selftest/SelfTestFixtures.h"
#include "selftest/SelfTestGroups.h"

namespace velmora::selftest {
namespace {

using Strings = std::vector<std::string>;

constexpr const char* kTextEditPath = "/System/Applications/TextEdit.app";
// Passed to each moveEdit call for a tile the planner might have to create. A new tile would show
// up as 900 among the resulting GUIDs, and no case here expects one.
constexpr std::uint32_t kNewTileGUID = 900;

// The planner's one documented refusal: a sentence for the user in its own domain, code 1.
bool isPinEditRefusal(const Error& error) {
  return error.domain == DockPinPlan::kErrorDomain && error.code == 1;
}

// A refusal reaches a check as the thrown error, so that only that refusal passes it.
void throwIfRefused(const DockPinPlanResult& result) {
  if (const auto* error = std::get_if<Error>(&result)) throw *error;
}

// Holds references to the report and the host, so both must outlive it; runPinEditChecks uses it
// only as a temporary within one call.
class PinEditChecks {
 public:
  PinEditChecks(SelfTestReport& report, const SelfTestHost& host)
      : report_(report), host_(host), access_{host.files, host.launchServices} {}

  void run() {
    const PlistValue::Dictionary base = DockFixture::base();
    // Shared by the first two checks. If the first move is refused it stays empty and both of them
    // fail.
    std::optional<DockPinEdit> firstMove;
    report_.checkSucceeds("pin movement preserves spacer and separator identities", [&] {
      // The pin goes directly in front of its destination: 1, 6, 2, 7 becomes 6, 2, 1, 7, with
      // spacer and separator keeping their GUIDs.
      firstMove = succeeded(move(base, "app-1", std::nullopt, "app-7", DockPinSection::apps));
      return firstMove && guids(*firstMove) == Strings{"6", "2", "1", "7"};
    });
    report_.checkSucceeds("pin movement preserves every existing native dictionary", [&] {
      // The size is compared as well, so the check also pins down that none of the four tiles was
      // dropped or added.
      return firstMove && firstMove->replacement.size() == 4 &&
             pinDictionariesPreserved(firstMove->replacement, base);
    });
    expectGUIDs("pin movement can place an item before the first pin",
                [&] { return move(base, "app-2", std::nullopt, "app-1", DockPinSection::apps); },
                {"2", "1", "6", "7"});
    report_.checkSucceeds("dropping a pin on itself is a no-op", [&] {
      // Dropping a pin on itself must yield an edit and not a refusal; the edit merely has equal
      // arrays before and after.
      auto edit = succeeded(move(base, "app-1", std::nullopt, "app-1", DockPinSection::apps));
      return edit && !DockPinPlan::pinArraysDiffer(*edit);
    });
    // Without a destination the pin goes to the end, so 3, 4, 5 becomes 4, 5, 3.
    expectGUIDs("folder movement preserves files and URL order",
                [&] { return move(base, "other-3", std::nullopt, std::nullopt, DockPinSection::others); },
                {"4", "5", "3"});
    expectRefusal("a stale source pin cannot change the Dock",
                  [&] { return move(base, "app-999", std::nullopt, std::nullopt, DockPinSection::apps); });
    expectRefusal("a stale destination pin cannot change the Dock",
                  [&] { return move(base, "app-1", std::nullopt, "app-999", DockPinSection::apps); });
    // The source is a real pin, but of the others section, while the move names the apps section.
    expectRefusal("cross-section moves cannot turn a file into an app pin",
                  [&] { return move(base, "other-4", std::nullopt, std::nullopt, DockPinSection::apps); });
    // The fixture is altered in a copy, so base stays usable for the cases below.
    const auto locked = DockFixture::with(base, "contents-immutable", PlistValue(true));
    expectRefusal("administrator-locked Dock pins cannot be changed",
                  [&] { return move(locked, "app-1", std::nullopt, std::nullopt, DockPinSection::apps); });
    // The same tile twice means app-1 names two pins, and choosing either would be a guess.
    const auto duplicate = DockFixture::with(
        base, "persistent-apps",
        PlistValue(DockFixture::tiles({DockFixture::alphaTile(), DockFixture::alphaTile()})));
    expectRefusal("duplicate native GUIDs cannot retarget a pin edit",
                  [&] { return move(duplicate, "app-1", std::nullopt, std::nullopt, DockPinSection::apps); });

    const auto managed =
        DockFixture::with(base, "static-apps", PlistValue(DockFixture::tiles({DockFixture::managedTile()})));
    report_.checkSucceeds("managed app pins precede user app pins", [&] {
      const auto entries = parse(managed).entries;
      // Entry 0 is Finder, so the first managed app is entry 1. The size is tested first to keep
      // the index in range.
      return entries.size() >= 2 && entries[1].id == "managed-app-500";
    });
    // Built on the managed fixture, so user pins are still in the dictionary although the parsed
    // entries leave them out.
    const auto staticOnly = DockFixture::with(managed, "static-only", PlistValue(true));
    report_.checkSucceeds("static-only Dock hides user pins without deleting their preferences", [&] {
      // The empty title is the separator between the sections.
      return entryTitles(parse(staticOnly).entries) == Strings{"Finder", "Managed", "", "Trash"};
    });
    expectRefusal("static-only Dock rejects user pin edits", [&] {
      return move(staticOnly, "app-1", std::nullopt, std::nullopt, DockPinSection::apps);
    });

    expectGUIDs("removing a folder pin preserves the other exact pin identities",
                [&] { return DockPinPlan::removalEdit(base, "other-3", DockPinSection::others, access_); },
                {"4", "5"});
    expectRefusal("removing a stale pin fails rather than removing a neighbor", [&] {
      return DockPinPlan::removalEdit(base, "other-999", DockPinSection::others, access_);
    });
    expectRefusal("managed pin removal is rejected", [&] {
      // The id is that of the managed tile itself, so the refusal is not about an unknown pin.
      return DockPinPlan::removalEdit(staticOnly, "managed-app-500", DockPinSection::apps, access_);
    });

    runBookmarkChecks();
  }

 private:
  // A pin known only by its bookmark: with TextEdit on the disk, its URL resolves, and dropping
  // TextEdit again moves that pin.
  void runBookmarkChecks() {
    const Url textEdit = fileURLForPath(host_.files, kTextEditPath);
    // The inner optional is an absent bookmark and the outer one a computation that gave no value;
    // value_or folds both into one empty result.
    const auto bookmark =
        computedOnce([&] { return host_.files.bookmarkData(textEdit); }).value_or(std::nullopt);
    // A missing bookmark becomes empty data here so that the tile can still be built; the first
    // check below then fails on the missing bookmark itself.
    PlistValue::Dictionary tileData{{"book", PlistValue::data(bookmark.value_or(std::vector<uint8_t>{}))},
                                    {"file-label", PlistValue("Bookmark-only app")}};
    // The tile has no file URL entry, which leaves the bookmark as the only source for its
    // location.
    const PlistValue::Dictionary bookmarkOnly{{"GUID", PlistValue(888)},
                                              {"tile-type", PlistValue("file-tile")},
                                              {"tile-data", PlistValue(std::move(tileData))}};
    report_.checkSucceeds("bookmark-only native pins resolve for editing", [&] {
      if (!bookmark) return false;
      const auto url = DockPinDragSession::pinTileURL(bookmarkOnly, host_.files);
      return url && url->path() == textEdit.path();
    });
    // Pin 888 comes first and Alpha second. The dropped URL has to be recognized as 888, which
    // moves to the end and gives 1, 888; a duplicate would bring in a third GUID.
    const PlistValue::Dictionary pair{
        {"persistent-apps", PlistValue(DockFixture::tiles({bookmarkOnly, DockFixture::alphaTile()}))}};
    expectGUIDs("dropping a bookmark-only existing pin cannot create a duplicate",
                [&] { return move(pair, std::nullopt, textEdit, std::nullopt, DockPinSection::apps); },
                {"1", "888"});
  }

  // A drag of an existing pin passes its id and no URL; a dropped file passes a URL and no id. An
  // absent destination means the end of the section.
  DockPinPlanResult move(const PlistValue::Dictionary& preferences, const std::optional<std::string>& dragged,
                         const std::optional<Url>& url, const std::optional<std::string>& destination,
                         DockPinSection section) {
    return DockPinPlan::moveEdit(preferences, dragged, url, destination, section, kNewTileGUID, access_);
  }

  DockPreferences parse(const PlistValue::Dictionary& preferences) {
    return parseDockPreferences(preferences, host_.files, host_.workspace);
  }

  // A refusal becomes an empty optional, so a caller that expected an edit fails its check instead
  // of reading a missing one.
  static std::optional<DockPinEdit> succeeded(const DockPinPlanResult& result) {
    if (const auto* edit = std::get_if<DockPinEdit>(&result)) return *edit;
    return std::nullopt;
  }

  static Strings guids(const DockPinEdit& edit) { return pinIdentities(edit.replacement); }

  // The plan arrives as a function, not a result, so that planning takes place inside the check
  // that reports on it.
  void expectGUIDs(std::string_view sentence, const std::function<DockPinPlanResult()>& plan,
                   const Strings& expected) {
    report_.checkSucceeds(sentence, [&] {
      const auto edit = succeeded(plan());
      return edit && guids(*edit) == expected;
    });
  }

  // A plan that yields an edit throws nothing, and an error with another domain or code does not
  // match isPinEditRefusal.
  void expectRefusal(std::string_view sentence, const std::function<DockPinPlanResult()>& plan) {
    report_.checkRefuses<Error>(
        sentence, [&] { throwIfRefused(plan()); }, isPinEditRefusal);
  }

  SelfTestReport& report_;
  const SelfTestHost& host_;
  DockPinPlan::FileAccess access_;
};

}  // namespace

void runPinEditChecks(SelfTestReport& report, const SelfTestHost& host) {
  PinEditChecks(report, host).run();
}

}  // namespace velmora::selftest
