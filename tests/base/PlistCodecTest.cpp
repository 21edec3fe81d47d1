/*
 * Checks PlistValue's reading and writing of property lists, in XML and in binary. A rich value
 * makes round trips through both forms; hand-made XML and hand-laid binary bytes probe what the
 * reader accepts, refuses and gives as its reason; libplist then serves as an independent second
 * reader and writer. Small helpers turn text into bytes, while binaryList and BinaryBuilder
 * assemble binary lists object by object. A refusal is an empty optional, and the fromBytes
 * overload with a second argument also fills in why.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "FixtureFolder.h"
#include "base/BinaryPlistBuilder.h"
#include "base/PlistValue.h"

namespace velmora {
namespace {

using testing::BinaryBuilder;
using testing::sharedChain;

using Array = PlistValue::Array;
using Dictionary = PlistValue::Dictionary;

// Copies the characters as they are, without a terminating zero, so that damaged or non-UTF-8 text
// reaches the reader unchanged.
std::vector<uint8_t> bytesOf(std::string_view text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::optional<PlistValue> decode(std::string_view text) {
  return PlistValue::fromBytes(bytesOf(text));
}

// Binary mode keeps the bytes as stored, which matters because the same bytes also go to libplist.
std::vector<uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> allByteValues() {
  std::vector<uint8_t> bytes(256);
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int i = 0; i < 256; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  return bytes;
}

// Everything a Dock domain carries, and the corners of every type. Dates are whole seconds here:
// the XML form has no finer resolution (the binary form keeps fractions; see below).
PlistValue richDomain() {
  // The label mixes accents, Japanese, an emoji and XML's special characters, so it needs escaping
  // in XML and more than ASCII in binary. The data values are all 256 byte values and an empty
  // run.
  Dictionary tileData{
      {"file-data",
       Dictionary{{"_CFURLString", "file:///Applications/Gr%C3%BC%C3%9Fe.app/"}, {"_CFURLStringType", 15}}},
      {"file-label", "Grüße 日本語 🚀 <&> \"quoted\""},
      {"file-mod-date", uint64_t{3775465412}},
      {"book", PlistValue::data(allByteValues())},
      {"empty-data", PlistValue::data({})},
      {"preferreditemsize", -1},
  };
  Array tiles;
  // The second GUID is one past the largest signed 32-bit number. The third is 2^32 + 1, which cut
  // to 32 bits would turn into 1, the first tile's GUID.
  for (int64_t guid : {int64_t{1}, int64_t{2147483648}, int64_t{4294967297}}) {
    tiles.push_back(Dictionary{{"GUID", guid}, {"tile-type", "file-tile"}, {"tile-data", tileData}});
  }
  // The numbers sit on the edges of their types: the smallest and largest doubles, negative zero,
  // and 2^63, which fits uint64_t but not int64_t. The array of small numbers steps across the
  // one-byte and two-byte limits (255 and 256, 65535 and 65536). The date -978307200 is the start
  // of 1970 counted in seconds from 2001. The string of 300 characters has a length that does not
  // fit one byte.
  return Dictionary{
      {"persistent-apps", tiles},
      {"tilesize", 36.36363983154297},
      {"largesize", 128.0},
      {"tiny", 5e-324},
      {"huge", 1.7976931348623157e308},
      {"negative-zero", -0.0},
      {"int64-max", int64_t{INT64_MAX}},
      {"int64-min", int64_t{INT64_MIN}},
      {"two-to-63", uint64_t{1} << 63},
      {"uint64-max", uint64_t{UINT64_MAX}},
      {"small", Array{0, 15, 255, 256, 65535, 65536, -1, -255}},
      {"mod-date", PlistValue::date(789012345)},
      {"before-2001", PlistValue::date(-978307200)},
      {"autohide", true},
      {"magnification", false},
      {"empty-string", ""},
      {"empty-array", Array{}},
      {"empty-dict", Dictionary{}},
      {"nested", Dictionary{{"deeper", Dictionary{{"deepest", Array{Array{Dictionary{{"x", "y"}}}}}}}}},
      {"uid", PlistValue::uid(42)},
      {"unknown-key-🔑", "kept"},
      {"a long key that needs an extended length marker", std::string(300, 'x')},
  };
}

TEST(PlistCodec, RichDomainSurvivesXmlAndBinaryRoundTrips) {
  PlistValue domain = richDomain();
  auto fromXml = PlistValue::fromBytes(domain.toXml());
  ASSERT_TRUE(fromXml.has_value());
  EXPECT_EQ(*fromXml, domain);
  auto fromBinary = PlistValue::fromBytes(domain.toBinary());
  ASSERT_TRUE(fromBinary.has_value());
  EXPECT_EQ(*fromBinary, domain);

  // Spot checks, so that a codec that loses a value the same way in both directions still fails.
  EXPECT_EQ(fromBinary->find("uint64-max")->unsignedInteger(), UINT64_MAX);
  EXPECT_EQ(fromXml->find("int64-min")->integer(), INT64_MIN);
  EXPECT_EQ(fromXml->find("tilesize")->number(), 36.36363983154297);
  // As doubles -0.0 == 0.0 is true, so a lost sign has to be looked for with signbit.
  EXPECT_TRUE(std::signbit(*fromBinary->find("negative-zero")->number()));
  EXPECT_EQ(*fromXml->find("persistent-apps")->array()->at(0).find("tile-data")->find("file-label")->string(),
            "Grüße 日本語 🚀 <&> \"quoted\"");
}

// The binary form stores a date as a double and gives back the same one. XML cuts the fraction
// off: 789012345.678... must come back as 789012345, not as the nearer second 789012346.
TEST(PlistCodec, BinaryKeepsFractionalDatesAndXmlKeepsWholeSeconds) {
  PlistValue value(Dictionary{{"d", PlistValue::date(789012345.678901234)}});
  EXPECT_EQ(PlistValue::fromBytes(value.toBinary())->find("d")->date(), 789012345.678901234);
  EXPECT_EQ(PlistValue::fromBytes(value.toXml())->find("d")->date(), 789012345.0);
}

TEST(PlistCodec, XmlOutputHasTheSystemLayout) {
  // The keys are given as b, a, c, d, e, and the expected text has them sorted. Date 0 is the
  // start of 2001, and the two bytes of "hi" become aGk= in base64.
  PlistValue value(Dictionary{{"b", true},
                              {"a", Array{1, 2.5, "x<y"}},
                              {"c", Dictionary{}},
                              {"d", PlistValue::date(0)},
                              {"e", PlistValue::data({'h', 'i'})}});
  std::string xml(reinterpret_cast<const char*>(value.toXml().data()), value.toXml().size());
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n"
            "<dict>\n"
            "\t<key>a</key>\n"
            "\t<array>\n"
            "\t\t<integer>1</integer>\n"
            "\t\t<real>2.5</real>\n"
            "\t\t<string>x&lt;y</string>\n"
            "\t</array>\n"
            "\t<key>b</key>\n"
            "\t<true/>\n"
            "\t<key>c</key>\n"
            "\t<dict/>\n"
            "\t<key>d</key>\n"
            "\t<date>2001-01-01T00:00:00Z</date>\n"
            "\t<key>e</key>\n"
            "\t<data>\n"
            "\taGk=\n"
            "\t</data>\n"
            "</dict>\n"
            "</plist>\n");
}

TEST(PlistCodec, BinaryWidensReferencesAndOffsetsForLargeLists) {
  // Over 65,536 distinct objects need four-byte references; the data pushes offsets past 16 bits.
  Array numbers;
  // Multiples of 3 are all different, so even a writer that merges equal values still has 70,000
  // number objects to refer to.
  for (int64_t i = 0; i < 70000; ++i) numbers.push_back(i * 3);
  PlistValue value(
      Dictionary{{"numbers", numbers}, {"blob", PlistValue::data(std::vector<uint8_t>(100000, 7))}});
  EXPECT_EQ(PlistValue::fromBytes(value.toBinary()), value);
}

TEST(PlistCodec, ReadsWhatHandWrittenAndToolWrittenXmlContains) {
  // The text opens with a UTF-8 byte order mark, followed by an older document type and a comment
  // ahead of the root. The entries then vary spelling: spaces inside tags, an open and close pair
  // for true, numeric entities, hexadecimal, a sign, and base64 broken across lines.
  auto value = decode(
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" \"x.dtd\">\n"
      "<!-- a comment before the root -->\n"
      "<plist version=\"1.0\"><dict>\n"
      "  <!-- Magnification (off) -->\n"
      "  <key>off</key> <false />\n"
      "  <key>on</key><true></true>\n"
      "  <key>entities</key><string>&lt;&amp;&gt;&quot;&apos;&#65;&#x1F680;</string>\n"
      "  <key>cdata</key><string><![CDATA[<raw & kept>]]></string>\n"
      "  <key>empty</key><string/>\n"
      "  <key>spaced</key><integer> 42 </integer>\n"
      "  <key>hex</key><integer>0x1F</integer>\n"
      "  <key>positive</key><real>+1.5</real>\n"
      "  <key>infinite</key><real>-infinity</real>\n"
      "  <key>wrapped</key><data>aGVs\n    bG8=</data>\n"
      "  <key>uid</key><dict><key>CF$UID</key><integer>7</integer></dict>\n"
      "  <key>dup</key><string>first</string><key>dup</key><string>last</string>\n"
      "</dict></plist>\n");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->find("off")->boolean(), false);
  EXPECT_EQ(value->find("on")->boolean(), true);
  // The last two characters come from numeric entities: &#65; is decimal for A, and &#x1F680; is
  // hexadecimal for the rocket, a character beyond 16 bits.
  EXPECT_EQ(*value->find("entities")->string(), "<&>\"'A🚀");
  EXPECT_EQ(*value->find("cdata")->string(), "<raw & kept>");
  EXPECT_EQ(*value->find("empty")->string(), "");
  EXPECT_EQ(value->find("spaced")->integer(), 42);
  EXPECT_EQ(value->find("hex")->integer(), 31);
  EXPECT_EQ(value->find("positive")->number(), 1.5);
  EXPECT_EQ(value->find("infinite")->number(), -std::numeric_limits<double>::infinity());
  // The line break and the spaces inside the base64 are skipped: aGVs and bG8= join to "hello".
  EXPECT_EQ(*value->find("wrapped")->data(), bytesOf("hello"));
  // A dictionary whose one key is CF$UID reads as a uid value, not as a dictionary.
  EXPECT_EQ(value->find("uid")->uid(), 7u);
  // When a key appears twice, the later value wins.
  EXPECT_EQ(*value->find("dup")->string(), "last");

  auto bare = decode("<array><integer>1</integer></array>");
  ASSERT_TRUE(bare.has_value()) << "a value without the plist wrapper";
  EXPECT_EQ(*bare, PlistValue(Array{1}));
}

TEST(PlistCodec, RefusesMalformedXml) {
  // Refusal is for the whole list: one bad element leaves no partial value. The two integers out
  // of range miss by one, being 2^64 and the smallest int64_t minus 1. The overlong bytes C0 AF
  // would spell a slash, which UTF-8 allows only in its one-byte form.
  for (std::string_view text : {
           "<plist><dict><key>a</key></dict></plist>",                // key without value
           "<plist><dict><string>a</string></dict></plist>",          // value without key
           "<plist><integer>12abc</integer></plist>",                 // not a number
           "<plist><integer>18446744073709551616</integer></plist>",  // beyond 64 bits
           "<plist><integer>-9223372036854775809</integer></plist>",  // below int64
           "<plist><integer></integer></plist>",                      // empty integer
           "<plist><real>1.5x</real></plist>",                        // trailing junk
           "<plist><data>aGk*</data></plist>",                        // not base64
           "<plist><date>2024-13-01T00:00:00Z</date></plist>",        // no such month
           "<plist><string>&bogus;</string></plist>",                 // unknown entity
           "<plist><string>&#xD800;</string></plist>",                // a surrogate
           "<plist><widget/></plist>",                                // unknown element
           "<plist><string>a</strong></plist>",                       // mismatched close
           "<plist><string>a</string><string>b</string></plist>",     // two roots
           "<plist><true/></plist>trailing",                          // junk after the root
           "<!-- never closed <plist><true/></plist>",                // unterminated comment
           "<plist/>",                                                // no value
           "<plist><string>caf\xC3</string></plist>",                 // truncated UTF-8
           "<plist><string>\xC0\xAF</string></plist>",                // overlong UTF-8
       }) {
    EXPECT_EQ(decode(text), std::nullopt) << text;
  }
}

TEST(PlistCodec, DamagedTruncatedEmptyAndForeignBytesGiveNothing) {
  EXPECT_EQ(PlistValue::fromBytes({}), std::nullopt);
  for (std::string_view text : {"hello", "{ autohide = 1; }", "bplist00", "bplist00\x08", "\x00\x01\x02",
                                "\x89PNG\r\n\x1a\n", "<", "<?xml version=\"1.0\"?>"}) {
    EXPECT_EQ(decode(text), std::nullopt) << text;
  }

  PlistValue domain = richDomain();
  std::vector<uint8_t> binary = domain.toBinary();
  // Every proper prefix has to be refused. A binary list is read from its last 32 bytes, the
  // trailer, so even a cut of one byte shifts what the reader takes for it.
  for (size_t length = 0; length < binary.size(); ++length) {
    ASSERT_EQ(PlistValue::fromBytes(std::span(binary).first(length)), std::nullopt)
        << "binary cut at " << length;
  }
  std::vector<uint8_t> xml = domain.toXml();
  std::string_view xmlText(reinterpret_cast<const char*>(xml.data()), xml.size());
  // The 8 is the length of "</plist>". The line break after it is not needed, so a text cut there
  // is still complete, and the loop stops short of that length.
  size_t rootEnd = xmlText.rfind("</plist>") + 8;
  for (size_t length = 0; length < rootEnd; ++length) {
    ASSERT_EQ(PlistValue::fromBytes(std::span(xml).first(length)), std::nullopt) << "xml cut at " << length;
  }

  // Every single-byte corruption must decode or be refused, never crash (the sanitizer build
  // catches any out-of-bounds read).
  for (size_t i = 0; i < binary.size(); ++i) {
    // The masks flip the lowest bit, the lowest bit of the upper half (where an object marker
    // keeps its type), the top bit, and the whole byte. The result is dropped, since some flips,
    // such as one inside a string, leave a list that still reads.
    for (uint8_t flip : {0x01, 0x10, 0x80, 0xFF}) {
      std::vector<uint8_t> damaged = binary;
      damaged[i] ^= flip;
      (void)PlistValue::fromBytes(damaged);
    }
  }
}

// A hand-built binary list: objects after the magic, then the offset table and trailer.
std::vector<uint8_t> binaryList(std::vector<uint8_t> objects, std::vector<uint8_t> offsets,
                                uint8_t objectCount, uint8_t top = 0, uint8_t refSize = 1) {
  std::vector<uint8_t> out = bytesOf("bplist00");
  out.reserve(out.size() + objects.size() + offsets.size() + 32);
  out.insert(out.end(), objects.begin(), objects.end());
  // Offsets and sizes here take one byte each, so the magic, the objects and the table's start
  // must stay below 256. The longest list built this way, the chain of 40 arrays further down,
  // puts its table at 129.
  auto tableOffset = static_cast<uint8_t>(out.size());
  out.insert(out.end(), offsets.begin(), offsets.end());
  std::vector<uint8_t> trailer(32, 0);
  // In the trailer, byte 6 is the width of an offset and byte 7 that of a reference. Three
  // big-endian 64-bit numbers follow at 8, 16 and 24: the object count, the top object and the
  // table's offset. Values below 256 need just their last bytes, 15, 23 and 31.
  trailer[6] = 1;
  trailer[7] = refSize;
  trailer[15] = objectCount;
  trailer[23] = top;
  trailer[31] = tableOffset;
  out.insert(out.end(), trailer.begin(), trailer.end());
  return out;
}

// The first check reads a sound list, so that the refusals after it come from the damage and not
// from the builder. In the object bytes the upper half of a marker is the type and the lower half
// a count: 0xA1 0x00 at offset 8 is an array with one member, object 0, which is the array itself.
TEST(PlistCodec, RefusesHostileBinaryStructure) {
  EXPECT_EQ(PlistValue::fromBytes(binaryList({0x09}, {8}, 1)), PlistValue(true))
      << "the builder itself works";
  // An array that contains itself.
  EXPECT_EQ(PlistValue::fromBytes(binaryList({0xA1, 0x00}, {8}, 1)), std::nullopt);
  // Two arrays containing each other.
  EXPECT_EQ(PlistValue::fromBytes(binaryList({0xA1, 0x01, 0xA1, 0x00}, {8, 10}, 2)), std::nullopt);
  // An array claiming 2^32 members.
  EXPECT_EQ(PlistValue::fromBytes(binaryList({0xAF, 0x12, 0xFF, 0xFF, 0xFF, 0xFF}, {8}, 1)), std::nullopt);
  // A reference past the object table.
  EXPECT_EQ(PlistValue::fromBytes(binaryList({0xA1, 0x05}, {8}, 1)), std::nullopt);
  // An offset pointing into the trailer, and one before the magic ends.
  EXPECT_EQ(PlistValue::fromBytes(binaryList({0x09}, {60}, 1)), std::nullopt);
  EXPECT_EQ(PlistValue::fromBytes(binaryList({0x09}, {2}, 1)), std::nullopt);
  // A top object beyond the count; a zero reference size.
  EXPECT_EQ(PlistValue::fromBytes(binaryList({0x09}, {8}, 1, 1)), std::nullopt);
  EXPECT_EQ(PlistValue::fromBytes(binaryList({0x09}, {8}, 1, 0, 0)), std::nullopt);
  // A dictionary whose key is a number.
  EXPECT_EQ(PlistValue::fromBytes(binaryList({0xD1, 0x01, 0x01, 0x10, 0x05}, {8, 11}, 2)), std::nullopt);
  // A string running past the object area, and an ASCII string with a high byte.
  EXPECT_EQ(PlistValue::fromBytes(binaryList({0x5A, 'a', 'b'}, {8}, 1)), std::nullopt);
  EXPECT_EQ(PlistValue::fromBytes(binaryList({0x51, 0xE9}, {8}, 1)), std::nullopt);
  // A 128-bit integer beyond 64 bits.
  std::vector<uint8_t> wide{0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  // Marker 0x14 announces 2^4 = 16 bytes. The 1 is the last byte of the upper eight, so the number
  // is 2^64, one more than a uint64_t can hold.
  EXPECT_EQ(PlistValue::fromBytes(binaryList(wide, {8}, 1)), std::nullopt);

  // Objects shared by many references decode once: a chain of arrays each holding the next one
  // twice would otherwise cost 2^40 steps before its 2^41 values were refused.
  std::vector<uint8_t> objects;
  std::vector<uint8_t> offsets;
  // Array i takes three bytes at offset 8 + 3i and names object i + 1 twice. Array 39 therefore
  // names object 40, the single true at offset 128, and the count passed below is 41.
  for (uint8_t i = 0; i < 40; ++i) {
    offsets.push_back(static_cast<uint8_t>(8 + objects.size()));
    objects.insert(objects.end(), {0xA2, static_cast<uint8_t>(i + 1), static_cast<uint8_t>(i + 1)});
  }
  offsets.push_back(static_cast<uint8_t>(8 + objects.size()));
  objects.push_back(0x09);
  EXPECT_EQ(PlistValue::fromBytes(binaryList(objects, offsets, 41)), std::nullopt);
}

// None of the arrays is closed, so a refusal is right whatever the depth limit. What counts is
// that 100,000 nested openings end in one instead of a stack overflow, with the plist wrapper and
// without it.
TEST(PlistCodec, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<array>";
  EXPECT_EQ(decode("<plist>" + deep), std::nullopt);
  EXPECT_EQ(decode(deep), std::nullopt);
}

// ---- objects shared by many references -------------------------------------------------------

// An array of `n` chains of one-member arrays, each chain one longer than the one before and built on
// it: every chain is decoded first at depth 1, the longest ends `n` + 1 levels down.
std::vector<uint8_t> chainsDecodedShallowFirst(size_t n) {
  BinaryBuilder list;
  size_t next = list.add({0x09});
  std::vector<size_t> chains;
  // With n = 2 the objects are the leaf, [leaf] and [[leaf]], and the top array lists both chains,
  // the shorter first. By the time a chain is reached its member is already decoded, so the reader
  // does not descend far. The true depth shows only if the height of decoded objects is counted
  // too.
  for (size_t i = 0; i < n; ++i) chains.push_back(next = list.add(0xA1, {next}));
  return list.bytes(list.add(0xAF, chains));
}

TEST(PlistCodec, SharedObjectsAreWrittenOnceAndTheirExpansionIsBounded) {
  // The array is object 0 and its one reference is 0, so it is its own member.
  BinaryBuilder cycle;
  cycle.add(0xA1, {0});
  const std::string tooMany = "more than " + std::to_string(PlistValue::kMaxExpandedValues) + " values";
  struct Case {
    const char* kind;
    std::vector<uint8_t> file;
    std::string refusedBecause;  // empty when the file reads
  };
  // 2^(n+1)-1 values for n levels of arrays, 2^(n+2)-3 for dictionaries.
  const Case cases[] = {
      {"arrays sharing their members, 16 levels", sharedChain(16, false), ""},
      {"dictionaries sharing their values, 16 levels", sharedChain(16, true), ""},
      {"a shared long string leaf under 16 levels",
       sharedChain(16, true,
                   [] {
                     // 0x5F is an ASCII string whose length follows as an integer object: 0x10 for
                     // a one-byte integer, then 200.
                     std::vector<uint8_t> leaf{0x5F, 0x10, 200};
                     leaf.insert(leaf.end(), 200, 'x');
                     return leaf;
                   }()),
       ""},
      {"arrays at the expansion bound, 19 levels", sharedChain(19, false), ""},
      {"arrays past the expansion bound, 20 levels", sharedChain(20, false), tooMany},
      {"dictionaries at the expansion bound, 18 levels", sharedChain(18, true), ""},
      {"dictionaries past the expansion bound, 19 levels", sharedChain(19, true), tooMany},
      {"the 45-level preference file", sharedChain(45, true), tooMany},
      {"chains 512 levels deep through shared members", chainsDecodedShallowFirst(511), ""},
      {"chains 513 levels deep through shared members", chainsDecodedShallowFirst(512),
       "deeper than 512 levels"},
      {"chains 601 levels deep through shared members", chainsDecodedShallowFirst(600),
       "deeper than 512 levels"},
      {"an array holding itself", cycle.bytes(0), "holds itself"},
  };
  // By the formulas above, 19 levels of arrays make 2^20 - 1 = 1,048,575 values and must read,
  // while 20 levels make 2,097,151 and must not. For dictionaries, 18 levels make 1,048,573 and 19
  // make 2,097,149. Each pair encloses the bound from both sides.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string whyNot;
    auto value = PlistValue::fromBytes(c.file, whyNot);
    if (!c.refusedBecause.empty()) {
      EXPECT_EQ(value, std::nullopt);
      // The reason is searched for a fragment, because the full message has more words around it;
      // RefusalsSayWhy compares whole messages.
      EXPECT_NE(whyNot.find(c.refusedBecause), std::string::npos) << whyNot;
      continue;
    }
    ASSERT_TRUE(value.has_value()) << whyNot;
    // Written once per distinct object, the list is no larger than the file it came from.
    std::vector<uint8_t> written = value->toBinary();
    // A writer that spelled out each use of a shared object would fail here: 16 levels of arrays
    // would grow from a few hundred bytes to 131,071 written values.
    EXPECT_LE(written.size(), c.file.size());
    auto again = PlistValue::fromBytes(written);
    ASSERT_TRUE(again.has_value());
    // Equal bytes on the second writing show that reading keeps the sharing and that the order of
    // objects is stable.
    EXPECT_EQ(again->toBinary(), written);
    EXPECT_EQ(*again, *value);
  }
}

TEST(PlistCodec, SharedValuesBuiltInMemoryCostLinearTimeAndSpace) {
  // The own preference file's shape, made by the program: each level one dictionary more.
  std::vector<size_t> sizes;
  PlistValue level = true;
  for (int depth = 1; depth <= 45; ++depth) {
    // Both keys get the previous level, so the values it stands for more than double at each step.
    // The loop ends in reasonable time only if copying a value shares its contents: 45 levels
    // stand for 2^47 - 3 values.
    level = Dictionary{{"a", level}, {"b", level}};
    sizes.push_back(level.toBinary().size());
    // Each level adds one object: a dictionary of two keys (1 + 4 one-byte references) and its offset.
    ASSERT_LE(sizes.back(), 60u + 6u * depth) << "at depth " << depth;
  }
  // Equal steps between the last sizes mean linear growth; with unshared values each step would be
  // about twice the one before.
  EXPECT_EQ(sizes[44] - sizes[43], sizes[43] - sizes[42]);
  std::string whyNot;
  // Being cheap to write does not make a list readable. Expanded, this one is far past the bound,
  // so reading it back is refused.
  EXPECT_EQ(PlistValue::fromBytes(level.toBinary(), whyNot), std::nullopt);
  EXPECT_NE(whyNot.find("values"), std::string::npos) << whyNot;
}

TEST(PlistCodec, StringsThatAreNotUtf8KeepTheirBytes) {
  struct Case {
    const char* kind;
    std::vector<uint8_t> string;  // the object as a file holds it
    std::string kept;             // its bytes in memory, and again after writing and reading
  };
  // The marker gives encoding and length: 0x62 is two UTF-16 units, 0x73 three bytes of text. A
  // lone surrogate is kept as the three bytes that UTF-8's scheme would give its number, so D800
  // becomes ED A0 80 and DC01 becomes ED B0 81. Byte strings are kept as they are.
  const Case cases[] = {
      {"UTF-16 with a lone high surrogate", {0x62, 0x00, 'a', 0xD8, 0x00}, "a\xED\xA0\x80"},
      {"UTF-16 ending in a lone low surrogate", {0x62, 0x00, 'a', 0xDC, 0x01}, "a\xED\xB0\x81"},
      {"UTF-16 with a low surrogate before a high one",
       {0x62, 0xDC, 0x00, 0xD8, 0x00},
       "\xED\xB0\x80\xED\xA0\x80"},
      {"Latin-1 bytes", {0x73, 0xE9, 't', 0xE9}, "\xE9t\xE9"},
      {"a cut UTF-8 sequence", {0x73, 'a', 0xE2, 0x82}, "a\xE2\x82"},
      {"an overlong UTF-8 form", {0x73, 0xE0, 0x80, 0xAF}, "\xE0\x80\xAF"},
      {"a surrogate pair as two three-byte halves",
       {0x76, 0xED, 0xA0, 0x80, 0xED, 0xB0, 0x80},
       "\xED\xA0\x80\xED\xB0\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // {string: string, "other": [string, "ok"]}: the text as a key, as a value and in a container.
    BinaryBuilder list;
    size_t text = list.add(c.string);
    size_t other = list.add({0x55, 'o', 't', 'h', 'e', 'r'});
    size_t ok = list.add({0x52, 'o', 'k'});
    size_t tiles = list.add(0xA2, {text, ok});
    // A dictionary lists all its key references before its values: the keys are text and other,
    // the values text and tiles. One string object thus serves as key, value and array member.
    auto read = PlistValue::fromBytes(list.bytes(list.add(0xD2, {text, other, text, tiles})));
    ASSERT_TRUE(read.has_value());
    // The lookup uses the raw bytes, so a key that was repaired or replaced while reading would
    // not be found.
    ASSERT_NE(read->find(c.kept), nullptr);
    EXPECT_EQ(*read->find(c.kept)->string(), c.kept);

    auto back = PlistValue::fromBytes(read->toBinary());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, *read);
    EXPECT_EQ(*back->find("other")->array()->at(0).string(), c.kept);
    EXPECT_EQ(back->toBinary(), read->toBinary());

    // XML holds UTF-8 only: such bytes become U+FFFD there, and the rest of the document still reads.
    auto fromXml = PlistValue::fromBytes(read->toXml());
    ASSERT_TRUE(fromXml.has_value());
    EXPECT_EQ(*fromXml->find("other")->array()->at(1).string(), "ok");
    // The check asks for at least one U+FFFD and leaves open how many stand for a run of bad
    // bytes.
    EXPECT_NE(fromXml->find("other")->array()->at(0).string()->find("\uFFFD"), std::string::npos);
  }
  // The replacement character itself and other valid text are written as UTF-16 as before.
  PlistValue valid(Dictionary{{"\uFFFD", "Gr\u00FC\u00DFe \U0001F680"}});
  // A real U+FFFD in a string is ordinary text and must not be taken for a sign of bytes that
  // could not be decoded.
  EXPECT_EQ(PlistValue::fromBytes(valid.toBinary()), valid);
}

std::string repeated(std::string_view text, uint64_t times) {
  std::string out;
  // Reserving the full length first avoids regrowing a text that repeats its piece
  // kMaxExpandedValues times.
  out.reserve(text.size() * times);
  for (uint64_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(PlistCodec, RefusalsSayWhy) {
  const std::string tooMany =
      "it holds more than " + std::to_string(PlistValue::kMaxExpandedValues) + " values";
  struct Case {
    const char* kind;
    std::string bytes;
    std::string reason;
  };
  // The 600 arrays are left unclosed, yet the expected reason is the depth, so the limit has to
  // strike before the end of the text is reached. In the last case the members alone equal the
  // bound, and the array around them is the one value too many.
  const Case cases[] = {
      {"damaged binary", "bplist00garbage", "its binary form is damaged"},
      {"XML that is not UTF-8", "<plist><string>\xE9</string></plist>", "it is not UTF-8 text"},
      {"unclosed XML", "<plist><dict>", "it is not a well-formed property list"},
      {"XML nested too deeply", "<plist>" + repeated("<array>", 600),
       "its containers nest deeper than 512 levels"},
      {"XML with more values than a binary list may expand to",
       "<plist><array>" + repeated("<true/>", PlistValue::kMaxExpandedValues) + "</array></plist>", tooMany},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string whyNot;
    EXPECT_EQ(PlistValue::fromBytes(bytesOf(c.bytes), whyNot), std::nullopt);
    // The whole message must match, so a change of wording in the reader has to be made here as
    // well.
    EXPECT_EQ(whyNot, c.reason);
  }
}

// ---- interoperability with libplist, the reader and writer the rest of the world uses --------

struct LibplistNode {
  plist_t node = nullptr;
  // Frees the whole tree, also when a failed ASSERT returns from the test early.
  ~LibplistNode() { plist_free(node); }
};

std::vector<uint8_t> libplistBinaryFromXml(const std::vector<uint8_t>& xml) {
  LibplistNode root;
  plist_from_xml(reinterpret_cast<const char*>(xml.data()), static_cast<uint32_t>(xml.size()), &root.node);
  // Empty bytes stand for failure. fromBytes refuses them, so a comparison with a value that was
  // read fails instead of passing unnoticed.
  if (!root.node) return {};
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root.node, &bytes, &length);
  // libplist owns the buffer it allocated, so the bytes are copied out before its own function
  // releases them.
  std::vector<uint8_t> out(bytes, bytes + length);
  plist_to_bin_free(bytes);
  return out;
}

TEST(PlistCodec, LibplistReadsWhatWeWrite) {
  PlistValue domain = richDomain();
  for (const auto& encoded : {domain.toXml(), domain.toBinary()}) {
    LibplistNode root;
    // libplist recognises the format by itself, so one call serves both the XML and the binary
    // bytes.
    plist_from_memory(reinterpret_cast<const char*>(encoded.data()), static_cast<uint32_t>(encoded.size()),
                      &root.node);
    ASSERT_NE(root.node, nullptr);
    // Starting from 0 makes a missing key or a value of another type fail the comparison below.
    uint64_t big = 0;
    plist_get_uint_val(plist_dict_get_item(root.node, "uint64-max"), &big);
    EXPECT_EQ(big, UINT64_MAX);
    double real = 0;
    plist_get_real_val(plist_dict_get_item(root.node, "tilesize"), &real);
    EXPECT_EQ(real, 36.36363983154297);
    char* label = nullptr;
    // Index 2 is the third tile, with the GUID above 32 bits. Nodes fetched from a container still
    // belong to the root and are not freed one by one.
    plist_t tile = plist_array_get_item(plist_dict_get_item(root.node, "persistent-apps"), 2);
    plist_get_string_val(plist_dict_get_item(plist_dict_get_item(tile, "tile-data"), "file-label"), &label);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label, "Grüße 日本語 🚀 <&> \"quoted\"");
    // Unlike the nodes, the string is a copy that belongs to the caller.
    free(label);
  }
}

TEST(PlistCodec, RealDockFilesReadAlikeFromXmlAndFromLibplistBinary) {
  ASSERT_TRUE(fixtures::hasFixtureFiles(fixtures::kDockPreferenceCorpus));
  int propertyLists = 0;
  for (const auto& path : fixtures::fixtureFiles(fixtures::kDockPreferenceCorpus)) {
    SCOPED_TRACE(path.filename().string());
    std::vector<uint8_t> bytes = readFile(path);
    auto value = PlistValue::fromBytes(bytes);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Files without a <plist tag are the printed text form, which the reader must refuse; they do
    // not count toward the total checked at the end.
    if (text.find("<plist") == std::string_view::npos) {
      EXPECT_EQ(value, std::nullopt) << "text printed by defaults read is not a property list";
      continue;
    }
    ASSERT_TRUE(value.has_value());
    ++propertyLists;
    // libplist parses the XML and writes its own binary, and reading that must give the same value
    // as reading the XML directly. A misreading in one of this reader's two forms would show as a
    // difference.
    EXPECT_EQ(PlistValue::fromBytes(libplistBinaryFromXml(bytes)), value);
    EXPECT_EQ(PlistValue::fromBytes(value->toBinary()), value);
    EXPECT_EQ(PlistValue::fromBytes(value->toXml()), value);
  }
  // Guards against a corpus that has shrunk or been misjudged as plain text, where the loop would
  // pass with little compared.
  EXPECT_GE(propertyLists, 10);
}

}  // namespace
}  // namespace velmora
