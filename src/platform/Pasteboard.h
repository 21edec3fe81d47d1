#pragma once

// NSPasteboard as drags use it: items that hold strings under pasteboard types, URLs read back as
// objects, and the change count that tells one content from the next.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Url.h"

namespace velmora::platform {

// Pasteboard types, spelled as the platform spells them (uniform type identifiers).
namespace pasteboardType {
inline constexpr std::string_view kString = "public.utf8-plain-text";  // NSPasteboardTypeString
inline constexpr std::string_view kFileURL = "public.file-url";        // NSPasteboardTypeFileURL
inline constexpr std::string_view kURL = "public.url";                 // NSPasteboardTypeURL
}  // namespace pasteboardType

// NSPasteboardItem: one item's representations, a string per type, in the order they were set.
class PasteboardItem {
 public:
  // setString(_:forType:): replaces what the item held for that type.
  void setString(std::string value, std::string_view type) {
    for (auto& [itemType, string] : strings_) {
      if (itemType == type) {
        string = std::move(value);
        return;
      }
    }
    strings_.emplace_back(std::string(type), std::move(value));
  }

  // string(forType:)
  std::optional<std::string> stringForType(std::string_view type) const {
    for (const auto& [itemType, string] : strings_) {
      if (itemType == type) return string;
    }
    return std::nullopt;
  }

  // types, in the order first set.
  std::vector<std::string> types() const {
    std::vector<std::string> result;
    for (const auto& entry : strings_) result.push_back(entry.first);
    return result;
  }

  // What an NSURL writes as a pasteboard writer: its absolute string under the file-URL type for a
  // file URL, under the URL type otherwise.
  static PasteboardItem withURL(const Url& url) {
    PasteboardItem item;
    item.setString(url.absoluteString(), url.isFileURL() ? pasteboardType::kFileURL : pasteboardType::kURL);
    return item;
  }

  friend bool operator==(const PasteboardItem&, const PasteboardItem&) = default;

 private:
  std::vector<std::pair<std::string, std::string>> strings_;
};

class Pasteboard {
 public:
  virtual ~Pasteboard() = default;

  // changeCount: rises with every clearContents.
  virtual int changeCount() = 0;
  // clearContents: empties the pasteboard and answers the new change count.
  virtual int clearContents() = 0;
  // writeObjects(_:): appends the items; false when the pasteboard refused them.
  virtual bool writeObjects(const std::vector<PasteboardItem>& items) = 0;

  // pasteboardItems
  virtual std::vector<PasteboardItem> pasteboardItems() = 0;
  // string(forType:): the strings of that type of every item that has one, joined; nullopt when no
  // item has the type.
  virtual std::optional<std::string> stringForType(std::string_view type) = 0;

  // readObjects(forClasses: [NSURL.self], options:) with .urlReadingFileURLsOnly set to
  // `fileURLsOnly`: one URL for each item that holds a readable URL, in item order; an empty list when
  // none does, nullopt when the read fails.
  virtual std::optional<std::vector<Url>> readURLObjects(bool fileURLsOnly) = 0;
};

}  // namespace velmora::platform
