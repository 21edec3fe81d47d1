/*
 * Pins down the JSON in which remembered windows are stored, along with its limits. Histories are
 * encoded and decoded in memory, with no defaults store involved. Decoding is all or nothing: one
 * bad member anywhere yields no history. The limits are separate functions that work on decoded
 * histories, dropping entries that are too large and trimming the oldest.
 */
#include <gtest/gtest.h>

#include <string>

#include "windows/AppWindowRecords.h"

namespace velmora {
namespace {

using namespace RememberedAppWindowsFormat;

// Copies the bytes as they are, with no check of the encoding, so that tests can pass in invalid
// UTF-8.
std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

std::optional<RememberedHistory> decodeText(std::string_view text) {
  return decodeHistory(bytes(text));
}

RememberedAppWindow window(std::string title, std::optional<std::string> document = {}) {
  return {std::move(title), std::move(document), "external", Rect(1632, 136, 800, 600),
          Rect(1440, -75, 1920, 1055)};
}

TEST(AppWindowRecords, TheStoredFormatRoundTripsExactly) {
  RememberedHistory history;
  history["local.qa.One"] = {
      {window("Notes"), window("Ünïcödé 👩‍👩‍👧", "file:///tmp/a%20b.txt")}, 788'918'400.125};
  // Numbers such as -0.1 and 0.3 have no exact binary form, so the comparison below holds only if
  // enough digits are written to get the same double back. An empty title, a negative time and, in
  // the next entry, an empty window list have to survive as well.
  history["local.qa.Two"] = {{{"", std::nullopt, "d", Rect(-0.1, 1e-9, 0.3, 1e15), Rect(1, 2, 3, 4)}}, -5};
  history["local.qa.Empty"] = {{}, 0};
  const auto encoded = encodeHistory(history);
  ASSERT_TRUE(encoded);
  EXPECT_EQ(decodeHistory(*encoded), history);

  // Compact, without a "document" member for a window that has none.
  const std::string text(encoded->begin(), encoded->end());
  EXPECT_EQ(text.find('\n'), std::string::npos);
  const Json json = Json::parse(text);
  EXPECT_FALSE(json["local.qa.One"]["windows"][0].contains("document"));
  // A rectangle is stored as two pairs, the origin and then the size. The flat form [0, 0, 9, 9]
  // is refused in the next test.
  EXPECT_EQ(json["local.qa.One"]["windows"][0]["frame"], Json::parse("[[1632,136],[800,600]]"));

  // What another writer may produce: null documents, escaped slashes, members in any order, extras.
  const auto read =
      decodeText(R"({"b": {"savedAt": 3, "extra": 1, "windows": [{"usableFrame": [[0, 0], [9, 9]],
      "frame": [[1632, 136], [800, 600]], "displayID": "x", "document": null, "title": "a\/b"}]}})");
  // Unknown members are ignored and a null document reads as none, so neither makes the value
  // count as damaged.
  ASSERT_TRUE(read);
  const RememberedAppWindow& only = read->at("b").windows.at(0);
  EXPECT_EQ(only.title, "a/b");
  EXPECT_EQ(only.document, std::nullopt);
  EXPECT_EQ(only.frame, Rect(1632, 136, 800, 600));
  EXPECT_EQ(read->at("b").savedAt, 3);
}

