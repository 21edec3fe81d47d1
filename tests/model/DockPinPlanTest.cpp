/*
 * Exercises the planning of Dock pin edits: moves, new pins, removals, stack options and the
 * choice of a GUID for a new tile. The fixture fills prefs with a small Dock and sets up matching
 * files, and tests alter prefs before asking for a plan. A plan takes prefs as input and returns
 * either an edit, holding the section as read and its replacement, or an error whose sentence
 * tells why it was refused. Helpers reduce both results to a list of strings, so an expected GUID
 * order and an expected refusal are compared alike.
 */
#include <gtest/gtest.h>

#include <deque>

#include "model/DockPinPlan.h"
#include "model/ModelTestMac.h"

namespace velmora {

// Readable failures: values as property-list XML.
void PrintTo(const PlistValue& value, std::ostream* out) {
  // googletest finds PrintTo by argument-dependent lookup, so this overload stands outside the
  // unnamed namespace below.
  std::vector<uint8_t> xml = value.toXml();
  *out << std::string(xml.begin(), xml.end());
}

namespace {

using namespace testing_support;
using DockPinPlan::moveEdit;
using DockPinPlan::removalEdit;
using DockPinPlan::stackOptionEdit;

constexpr std::string_view kAlpha = "/Applications/Alpha App.app";
constexpr std::string_view kBeta = "/Applications/Beta.app";
constexpr std::string_view kGamma = "/Applications/Gamma.app";  // installed, not pinned
constexpr std::string_view kFolder = "/Users/tester/Projects";
constexpr std::string_view kFile = "/Users/tester/notes.txt";
constexpr std::string_view kWeb = "https://example.org/docs";

using Opt = std::optional<std::string>;

// apps: Alpha (1), a spacer (6), Beta (2), a separator (7); others: a folder (3), a file (4), a web
// address (5). Alpha carries keys this program never reads.
class PinPlan : public ::testing::Test {
 protected:
  ModelTestMac mac;
  PlistValue::Dictionary prefs;

  void SetUp() override {
    mac.makeApp(kAlpha, "local.test.alpha");
    mac.makeApp(kBeta, "local.test.beta");
    mac.makeApp(kGamma, "local.test.gamma");
    mac.makeFolder(kFolder);
    mac.makeFile(kFile);
    PlistValue alpha = tile(PlistValue(1), "file-tile",
                            {{"file-label", "Alpha App"},
                             {"bundle-identifier", "local.test.alpha"},
                             {"file-data", fileData(Url::fileURL(kAlpha, true).absoluteString())},
                             {"dock-extra", PlistValue::Array{PlistValue(true), PlistValue(2.5)}}});
    // Entries given to tile() land inside tile-data, so is-beta is added to a copy of the outer
    // dictionary. The unknown keys then sit at two depths, and a move has to keep both.
    PlistValue::Dictionary alphaTile = *alpha.dictionary();
    alphaTile.emplace("is-beta", false);
    prefs = {
        {"persistent-apps",
         PlistValue::Array{PlistValue(alphaTile), tile(PlistValue(6), "spacer-tile", {}),
                           tile(PlistValue(2), "file-tile",
                                {{"file-label", "Beta"},
                                 {"file-data", fileData(Url::fileURL(kBeta, true).absoluteString())}}),
                           tile(PlistValue(7), "separator-tile", {})}},
        {"persistent-others",
         PlistValue::Array{
             tile(PlistValue(3), "directory-tile",
                  {{"file-label", "Projects"},
                   {"displayas", 0},
                   {"file-data", fileData(Url::fileURL(kFolder, true).absoluteString())}}),
             tile(PlistValue(4), "file-tile",
                  {{"file-label", "notes"}, {"file-data", fileData(Url::fileURL(kFile).absoluteString())}}),
             tile(PlistValue(5), "url-tile", {{"label", "Docs"}, {"url", std::string(kWeb)}})}},
        {"tilesize", 48}};
  }

  DockPinPlan::FileAccess access() { return {mac.files, mac.sim.mac.launchServices()}; }

  // 900 is the GUID offered for a new tile. No tile in the fixture has it, so 900 in an outcome
  // means a pin was added, and its absence means an existing one was moved.
  DockPinPlanResult move(Opt dragged, std::optional<Url> url, Opt destination, DockPinSection section) {
    return moveEdit(prefs, dragged, url, destination, section, 900, access());
  }

