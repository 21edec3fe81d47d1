/*
 * Fills a simulated pasteboard and reads it back, as strings of one type and as URLs. An item maps
 * types to strings, writeObjects() appends items to the board, and clearContents() empties it. The
 * change count moves on a clear and not on a write, so a writer that wants its change noticed
 * clears first.
 */
#include <gtest/gtest.h>

#include "sim/SimPasteboard.h"

namespace velmora::sim {
namespace {

using platform::PasteboardItem;
namespace types = platform::pasteboardType;

TEST(SimPasteboard, ItemsStringsAndChangeCount) {
  SimPasteboard pasteboard;
  // Later counts are compared with this one, so the test does not depend on the starting value.
  const int first = pasteboard.changeCount();
  EXPECT_EQ(pasteboard.clearContents(), first + 1);
  EXPECT_EQ(pasteboard.changeCount(), first + 1);

  PasteboardItem pin;
  pin.setString("app-1", "local.tovan.Velmora.pin");
  pin.setString("app-7", "local.tovan.Velmora.pin");  // replaces, keeps its place
  pin.setString("file:///Applications/Safari.app/", types::kFileURL);
  EXPECT_EQ(pin.types(), (std::vector<std::string>{"local.tovan.Velmora.pin", std::string(types::kFileURL)}));
  ASSERT_TRUE(pasteboard.writeObjects({pin, PasteboardItem::withURL(*Url::parse("https://example.com/"))}));
  EXPECT_EQ(pasteboard.changeCount(), first + 1) << "writing does not change the count";

  EXPECT_EQ(pasteboard.pasteboardItems().size(), 2u);
  EXPECT_EQ(pasteboard.stringForType("local.tovan.Velmora.pin"), "app-7");
  EXPECT_EQ(pasteboard.stringForType(types::kURL), "https://example.com/");
  EXPECT_EQ(pasteboard.stringForType(types::kString), std::nullopt);

  // The strings of several items join, as on the platform.
  pasteboard.writeObjects({PasteboardItem::withURL(*Url::parse("https://example.org/"))});
  // There was no clear between the two writes, so the board holds both URLs, and they join in the
  // order of writing with nothing between them.
  EXPECT_EQ(pasteboard.stringForType(types::kURL), "https://example.com/https://example.org/");

  pasteboard.clearContents();
  EXPECT_TRUE(pasteboard.pasteboardItems().empty());
  EXPECT_EQ(pasteboard.stringForType("local.tovan.Velmora.pin"), std::nullopt);
}

TEST(SimPasteboard, ReadsURLObjectsFromURLStrings) {
  SimPasteboard pasteboard;
  PasteboardItem text;
  text.setString("file:///Users/me/notes.txt", types::kString);
  PasteboardItem broken;
  broken.setString("not a url", types::kURL);
  const Url file = Url::fileURL("/Users/me/notes.txt");
  const Url web = *Url::parse("https://example.com/");
  pasteboard.writeObjects({PasteboardItem::withURL(web), text, broken, PasteboardItem::withURL(file)});

  // Four items go in and two URLs come out. `text` holds a file URL under the plain string type,
  // and the string in `broken` does not parse; both are passed over without failing the read.
  EXPECT_EQ(pasteboard.readURLObjects(false), (std::vector<Url>{web, file}));
  // With `true` the result is limited to file URLs, so `web` drops out.
  EXPECT_EQ(pasteboard.readURLObjects(true), (std::vector<Url>{file}));

  pasteboard.setURLReadsFail(true);
  EXPECT_EQ(pasteboard.readURLObjects(true), std::nullopt);
  pasteboard.setURLReadsFail(false);
  pasteboard.clearContents();
  // An empty board gives an empty vector, while the failed read above gives nullopt; callers can
  // tell the two apart.
  EXPECT_EQ(pasteboard.readURLObjects(true), std::vector<Url>{});
}

}  // namespace
}  // namespace velmora::sim
