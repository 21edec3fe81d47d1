/*
 * Tests reading and making bookmark data, the binary blobs by which Dock tiles name their files.
 * Real blobs are gathered once from exported preference files and must resolve to the path in the
 * URL stored beside them; the same blobs are then cut short and randomly damaged. Made bookmarks
 * are checked by round trip and against a real header. The last part edits a made bookmark through
 * helpers that know the layout: offsets count from the end of the header, and numbers are
 * little-endian 32-bit words.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "FixtureFolder.h"
#include "sim/Bookmark.h"

namespace velmora::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// ---- Real bookmarks from exported Dock preferences ------------------------------------------------

struct CorpusBookmark {
  std::string file;
  std::string urlString;  // the tile's _CFURLString, which names the same item
  Bytes book;
};

// Turns a file URL into the plain path that the resolver returns. Percent escapes become single
// bytes, so "%20" gives a space and a multi-byte UTF-8 character is rebuilt from several escapes.
// Trailing slashes, which folder URLs carry, are dropped, but "/" itself stays.
std::string pathOfFileURL(std::string_view url) {
  constexpr std::string_view prefix = "file://";
  EXPECT_TRUE(url.starts_with(prefix)) << url;
  url.remove_prefix(prefix.size());
  std::string path;
  for (size_t i = 0; i < url.size(); ++i) {
    // Both hex digits must be present; a "%" too close to the end is copied as it stands. After an
    // escape, i moves two further and the loop adds the third step.
    if (url[i] == '%' && i + 2 < url.size()) {
      path += static_cast<char>(std::stoi(std::string(url.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      path += url[i];
    }
  }
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  return path;
}

// libplist hands out an allocated copy that the caller must free. The text stays null when the
// node holds no string, and the result is then empty.
std::string stringValue(plist_t node) {
  char* text = nullptr;
  plist_get_string_val(node, &text);
  std::string result = text ? text : "";
  free(text);
  return result;
}

// Tiles anywhere in the tree: dictionaries whose "tile-data" holds "book" and a "file-data" URL string.
void collectTiles(plist_t node, const std::string& file, std::vector<CorpusBookmark>& out) {
  if (PLIST_IS_ARRAY(node)) {
    for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
      collectTiles(plist_array_get_item(node, i), file, out);
    return;
  }
  if (!PLIST_IS_DICT(node)) return;
  plist_t tileData = plist_dict_get_item(node, "tile-data");
  // Each lookup first checks that its parent is a dictionary, so a tile lacking one of the levels
  // ends up with a null node and is passed over.
  plist_t book = PLIST_IS_DICT(tileData) ? plist_dict_get_item(tileData, "book") : nullptr;
  plist_t fileData = PLIST_IS_DICT(tileData) ? plist_dict_get_item(tileData, "file-data") : nullptr;
  plist_t url = PLIST_IS_DICT(fileData) ? plist_dict_get_item(fileData, "_CFURLString") : nullptr;
  if (PLIST_IS_DATA(book) && PLIST_IS_STRING(url)) {
    char* data = nullptr;
    uint64_t length = 0;
    plist_get_data_val(book, &data, &length);
    // Copies the bytes out before the buffer from libplist is freed.
    out.push_back({file, stringValue(url), Bytes(data, data + length)});
    free(data);
  }
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(node, &iter);
  // The end of the dictionary shows as a null value. The key is an allocated copy, so it is freed
  // before the exit test; freeing null on the last round does nothing.
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(node, iter, &key, &value);
    free(key);
    if (!value) break;
    // The walk continues into the children of a matching tile as well, so nesting depth does not
    // matter.
    collectTiles(value, file, out);
  }
  free(iter);
}

// Files printed by `defaults read` (old-style text) write data as <hex words>; this libplist cannot
// read them, so their tiles are picked out of the text.
void collectTextTiles(const std::string& text, const std::string& file, std::vector<CorpusBookmark>& out) {
  size_t at = 0;
  while ((at = text.find("book = <", at)) != std::string::npos) {
    const size_t end = text.find('>', at);
    Bytes book;
    std::string digits;
    // The search text is eight characters long, so at + 8 is the first one after "<". Spaces are
    // skipped and digits are paired across them: "<0a1b 2c>" gives the bytes 0x0a, 0x1b and 0x2c.
    for (size_t i = at + 8; i < end; ++i) {
      if (std::isxdigit(static_cast<unsigned char>(text[i]))) digits += text[i];
      if (digits.size() == 2) {
        book.push_back(static_cast<uint8_t>(std::stoi(digits, nullptr, 16)));
        digits.clear();
      }
    }
    constexpr std::string_view urlKey = "\"_CFURLString\" = \"";
    // Relies on the URL following the blob in the same tile, as the search starts at the blob's
    // closing ">".
    const size_t urlStart = text.find(urlKey, end) + urlKey.size();
    out.push_back({file, text.substr(urlStart, text.find('"', urlStart) - urlStart), book});
    at = end;
  }
}

// The static is filled on first use and then shared by the tests, so the files are parsed once.
// Callers get a const reference and copy a blob before changing it.
const std::vector<CorpusBookmark>& corpusBookmarks() {
  static const std::vector<CorpusBookmark> all = [] {
    std::vector<CorpusBookmark> found;
    for (const auto& path : fixtures::fixtureFiles(fixtures::kDockPreferenceCorpus)) {
      std::ifstream in(path, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      plist_t root = nullptr;
      // A file that libplist cannot parse leaves root null, and that selects the text reader
      // below.
      plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
      if (root) {
        collectTiles(root, path.filename(), found);
        // The tiles hold their own copies, so the tree can go.
        plist_free(root);
      } else {
        collectTextTiles(bytes, path.filename(), found);
      }
    }
    return found;
  }();
  return all;
}

TEST(BookmarkTest, EveryCorpusBookmarkResolvesToItsTilesURLPath) {
  ASSERT_TRUE(fixtures::hasFixtureFiles(fixtures::kDockPreferenceCorpus));
  const auto& bookmarks = corpusBookmarks();
  std::set<std::string> files;
  for (const auto& bookmark : bookmarks) {
    files.insert(bookmark.file);
    EXPECT_EQ(resolveBookmarkPath(bookmark.book), pathOfFileURL(bookmark.urlString))
        << bookmark.file << " " << bookmark.urlString;
  }
  // 34 blobs in six files, among them the old-style text file and the one with a 64-byte header.
  EXPECT_GE(bookmarks.size(), 34u);
  EXPECT_TRUE(files.contains("003.plist"));
  EXPECT_TRUE(files.contains("020.plist"));
}

TEST(BookmarkTest, TruncatedCorpusBookmarksFail) {
  ASSERT_TRUE(fixtures::hasFixtureFiles(fixtures::kDockPreferenceCorpus));
  for (const auto& bookmark : corpusBookmarks()) {
    // Tries every proper prefix, from no bytes at all to one byte short of the whole blob.
    for (size_t length = 0; length < bookmark.book.size(); ++length) {
      Bytes prefix(bookmark.book.begin(), bookmark.book.begin() + static_cast<std::ptrdiff_t>(length));
      EXPECT_EQ(resolveBookmarkPath(prefix), std::nullopt) << bookmark.urlString << " cut at " << length;
      // Also with a total size that agrees with the cut, so the reader gets past the header.
      if (length >= 8) {
        // Bytes 4 to 7 hold the total size, lowest byte first: a cut at 600 (0x258) writes 58 02
        // 00 00. Below eight bytes the field is not complete, hence the condition above.
        for (size_t i = 0; i < 4; ++i) prefix[4 + i] = static_cast<uint8_t>(length >> (8 * i));
        EXPECT_EQ(resolveBookmarkPath(prefix), std::nullopt) << bookmark.urlString << " cut at " << length;
      }
    }
  }
}

TEST(BookmarkTest, RandomlyDamagedCorpusBookmarksNeverReadOutOfBounds) {
  ASSERT_TRUE(fixtures::hasFixtureFiles(fixtures::kDockPreferenceCorpus));
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 random(20240601);
  for (const auto& bookmark : corpusBookmarks()) {
    for (int round = 0; round < 1000; ++round) {
      Bytes damaged = bookmark.book;
      std::uniform_int_distribution<size_t> anyByte(0, damaged.size() - 1);
      const int changes = 1 + static_cast<int>(random() % 6);
      for (int change = 0; change < changes; ++change) {
        const size_t at = anyByte(random);
        if (random() % 2 == 0) {
          damaged[at] = static_cast<uint8_t>(random());
        } else {
          // A plausible-looking small integer at a word boundary reaches the offset and length checks.
          const size_t word = at / 4 * 4;
          // The remainder reaches up to 63 past the blob's size, so the values cover offsets
          // inside the data and just beyond its end. The position was rounded down to a word, 14
          // becoming 12 for example.
          const uint32_t value = static_cast<uint32_t>(random() % (damaged.size() + 64));
          for (size_t i = 0; i < 4 && word + i < damaged.size(); ++i) {
            damaged[word + i] = static_cast<uint8_t>(value >> (8 * i));
          }
        }
      }
      const auto path = resolveBookmarkPath(damaged);
      // Damage may hit bytes that do not matter or merely alter a name, so a result is allowed and
      // its exact text is not checked. Whatever comes back must still be an absolute path.
      if (path) {
        EXPECT_TRUE(path->starts_with('/')) << *path;
      }
    }
  }
}

// ---- Made bookmarks -------------------------------------------------------------------------------

TEST(BookmarkTest, MadeBookmarksRoundTrip) {
  // Pairs of input and expected result. Most paths return unchanged; the later ones show that
  // trailing and doubled slashes disappear while the root stays "/".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/Applications/Safari.app", "/Applications/Safari.app"},
      {"/System/Applications/TextEdit.app", "/System/Applications/TextEdit.app"},
      {"/Users/me/Library/Mobile Documents/com~apple~CloudDocs/Screen Shots",
       "/Users/me/Library/Mobile Documents/com~apple~CloudDocs/Screen Shots"},
      {"/Users/José/Café ☕/文件 (1).txt", "/Users/José/Café ☕/文件 (1).txt"},
      {"/Applications/Safari.app/", "/Applications/Safari.app"},
      {"//Users//me/", "/Users/me"},
      {"/", "/"},
  };
  for (const auto& [input, expected] : cases) {
    const auto data = makeBookmarkData(input);
    ASSERT_TRUE(data) << input;
    EXPECT_EQ(resolveBookmarkPath(*data), expected) << input;
  }
}

TEST(BookmarkTest, MadeBookmarkHasTheHeaderOfRealOnes) {
  const auto data = makeBookmarkData("/Applications/Arc.app");
  ASSERT_TRUE(data);
  ASSERT_TRUE(fixtures::hasFixtureFiles(fixtures::kDockPreferenceCorpus));
  ASSERT_FALSE(corpusBookmarks().empty());
  const Bytes& real = corpusBookmarks().front().book;  // 002.plist, written by a recent system
  // The comparisons below read the first 16 bytes of the real blob.
  ASSERT_GE(real.size(), 16u);
  // Magic, then version and header size exactly as the system writes them; the total size is the length.
  EXPECT_TRUE(std::equal(real.begin(), real.begin() + 4, data->begin()));
  EXPECT_TRUE(std::equal(real.begin() + 8, real.begin() + 16, data->begin() + 8));
  EXPECT_EQ((*data)[4] | (*data)[5] << 8 | (*data)[6] << 16 | (*data)[7] << 24,
            static_cast<int>(data->size()));
  // Data is padded to whole words, so records that the helpers below append at the end start on a
  // word boundary.
  EXPECT_EQ(data->size() % 4, 0u);
}

TEST(BookmarkTest, MakingRefusesPathsItCannotStore) {
  // Besides relative paths and dot components, the list has a NUL, which needs the explicit length
  // 6 because a plain literal would end there. Then come three kinds of bad UTF-8: a cut-off
  // sequence, an encoded surrogate and an overlong slash. The last is a single component of 70000
  // bytes.
  const std::vector<std::string> refused = {
      "",
      "Applications/Safari.app",
      "~/Documents",
      "/Applications/../etc",
      "/Applications/./Safari.app",
      "/..",
      std::string("/App\0s", 6),
      "/caf\xC3",
      "/\xED\xA0\x80",
      "/\xC0\xAF",
      "/" + std::string(70000, 'a'),
  };
  for (const auto& path : refused) EXPECT_EQ(makeBookmarkData(path), std::nullopt) << path;
}

// ---- Hand-damaged bookmarks -----------------------------------------------------------------------

uint32_t u32At(const Bytes& b, size_t at) {
  return uint32_t{b.at(at)} | uint32_t{b.at(at + 1)} << 8 | uint32_t{b.at(at + 2)} << 16 |
         uint32_t{b.at(at + 3)} << 24;
}

void setU32(Bytes& b, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

size_t headerSize(const Bytes& b) {
  return u32At(b, 12);
}
// The word right after the header holds the first table's offset, itself counted from the header's
// end. With a 48-byte header and a stored 100, the table starts at byte 148.
size_t firstTable(const Bytes& b) {
  return headerSize(b) + u32At(b, headerSize(b));
}

// Finds a key in the first table and returns the byte position of its entry. The entry count is at
// byte 16 of the table and 12-byte entries follow from byte 20, so the third starts at byte 44;
// each begins with the key, then the record's offset. Later tables in the chain are not searched.
// A missing key fails the test but still returns 0.
size_t entryOf(const Bytes& b, uint32_t key) {
  const size_t table = firstTable(b);
  for (size_t i = 0; i < u32At(b, table + 16); ++i) {
    if (u32At(b, table + 20 + 12 * i) == key) return table + 20 + 12 * i;
  }
  ADD_FAILURE() << "no key " << key;
  return 0;
}

// Gives the absolute position of the record a key points at: its length is at byte 0, its type at
// byte 4 and its content from byte 8.
size_t recordOf(const Bytes& b, uint32_t key) {
  return headerSize(b) + u32At(b, entryOf(b, key) + 4);
}
// The content of the 0x1004 record is an array of offsets, so the word at byte 8 leads to the
// first name.
size_t firstComponent(const Bytes& b) {
  return headerSize(b) + u32At(b, recordOf(b, 0x1004) + 8);
}

// Appends at the end and keeps the total size right; returns the offset from the end of the header.
uint32_t appendWords(Bytes& b, const std::vector<uint32_t>& words) {
  // Must be taken before the data grows, since the new record starts at the old end.
  const auto offset = static_cast<uint32_t>(b.size() - headerSize(b));
  for (uint32_t word : words) {
    b.resize(b.size() + 4);
    setU32(b, b.size() - 4, word);
  }
  // Without this the resolver could refuse the bookmark over its total size, and a case would not
  // test what its name says.
  setU32(b, 4, static_cast<uint32_t>(b.size()));
  return offset;
}

// Stores the true byte count as the length and pads the content with zeros to a whole word.
// "Report.txt" has length 10 and takes three content words, 20 bytes with the two leading words.
uint32_t appendString(Bytes& b, std::string_view text) {
  std::vector<uint32_t> words = {static_cast<uint32_t>(text.size()), 0x0101};
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t word = 0;
    // The cast to uint8_t keeps bytes above 0x7F from being sign-extended over the rest of the
    // word.
    for (size_t k = 0; k < 4 && i + k < text.size(); ++k) word |= uint32_t{uint8_t(text[i + k])} << (8 * k);
    words.push_back(word);
  }
  return appendWords(b, words);
}

uint32_t appendArray(Bytes& b, const std::vector<uint32_t>& offsets) {
  std::vector<uint32_t> words = {static_cast<uint32_t>(4 * offsets.size()), 0x0601};
  words.insert(words.end(), offsets.begin(), offsets.end());
  return appendWords(b, words);
}

uint32_t appendTable(Bytes& b, const std::vector<std::pair<uint32_t, uint32_t>>& entries, uint32_t next) {
  // The size leaves out the table's first two words: one entry gives 24, while the whole table
  // takes 32 bytes. The fourth word is the offset of the next table, with 0 ending the chain.
  std::vector<uint32_t> words = {static_cast<uint32_t>(12 + 12 * entries.size()), 0xFFFFFFFE, 2, next,
                                 static_cast<uint32_t>(entries.size())};
  for (const auto& [key, offset] : entries) words.insert(words.end(), {key, offset, 0});
  return appendWords(b, words);
}

// Redirects a key to another record; the old record stays in the data, unreferenced by this entry.
void pointKeyAt(Bytes& b, uint32_t key, uint32_t offset) {
  setU32(b, entryOf(b, key) + 4, offset);
}

// Builds a new bookmark on each call, so callers may damage the result freely. value() throws if
// making it was refused.
Bytes safari() {
  return makeBookmarkData("/Applications/Safari.app").value();
}

// One case of the table below: an edit applied to a made bookmark, and the path it must then
// resolve to, or nullopt when it must be refused.
struct Shape {
  const char* name;
  std::function<void(Bytes&)> edit;
  std::optional<std::string> expected;
};

TEST(BookmarkTest, LayoutVariantsAndDamage) {
  const std::vector<Shape> shapes = {
      // Shapes real bookmarks can have.
      {"as made", [](Bytes&) {}, "/Applications/Safari.app"},
      {"components in a later table of the chain",
       [](Bytes& b) {
         // The offset has to be read before the next line renames the key, because entryOf could
         // not find it afterwards.
         const uint32_t components = u32At(b, entryOf(b, 0x1004) + 4);
         setU32(b, entryOf(b, 0x1004), 0x1003);
         // Appending leaves the first table where it is, so it does not matter which argument is
         // evaluated first.
         setU32(b, firstTable(b) + 12, appendTable(b, {{0x1004, components}}, 0));
       },
       "/Applications/Safari.app"},
      {"components that already start at the volume",
       [](Bytes& b) {
         // The volume path and the first two components name the same folders, and the expected
         // path contains them once.
         const uint32_t names[] = {appendString(b, "Volumes"), appendString(b, "Data"),
                                   appendString(b, "Report.txt")};
         pointKeyAt(b, 0x1004, appendArray(b, {names[0], names[1], names[2]}));
         pointKeyAt(b, 0x2002, appendString(b, "/Volumes/Data"));
       },
       "/Volumes/Data/Report.txt"},
      {"components below the volume",
       [](Bytes& b) {
         pointKeyAt(b, 0x1004, appendArray(b, {appendString(b, "Report.txt")}));
         // The trailing slash must not lead to a doubled one in the joined path.
         pointKeyAt(b, 0x2002, appendString(b, "/Volumes/Data/"));
       },
       "/Volumes/Data/Report.txt"},
      {"no volume path", [](Bytes& b) { setU32(b, entryOf(b, 0x2002), 0x2003); }, "/Applications/Safari.app"},
      // Damage.
      {"wrong magic", [](Bytes& b) { b[0] = 'B'; }, std::nullopt},
      {"total size beyond the data", [](Bytes& b) { setU32(b, 4, static_cast<uint32_t>(b.size() + 1)); },
       std::nullopt},
      {"header size beyond the data", [](Bytes& b) { setU32(b, 12, static_cast<uint32_t>(b.size() + 1)); },
       std::nullopt},
      {"header size inside its own fields", [](Bytes& b) { setU32(b, 12, 8); }, std::nullopt},
      {"first table out of range", [](Bytes& b) { setU32(b, headerSize(b), 0xFFFFFFF0); }, std::nullopt},
      {"no first table", [](Bytes& b) { setU32(b, headerSize(b), 0); }, std::nullopt},
      {"table magic", [](Bytes& b) { setU32(b, firstTable(b) + 4, 0); }, std::nullopt},
      {"more entries than the data holds", [](Bytes& b) { setU32(b, firstTable(b) + 16, 0x40000000); },
       std::nullopt},
      {"table size short of its entries", [](Bytes& b) { setU32(b, firstTable(b), 12); }, std::nullopt},
      {"components missing", [](Bytes& b) { setU32(b, entryOf(b, 0x1004), 0x1003); }, std::nullopt},
      {"table chain loops on itself",
       [](Bytes& b) {
         // Hiding the components removes the chance of an early answer, so the resolver has to
         // follow the chain and notice that it does not end.
         setU32(b, entryOf(b, 0x1004), 0x1003);
         setU32(b, firstTable(b) + 12, u32At(b, headerSize(b)));
       },
       std::nullopt},
      {"table chain loops through two tables",
       [](Bytes& b) {
         setU32(b, entryOf(b, 0x1004), 0x1003);
         // The appended table is empty and points back to the first, so comparing a table just
         // with its own successor would miss this loop.
         setU32(b, firstTable(b) + 12, appendTable(b, {}, u32At(b, headerSize(b))));
       },
       std::nullopt},
      {"a later table out of range, even with the components in the first",
       [](Bytes& b) { setU32(b, firstTable(b) + 12, static_cast<uint32_t>(b.size())); }, std::nullopt},
      {"components record out of range", [](Bytes& b) { pointKeyAt(b, 0x1004, 0xFFFFFFFC); }, std::nullopt},
      {"components record is not an array", [](Bytes& b) { setU32(b, recordOf(b, 0x1004) + 4, 0x0101); },
       std::nullopt},
      {"array length not whole offsets", [](Bytes& b) { setU32(b, recordOf(b, 0x1004), 7); }, std::nullopt},
      {"array length beyond the data", [](Bytes& b) { setU32(b, recordOf(b, 0x1004), 0xFFFFFFF8); },
       std::nullopt},
      {"component offset out of range", [](Bytes& b) { setU32(b, recordOf(b, 0x1004) + 8, 0x7FFFFFFF); },
       std::nullopt},
      {"component is not a string", [](Bytes& b) { setU32(b, firstComponent(b) + 4, 0x0201); }, std::nullopt},
      {"component length beyond the data", [](Bytes& b) { setU32(b, firstComponent(b), 0xFFFFFFFF); },
       std::nullopt},
      {"empty component", [](Bytes& b) { setU32(b, firstComponent(b), 0); }, std::nullopt},
      {"component \"..\"",
       [](Bytes& b) {
         // Shortens the name to two bytes and overwrites them with dots, leaving the rest of the
         // old text in place as unused bytes.
         const size_t name = firstComponent(b);
         setU32(b, name, 2);
         b[name + 8] = b[name + 9] = '.';
       },
       std::nullopt},
      {"component with a slash", [](Bytes& b) { b[firstComponent(b) + 12] = '/'; }, std::nullopt},
      {"component with a NUL", [](Bytes& b) { b[firstComponent(b) + 12] = 0; }, std::nullopt},
      {"component not UTF-8", [](Bytes& b) { b[firstComponent(b) + 12] = 0xFF; }, std::nullopt},
      {"volume path is not a string", [](Bytes& b) { setU32(b, recordOf(b, 0x2002) + 4, 0x0201); },
       std::nullopt},
      {"relative volume path", [](Bytes& b) { b[recordOf(b, 0x2002) + 8] = 'V'; }, std::nullopt},
      {"one component many times over",
       [](Bytes& b) {
         // The array takes about 400 kB, but each offset repeats a whole name, so the joined path
         // would grow far beyond the data that describes it.
         pointKeyAt(b, 0x1004,
                    appendArray(b, std::vector<uint32_t>(100000, u32At(b, recordOf(b, 0x1004) + 8))));
       },
       std::nullopt},
  };
  for (const auto& shape : shapes) {
    // Starts from an undamaged bookmark each time, so no edit carries over into the next case.
    Bytes data = safari();
    shape.edit(data);
    EXPECT_EQ(resolveBookmarkPath(data), shape.expected) << shape.name;
  }
}

}  // namespace
}  // namespace velmora::sim