TEST(AppWindowRecords, ADamagedValueYieldsNothingAtAll) {
  const std::string good =
      R"({"frame": [[0, 0], [9, 9]], "usableFrame": [[0, 0], [9, 9]], "displayID": "d", "title": "t"})";
  // Puts the given window into app "b", after an app "a" that is in order. A decoder that skipped
  // bad entries would return "a" and fail the test.
  auto withWindow = [](const std::string& window) {
    return R"({"a": {"savedAt": 1, "windows": [)" + std::string(R"({"frame": [[0, 0], [9, 9]],
        "usableFrame": [[0, 0], [9, 9]], "displayID": "d", "title": "t"})") +
           "]}, \"b\": {\"savedAt\": 1, \"windows\": [" + window + "]}}";
  };
  // Shows that the wrapper itself decodes, so a failure below comes from the window put into it.
  ASSERT_TRUE(decodeText(withWindow(good)));
  // Some cases are less plain than a missing member or a wrong type: 1e400 overflows a double, the
  // byte 0xFF makes a key invalid UTF-8, and the last one is well-formed JSON whose 200 nested
  // arrays are too deep, even inside a member that would otherwise be ignored.
  const std::vector<std::string> damaged = {
      "",
      "[]",
      "\"text\"",
      "{",
      "{\"a\": 1}",
      R"({"a": {"windows": []}})",
      R"({"a": {"savedAt": 1}})",
      R"({"a": {"savedAt": "1", "windows": []}})",
      R"({"a": {"savedAt": 1e400, "windows": []}})",
      withWindow(R"({"frame": [[0, 0], [9, 9]], "displayID": "d", "title": "t"})"),
      withWindow(R"({"frame": [[0, 0], [9, 9]], "usableFrame": [[0, 0], [9, 9]], "title": "t"})"),
      withWindow(R"({"frame": [[0, 0], [9, 9]], "usableFrame": [[0, 0], [9, 9]], "displayID": "d"})"),
      withWindow(
          R"({"frame": [0, 0, 9, 9], "usableFrame": [[0, 0], [9, 9]], "displayID": "d", "title": "t"})"),
      withWindow(
          R"({"frame": [[0, 0], [9]], "usableFrame": [[0, 0], [9, 9]], "displayID": "d", "title": "t"})"),
      withWindow(
          R"({"frame": [[0, "0"], [9, 9]], "usableFrame": [[0, 0], [9, 9]], "displayID": "d", "title": "t"})"),
      withWindow(
          R"({"frame": [[0, 0], [9, 9]], "usableFrame": [[0, 0], [9, 9]], "displayID": "d", "title": 5})"),
      withWindow(
          R"({"frame": [[0, 0], [9, 9]], "usableFrame": [[0, 0], [9, 9]], "displayID": "d", "title": "t",
          "document": 7})"),
      "{\"a\": {\"savedAt\": 1, \"windows\": []}, \"\xff\": {\"savedAt\": 1, \"windows\": []}}",
      R"({"a": {"savedAt": 1, "windows": [], "x": )" + std::string(200, '[') + std::string(200, ']') + "}}",
  };
  for (const auto& text : damaged) EXPECT_EQ(decodeText(text), std::nullopt) << text;
}

TEST(AppWindowRecords, LimitsOnEntriesAndTheNewestHundred) {
  SavedAppWindows twenty{std::vector<RememberedAppWindow>(20, window("w")), 1};
  SavedAppWindows twentyOne{std::vector<RememberedAppWindow>(21, window("w")), 1};
  EXPECT_TRUE(isStorableHistoryEntry("a", twenty));
  // An entry with 21 windows is refused as a whole, not cut down to 20.
  EXPECT_FALSE(isStorableHistoryEntry("a", twentyOne));
  EXPECT_TRUE(isStorableHistoryEntry(std::string(512, 'b'), twenty));
  EXPECT_FALSE(isStorableHistoryEntry(std::string(513, 'b'), twenty));
  // Characters, not bytes: 512 flags of two code points each.
  std::string flags;
  // Each flag is one visible character but 8 bytes in UTF-8, so this key has 1,024 code points and
  // 4,096 bytes and still counts as 512.
  for (int i = 0; i < 512; ++i) flags += "🇩🇪";
  EXPECT_TRUE(isStorableHistoryEntry(flags, twenty));
  // The entry over the limit is dropped without affecting its neighbour, unlike damage found while
  // decoding.
  const RememberedHistory kept = storableEntries({{"a", twenty}, {"b", twentyOne}});
  EXPECT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept.contains("a"));

  RememberedHistory history;
  // Integer division gives the times 0, 0, 1, 1 and so on up to 50 for the last entry alone.
  // Starting at 1000 keeps the numbers at four digits, so the order of the keys as text is their
  // numeric order.
  for (int i = 0; i < 101; ++i) {
    // Two entries share each time, so the ties decide too.
    history["app" + std::to_string(1000 + i)] = {{window("w")}, static_cast<double>(i / 2)};
  }
  trimHistory(history);
  ASSERT_EQ(history.size(), 100u);
  // One of 101 entries has to go, and app1000 and app1001 share the oldest time, 0. The tie is
  // settled by key: the smaller one stays.
  EXPECT_FALSE(history.contains("app1001"));  // the later of the two oldest
  EXPECT_TRUE(history.contains("app1000"));
  EXPECT_TRUE(history.contains("app1100"));

  EXPECT_EQ(codingKeyName(WindowCodingKey::usableFrame), "usableFrame");
  EXPECT_EQ(windowCodingKey("displayID"), WindowCodingKey::displayID);
  // Names are matched with their exact case.
  EXPECT_EQ(windowCodingKey("displayid"), std::nullopt);
  EXPECT_EQ(savedAppCodingKey("savedAt"), SavedAppCodingKey::savedAt);
  // Windows and apps have separate sets of keys, so a window's key is unknown at the app level.
  EXPECT_EQ(savedAppCodingKey("title"), std::nullopt);
}

}  // namespace
}  // namespace velmora