  // Returns a reference into prefs, so copy the array before replacing the section or prefs
  // itself. The section has to be present and hold an array: at() throws on a missing key, and the
  // result of array() is dereferenced.
  const PlistValue::Array& section(DockPinSection which) {
    return *prefs.at(std::string(rawValue(which))).array();
  }
  void setSection(DockPinSection which, PlistValue::Array tiles) {
    prefs.insert_or_assign(std::string(rawValue(which)), std::move(tiles));
  }
};

std::vector<std::string> guids(const PlistValue::Array& tiles) {
  std::vector<std::string> result;
  for (const auto& t : tiles) result.push_back(tileIdentityGUID(*t.dictionary()).value_or("?"));
  return result;
}

// The GUID order of a plan's replacement, or the sentence of its refusal.
std::vector<std::string> outcome(const DockPinPlanResult& result) {
  if (auto* error = std::get_if<Error>(&result)) return {error->description};
  return guids(std::get<DockPinEdit>(result).replacement);
}

DockPinEdit editOf(const DockPinPlanResult& result) {
  // ADD_FAILURE does not stop the test; it records the refusal's sentence before std::get throws
  // on the wrong alternative.
  if (auto* error = std::get_if<Error>(&result)) ADD_FAILURE() << error->description;
  return std::get<DockPinEdit>(result);
}

// The result refers into the given array, so that array must outlive it. With no match there is
// nothing to refer to, hence the exception.
const PlistValue::Dictionary& tileWithGUID(const PlistValue::Array& tiles, std::string_view guid) {
  for (const auto& t : tiles)
    if (tileIdentityGUID(*t.dictionary()) == guid) return *t.dictionary();
  throw std::runtime_error("no tile " + std::string(guid));
}

TEST_F(PinPlan, MovesPlaceTheSameDictionariesInGUIDOrder) {
  const auto apps = DockPinSection::apps;
  const auto others = DockPinSection::others;
  // The dragged tile is taken out and then placed before the destination: from 1, 6, 2, 7, moving
  // 1 before 7 gives 6, 2, 1, 7. No destination means the end of the section, and a tile dropped
  // on itself stays where it was.
  struct Case {
    Opt dragged, destination;
    DockPinSection section;
    std::vector<std::string> expected;
  } cases[] = {
      {"app-1", "app-7", apps, {"6", "2", "1", "7"}},     {"app-2", "app-1", apps, {"2", "1", "6", "7"}},
      {"app-1", "app-1", apps, {"1", "6", "2", "7"}},     {"app-6", std::nullopt, apps, {"1", "2", "7", "6"}},
      {"other-3", std::nullopt, others, {"4", "5", "3"}}, {"other-5", "other-3", others, {"5", "3", "4"}},
  };
  for (const Case& c : cases) {
    DockPinPlanResult result = move(c.dragged, std::nullopt, c.destination, c.section);
    EXPECT_EQ(outcome(result), c.expected) << *c.dragged << " before " << c.destination.value_or("end");
    if (auto* edit = std::get_if<DockPinEdit>(&result)) {
      EXPECT_EQ(edit->original, section(c.section));
      // Every dictionary is still there, untouched.
      for (const auto& original : section(c.section))
        EXPECT_EQ(tileWithGUID(edit->replacement, *tileIdentityGUID(*original.dictionary())),
                  *original.dictionary());
    }
  }
  // Dropping a pin on itself is no refusal: it yields an edit whose two arrays match, so
  // pinArraysDiffer is what tells that there is nothing to write.
  EXPECT_FALSE(DockPinPlan::pinArraysDiffer(editOf(move("app-1", std::nullopt, "app-1", apps))));
  EXPECT_TRUE(DockPinPlan::pinArraysDiffer(editOf(move("app-1", std::nullopt, "app-7", apps))));
  // Numbers compare by value, as the system compares the arrays: a GUID of 1.0 writes nothing new.
  const PlistValue::Array integerGUID{PlistValue(PlistValue::Dictionary{{"GUID", PlistValue(1)}})};
  const PlistValue::Array realGUID{PlistValue(PlistValue::Dictionary{{"GUID", PlistValue(1.0)}})};
  // The 1.5 shows that the fraction counts; cutting both numbers to integers would make it equal
  // to 1.
  const PlistValue::Array otherGUID{PlistValue(PlistValue::Dictionary{{"GUID", PlistValue(1.5)}})};
  EXPECT_FALSE(DockPinPlan::pinArraysDiffer({DockPinSection::apps, integerGUID, realGUID}));
  EXPECT_TRUE(DockPinPlan::pinArraysDiffer({DockPinSection::apps, integerGUID, otherGUID}));
}

TEST_F(PinPlan, AMovedTileKeepsItsUnknownKeysAndItsIntegerGUID) {
  const DockPinEdit edit = editOf(move("app-1", std::nullopt, std::nullopt, DockPinSection::apps));
  const PlistValue::Dictionary& moved = *edit.replacement.back().dictionary();
  // Planning leaves prefs alone, so front() is still Alpha in its first place.
  EXPECT_EQ(moved, *section(DockPinSection::apps).front().dictionary());
  EXPECT_EQ(moved.at("GUID"), PlistValue(1));
  EXPECT_EQ(moved.at("is-beta"), PlistValue(false));
  EXPECT_EQ(moved.at("tile-data").find("dock-extra")->array()->size(), 2u);
}

TEST_F(PinPlan, RefusalsCarryTheirSentences) {
  const auto apps = DockPinSection::apps;
  const auto others = DockPinSection::others;
  const Url alpha = Url::fileURL(kAlpha, true);
  // Each row names what is dragged, its location if one is given, and where it goes. other-3
  // exists, but it is no valid destination among the apps and is refused like a stale one.
  // managed-app-500 is refused even in the apps section. A running- identifier names no pin, so
  // its URL decides what would be added.
  struct Case {
    const char* what;
    Opt dragged;
    std::optional<Url> url;
    Opt destination;
    DockPinSection section;
    std::string_view sentence;
  } cases[] = {
      {"stale pin", "app-999", std::nullopt, std::nullopt, apps, "The dragged pin changed. Try again."},
      {"stale destination", "app-1", std::nullopt, "app-999", apps,
       "The destination pin changed during the drag. Try again."},
      {"foreign destination", "app-1", std::nullopt, "other-3", apps,
       "The destination pin changed during the drag. Try again."},
      {"pin of the other side", "other-4", std::nullopt, std::nullopt, apps,
       "Keep apps on the app side of the divider, and folders and files on the other side."},
      {"managed pin", "managed-app-500", std::nullopt, std::nullopt, apps,
       "Keep apps on the app side of the divider, and folders and files on the other side."},
      {"moved pin's place changed", "app-1", Url::fileURL(kBeta, true), std::nullopt, apps,
       "The dragged pin's location changed. No pins were changed."},
      {"no URL", std::nullopt, std::nullopt, std::nullopt, others, "This item cannot be pinned to the Dock."},
      {"mail address", std::nullopt, urlFrom("mailto:someone@example.org"), std::nullopt, others,
       "This item cannot be pinned to the Dock."},
      {"app among the others", "running-local.test.gamma", Url::fileURL(kGamma, true), std::nullopt, others,
       "Drop apps on the app side of the divider, and folders or files on the other side."},
      {"file among the apps", std::nullopt, Url::fileURL(kFile), std::nullopt, apps,
       "Drop apps on the app side of the divider, and folders or files on the other side."},
      {"vanished file", std::nullopt, Url::fileURL("/Users/tester/gone.txt"), std::nullopt, others,
       "The dragged item no longer exists."},
  };
  for (const Case& c : cases) {
    DockPinPlanResult result = move(c.dragged, c.url, c.destination, c.section);
    ASSERT_TRUE(std::holds_alternative<Error>(result)) << c.what;
    // These refusals share one domain and code, so the sentence is what tells them apart.
    EXPECT_EQ(std::get<Error>(result), (Error{"Velmora.PinEdit", 1, std::string(c.sentence)})) << c.what;
  }
  // The dragged pin's own URL passes the location check.
  EXPECT_EQ(outcome(move("app-1", alpha, "app-7", apps)), (std::vector<std::string>{"6", "2", "1", "7"}));
}

TEST_F(PinPlan, ALockedOrDamagedDockRefusesEveryRequest) {
  const std::string locked = "This Mac's Dock administrator has disabled pin changes.";
  const std::string unreadable = "Apple's current Dock pins could not be read safely. No pins were changed.";
  const std::string ambiguous = "The Dock contains ambiguous pin identities. No pins were changed.";
  // Plans a move, a removal and a new pin against prefs as they stand at the time of the call,
  // because the lambda reads the member and not a copy. A Dock that cannot be edited must refuse
  // all three for the same reason.
  auto everyRequest = [&] {
    std::vector<std::string> sentences;
    for (const auto& result :
         {move("app-1", std::nullopt, "app-2", DockPinSection::apps),
          removalEdit(prefs, "app-1", DockPinSection::apps, access()),
          move(std::nullopt, urlFrom("https://example.com"), std::nullopt, DockPinSection::apps)})
      sentences.push_back(outcome(result).front());
    return sentences;
  };
  // Kept so that prefs can be restored between cases; otherwise an earlier lock or damage could
  // hide the one being tested.
  PlistValue::Dictionary original = prefs;
  using Sentences = std::vector<std::string>;
  prefs.insert_or_assign("contents-immutable", true);
  EXPECT_EQ(everyRequest(), Sentences(3, locked));
  prefs = original;
  // The lock may be a number as well as a Boolean, so 1 locks just as true does.
  prefs.insert_or_assign("static-only", 1);
  EXPECT_EQ(everyRequest(), Sentences(3, locked));
  // A lock that is not a number does not lock.
  prefs.insert_or_assign("static-only", "yes");
  EXPECT_EQ(outcome(move("app-2", std::nullopt, "app-1", DockPinSection::apps)).front(), "2");

  for (PlistValue damaged : {PlistValue("apps"), PlistValue(PlistValue::Array{PlistValue(1)})}) {
    prefs = original;
    prefs.insert_or_assign("persistent-apps", damaged);
    EXPECT_EQ(everyRequest(), Sentences(3, unreadable));
  }
  prefs = original;
  // A missing section counts as unreadable, unlike an empty one, which is accepted further down.
  prefs.erase("persistent-apps");
  EXPECT_EQ(everyRequest(), Sentences(3, unreadable));

  // A repeated GUID, a missing one, and one that is not a number: the bar names that last tile by its
  // position, so a plan by the string could reach a different tile than the one dragged.
  for (std::optional<PlistValue> guid :
       {std::optional<PlistValue>(1), std::optional<PlistValue>(), std::optional<PlistValue>("2")}) {
    prefs = original;
    // The added spacer is not the tile being dragged or removed, yet its GUID alone blocks all
    // three requests. The 1 repeats Alpha's GUID, and "2" is text, so it gives the spacer no
    // usable identity.
    PlistValue::Array apps = section(DockPinSection::apps);
    apps.push_back(tile(guid, "spacer-tile", {}));
    setSection(DockPinSection::apps, apps);
    EXPECT_EQ(everyRequest(), Sentences(3, ambiguous));
  }
  // An empty section passes.
  prefs = original;
  setSection(DockPinSection::apps, {});
  EXPECT_EQ(outcome(move(std::nullopt, Url::fileURL(kGamma, true), std::nullopt, DockPinSection::apps)),
            std::vector<std::string>{"900"});
}

TEST_F(PinPlan, NewTilesAreWrittenInTheDocksFormat) {
  mac.makeFolder("/Applications/Nameless.app");
  // Without a destination the new tile comes last, so back() finds it. The lambda returns a copy
  // because the edit ends with the call.
  auto newTileOf = [&](const Url& url, DockPinSection section) {
    const DockPinEdit edit = editOf(move(std::nullopt, url, std::nullopt, section));
    return *edit.replacement.back().dictionary();
  };
  auto data = [](PlistValue::Dictionary entries) { return PlistValue(std::move(entries)); };
  auto urlData = [](const Url& url) {
    return PlistValue::Dictionary{{"_CFURLString", url.absoluteString()}, {"_CFURLStringType", 15}};
  };
  const Url gamma = Url::fileURL(kGamma, true);
  const Url nameless = Url::fileURL("/Applications/Nameless.app", true);
  // The label drops the last extension alone: Music.d becomes Music, and report.final.pdf becomes
  // report.final.
  mac.makeFolder("/Users/tester/Music.d");
  const Url folder = Url::fileURL("/Users/tester/Music.d", true);
  mac.makeFile("/Users/tester/report.final.pdf");
  const Url file = Url::fileURL("/Users/tester/report.final.pdf");
  // The capitals show that the scheme is recognised whatever its case. The host becomes the label;
  // the next address has none, so its whole text is used.
  const Url web = urlFrom("HTTPS://www.example.com/a?b=1");
  const Url hostless = urlFrom("ftp:/pub/file");
  struct Case {
    Url url;
    DockPinSection section;
    std::string tileType;
    PlistValue tileData;
  } cases[] = {
      {gamma, DockPinSection::apps, "file-tile",
       data({{"file-label", "Gamma"},
             {"file-data", urlData(gamma)},
             {"file-type", 41},
             {"bundle-identifier", "local.test.gamma"}})},
      // A bundle without an identifier gets no "bundle-identifier" key.
      {nameless, DockPinSection::apps, "file-tile",
       data({{"file-label", "Nameless"}, {"file-data", urlData(nameless)}, {"file-type", 41}})},
      {folder, DockPinSection::others, "file-tile",
       data({{"file-label", "Music"},
             {"file-data", urlData(folder)},
             {"file-type", 2},
             {"displayas", 1},
             {"showas", 0},
             {"arrangement", 1}})},
      {file, DockPinSection::others, "file-tile",
       data({{"file-label", "report.final"}, {"file-data", urlData(file)}, {"file-type", 1}})},
      {web, DockPinSection::others, "url-tile",
       data({{"file-label", "www.example.com"}, {"url", web.absoluteString()}})},
      {hostless, DockPinSection::others, "url-tile",
       data({{"file-label", hostless.absoluteString()}, {"url", hostless.absoluteString()}})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(newTileOf(c.url, c.section),
              (PlistValue::Dictionary{{"GUID", 900}, {"tile-type", c.tileType}, {"tile-data", c.tileData}}))
        << c.url.absoluteString();
  }
}

TEST_F(PinPlan, ARunningAppIsPinnedBeforeTheDestinationOrItsPinMovesThere) {
  const Url gamma = Url::fileURL(kGamma, true);
  EXPECT_EQ(outcome(move("running-local.test.gamma", gamma, "app-2", DockPinSection::apps)),
            (std::vector<std::string>{"1", "6", "900", "2", "7"}));
  // Already pinned, through a link to its bundle: that pin moves and nothing is added.
  mac.makeSymlink("/Users/tester/Beta link.app", kBeta);
  // recent-3 names no pin in the section, so the URL decides. Through the link it leads to Beta,
  // whose tile 2 moves before 1, and 900 is not used.
  EXPECT_EQ(outcome(move("recent-3", Url::fileURL("/Users/tester/Beta link.app", true), "app-1",
                         DockPinSection::apps)),
            (std::vector<std::string>{"2", "1", "6", "7"}));
  EXPECT_EQ(outcome(move(std::nullopt, urlFrom(std::string(kWeb)), "other-5", DockPinSection::others)),
            (std::vector<std::string>{"3", "4", "5"}));
  // A second pin of the same item makes the request ambiguous.
  PlistValue::Array apps = section(DockPinSection::apps);
  // The GUID 8 is unused, so the identities stay unambiguous and the repeated location is the sole
  // reason to refuse.
  apps.push_back(tile(PlistValue(8), "file-tile",
                      {{"file-data", fileData(Url::fileURL(kBeta, true).absoluteString())}}));
  setSection(DockPinSection::apps, apps);
  EXPECT_EQ(outcome(move(std::nullopt, Url::fileURL(kBeta, true), std::nullopt, DockPinSection::apps)),
            std::vector<std::string>{"This item has more than one Dock pin. Drag the specific pin instead."});
  // A new GUID that some tile already has.
  EXPECT_EQ(outcome(moveEdit(prefs, std::nullopt, gamma, std::nullopt, DockPinSection::apps, 7, access())),
            std::vector<std::string>{"A new pin identity could not be allocated. Try again."});
}

TEST_F(PinPlan, AnAppKnownOnlyByItsBookmarkIsMovedNotPinnedTwice) {
  const Url gamma = Url::fileURL(kGamma, true);
  std::vector<uint8_t> bookmark = mac.files.bookmarkData(gamma).value();
  // The tile has a bookmark but no file-data, so the match has to come from the bookmark. The new
  // array is built, with its copy of Alpha, before the old section is replaced.
  setSection(DockPinSection::apps, {tile(PlistValue(888), "file-tile",
                                         {{"book", PlistValue::data(bookmark)}, {"file-label", "Gamma"}}),
                                    section(DockPinSection::apps).front()});
  EXPECT_EQ(outcome(move(std::nullopt, gamma, std::nullopt, DockPinSection::apps)),
            (std::vector<std::string>{"1", "888"}));
}

TEST_F(PinPlan, RemovalAndStackOptions) {
  EXPECT_EQ(outcome(removalEdit(prefs, "other-3", DockPinSection::others, access())),
            (std::vector<std::string>{"4", "5"}));
  EXPECT_EQ(outcome(removalEdit(prefs, "app-6", DockPinSection::apps, access())),
            (std::vector<std::string>{"1", "2", "7"}));
  // An absent GUID, a managed pin and a pin of the other section are refused alike: none of them
  // names a tile that may be removed from this section.
  for (const char* stale : {"other-999", "managed-other-3", "app-1"}) {
    EXPECT_EQ(outcome(removalEdit(prefs, stale, DockPinSection::others, access())),
              std::vector<std::string>{"The destination pin changed during the drag. Try again."})
        << stale;
  }

  const DockPinEdit edit = editOf(stackOptionEdit(prefs, "other-3", "showas", 2, access()));
  EXPECT_EQ(edit.section, DockPinSection::others);
  // Built from copies of the original tile with showas alone added, since Projects has no showas
  // to begin with. Comparing the whole tile shows that displayas and the file data survive.
  PlistValue::Dictionary expected = *section(DockPinSection::others).front().dictionary();
  PlistValue::Dictionary expectedData = *expected.at("tile-data").dictionary();
  expectedData.insert_or_assign("showas", 2);
  expected.insert_or_assign("tile-data", expectedData);
  EXPECT_EQ(*edit.replacement.front().dictionary(), expected);
  // begin() and end() come from separate calls, which works because section() returns a reference
  // to one array; by value they would belong to different arrays.
  EXPECT_EQ(
      PlistValue::Array(edit.replacement.begin() + 1, edit.replacement.end()),
      PlistValue::Array(section(DockPinSection::others).begin() + 1, section(DockPinSection::others).end()));

  EXPECT_EQ(outcome(stackOptionEdit(prefs, "other-9", "showas", 2, access())),
            std::vector<std::string>{"The destination pin changed during the drag. Try again."});
  PlistValue::Array others = section(DockPinSection::others);
  others.push_back(tile(PlistValue(10), "directory-tile", {}));
  PlistValue::Dictionary noData = *others.back().dictionary();
  // The tile can still be found by its GUID, but it has no tile-data to hold the option, so the
  // refusal has its own domain and sentence.
  noData.erase("tile-data");
  others.back() = noData;
  setSection(DockPinSection::others, others);
  EXPECT_EQ(std::get<Error>(stackOptionEdit(prefs, "other-10", "showas", 2, access())),
            (Error{"Velmora.Stack", 1, "This folder pin is no longer available."}));
}

TEST(RandomPinGUID, SkipsTheOneBiasedDrawAndNeverGivesZero) {
  // A result is the draw plus one, so 0xFFFFFFFF would wrap to zero and is drawn again. The first
  // call skips two such draws and turns 0 into 1, the second turns 0xFFFFFFFE into 0xFFFFFFFF, and
  // the third turns 41 into 42.
  std::deque<uint32_t> draws{0xFFFFFFFFu, 0xFFFFFFFFu, 0u, 0xFFFFFFFEu, 41u};
  DockPinPlan::RandomBits bits = [&] {
    uint32_t next = draws.front();
    draws.pop_front();
    return next;
  };
  EXPECT_EQ(DockPinPlan::randomPinGUID(bits), 1u);
  EXPECT_EQ(DockPinPlan::randomPinGUID(bits), 0xFFFFFFFFu);
  EXPECT_EQ(DockPinPlan::randomPinGUID(bits), 42u);
  // Real random bits have no predictable result, so just the rule against zero can be checked.
  EXPECT_NE(DockPinPlan::randomPinGUID(DockPinPlan::systemRandomBits()), 0u);
}

}  // namespace
}  // namespace velmora
