/*
 * Compares the text that toJsonText gives, compact and pretty, with spelled-out strings or with
 * the library's own dump(), and checks what writeJsonFile leaves on disk. One nested sample value
 * feeds both layout tests and the file test, which takes the pretty text as the expected content.
 * Failure shows as empty text from the first function and as a filled optional from the second.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "base/Json.h"

namespace velmora {
namespace {

// The keys go in unsorted, so sorted output cannot come from insertion order. 64.0 is a double
// without a fraction, and UINT64_MAX fits no signed type.
Json sample() {
  Json value = Json::object();
  value["zeta"] = Json::array({true, nullptr, "x/y \"q\""});
  value["alpha"] = 64.0;
  value["mid"] = Json{{"real", 36.36363983154297}, {"big", uint64_t{UINT64_MAX}}, {"neg", -3}, {"half", 0.5}};
  value["empty"] = Json::object();
  value["none"] = Json::array();
  return value;
}

TEST(Json, CompactTextSortsKeysAndHasNoWhitespace) {
  EXPECT_EQ(toJsonText(sample(), false),
            "{\"alpha\":64,\"empty\":{},\"mid\":{\"big\":18446744073709551615,\"half\":0.5,\"neg\":-3,"
            "\"real\":36.36363983154297},\"none\":[],\"zeta\":[true,null,\"x/y \\\"q\\\"\"]}");
}

TEST(Json, PrettyTextIndentsTwoSpacesWithSpacedColons) {
  EXPECT_EQ(toJsonText(sample(), true),
            "{\n"
            "  \"alpha\" : 64,\n"
            "  \"empty\" : {},\n"
            "  \"mid\" : {\n"
            "    \"big\" : 18446744073709551615,\n"
            "    \"half\" : 0.5,\n"
            "    \"neg\" : -3,\n"
            "    \"real\" : 36.36363983154297\n"
            "  },\n"
            "  \"none\" : [],\n"
            "  \"zeta\" : [\n"
            "    true,\n"
            "    null,\n"
            "    \"x/y \\\"q\\\"\"\n"
            "  ]\n"
            "}");
}

// One unwritable value or key, however deep, empties the whole text; no partial document comes
// back.
TEST(Json, UnwritableValuesGiveEmptyText) {
  for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(toJsonText(Json{{"ok", 1}, {"bad", Json::array({bad})}}, false), "");
    EXPECT_EQ(toJsonText(Json(bad), true), "");
  }
  EXPECT_EQ(toJsonText(Json("\xFF broken utf-8"), false), "");
  EXPECT_EQ(toJsonText(Json{{"\xC3", 1}}, false), "") << "invalid key";
  EXPECT_EQ(toJsonText(Json("ünïcode ok"), false), "\"ünïcode ok\"");
}

// 1e16 is written out in digits, while 1e20, above the 64-bit integer range (about 1.8e19), keeps
// its exponent.
TEST(Json, WholeDoublesPrintAsIntegers) {
  EXPECT_EQ(toJsonText(Json::array({100000.0, -2.0, 1e16, 1e20, 0.1, 1e-7}), false),
            "[100000,-2,10000000000000000,1e+20,0.1,1e-07]");
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(Json, WritesScalarsAndEscapesExactlyAsTheLibraryDoes) {
  Json value = Json::object();
  value["text"] =
      "quote \" backslash \\ tab \t newline \n bell \x07 unit \x1f caf\xc3\xa9 \xe2\x9c\x93 slash /";
  value["numbers"] =
      Json::array({0, -1, 9223372036854775807LL, 18446744073709551615ULL, true, false, nullptr});
  value["key \"quoted\"\n"] = Json::array();
  // dump() of the same value is the reference here, so the expected escapes are not spelled out.
  EXPECT_EQ(toJsonText(value, false), value.dump());
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(JsonFile, ReplacesTheFileWithThePrettyTextAndKeepsItWhenTheValueCannotBeWritten) {
  // The process identifier in the name keeps test processes running side by side out of each
  // other's folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("velmora-json-file-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto path = folder / "out.json";
  for (bool atomically : {false, true}) {
    SCOPED_TRACE(atomically);
    std::ofstream(path) << "an older and longer file than what replaces it";
    EXPECT_EQ(writeJsonFile(path.string(), sample(), atomically), std::nullopt);
    EXPECT_EQ(fileText(path), toJsonText(sample(), true));
    // NaN cannot be written, so this call must report an error and leave the good text of the
    // write before it, both in place and atomically.
    EXPECT_NE(writeJsonFile(path.string(), Json(std::numeric_limits<double>::quiet_NaN()), atomically),
              std::nullopt);
    EXPECT_EQ(fileText(path), toJsonText(sample(), true));
    // Nothing is left beside it.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  }
  // A folder that does not exist: nothing is written, and the write says so.
  EXPECT_NE(writeJsonFile((folder / "missing" / "out.json").string(), sample(), true), std::nullopt);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace velmora
