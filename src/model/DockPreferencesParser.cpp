/*
 * Turns the Dock's preference domain into the ordered entries and settings that the bar shows.
 * parseDockPreferences runs each tile array through entriesFromTiles and entryFromTile, which
 * settle a tile's identifier, URL, title and kind, asking the disk or the workspace where the tile
 * alone does not decide. Settings that are missing or unreadable fall back to defaults instead of
 * failing the parse. The signature is written last, from the finished values. The pin planner
 * calls tileIdentityGUID and tileURL as well, so both sides recognize a tile by the same rules.
 */
#include "model/DockPreferencesParser.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

#include "base/NumberText.h"
#include "base/Unicode.h"
#include "platform/Files.h"
#include "platform/Workspace.h"

namespace velmora {

namespace {

constexpr std::string_view kFinderBundleID = "com.apple.finder";
constexpr std::string_view kFinderPath = "/System/Library/CoreServices/Finder.app";

const std::string* stringMember(const PlistValue::Dictionary& dictionary, std::string_view key) {
  auto found = dictionary.find(key);
  return found == dictionary.end() ? nullptr : found->second.string();
}

const PlistValue::Dictionary* dictionaryMember(const PlistValue::Dictionary& dictionary,
                                               std::string_view key) {
  auto found = dictionary.find(key);
  return found == dictionary.end() ? nullptr : found->second.dictionary();
}

const PlistValue* member(const PlistValue::Dictionary& dictionary, std::string_view key) {
  auto found = dictionary.find(key);
  return found == dictionary.end() ? nullptr : &found->second;
}

// URL(fileURLWithPath:) decides the directory form by asking the file system when the path itself
// does not end in "/"; the absolute string, and so entry equality, depends on it.
Url fileURLConsultingDisk(const std::string& path, platform::Files& files) {
  // A trailing slash settles the question without a disk access; a path that does not exist is
  // judged by its spelling.
  bool isDirectory = path.ends_with('/') || files.fileExists(path).isDirectory;
  return Url::fileURL(path, isDirectory);
}

std::optional<Url> urlFromText(const std::string& text, platform::Files& files) {
  if (text.starts_with('/') || text.starts_with('~')) {
    std::string path =
        text.starts_with('~') ? Url::expandingTilde(text, files.homeDirectoryForCurrentUser().path()) : text;
    // "~name/..." names another user's home, which this program never has; leave it to the bookmark.
    if (!path.starts_with('/')) return std::nullopt;
    return fileURLConsultingDisk(path, files);
  }
  return Url::parse(text);
}

// The URL string of tile data: file data's "_CFURLString", else "url" as a string or, as real Dock
// files also store it, as a dictionary holding "_CFURLString".
const std::string* tileURLText(const PlistValue::Dictionary& data) {
  // File data without a usable string does not end the search; "url" is still tried.
  if (const auto* fileData = dictionaryMember(data, "file-data")) {
    if (const auto* text = stringMember(*fileData, "_CFURLString")) return text;
  }
  if (const auto* text = stringMember(data, "url")) return text;
  if (const auto* urlDictionary = dictionaryMember(data, "url"))
    return stringMember(*urlDictionary, "_CFURLString");
  return nullptr;
}

// The words compared against are ASCII, so only ASCII letters need folding, whatever the C locale.
std::string asciiLowercased(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lowered;
}

// A floating-point number in the POSIX spelling: the whole string, no surrounding white space.
std::optional<double> parsePosixDouble(const std::string& text) {
  // strtod would skip leading white space; here it makes the text unreadable.
  if (text.empty() || std::string_view(" \t\n\v\f\r").find(text.front()) != std::string_view::npos) {
    return std::nullopt;
  }
  // Created once and kept for the life of the process. With it "48.5" reads the same where the
  // user's locale writes a decimal comma.
  static const locale_t posix = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (posix == static_cast<locale_t>(nullptr)) return std::nullopt;
  char* end = nullptr;
  double value = strtod_l(text.c_str(), &end, posix);
  // Rejects partly numeric text: "64px" stops at the "p" and gives nothing instead of 64.
  // Spellings like "inf" do pass here and are turned away by preferenceSize.
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

std::string titleFromURL(const Url& url) {
  // A file "Notes.txt" is titled "Notes".
  if (url.isFileURL()) return url.deletingPathExtension().lastPathComponent();
  return url.host().value_or(url.absoluteString());
}

// "file-type" 2 is a folder; like NSNumber.intValue, any number in [2, 3) counts.
bool marksFolder(const PlistValue* fileType) {
  std::optional<double> number = fileType ? fileType->number() : std::nullopt;
  return number.has_value() && *number >= 2 && *number < 3;
}

bool isFinder(const DockEntry& entry) {
  return entry.bundleID == kFinderBundleID;
}

// The signature is written straight to text, exactly as toJsonText writes the same values (compact,
// keys sorted, whole numbers without a fraction, "" when a text is no UTF-8): it is made at every
// refresh, and building JSON values first cost more than the rest of the parse.
class SignatureWriter {
 public:
  // Moves the text out, so it can be called once per writer. One bad value anywhere empties the
  // whole signature, not just its own field.
  std::string take() { return good_ ? std::move(out_) : std::string(); }

  SignatureWriter& raw(std::string_view text) {
    out_ += text;
    return *this;
  }
  SignatureWriter& member(std::string_view name) {
    // Reads the last character, so something must have been written first; signatureOf and entries
    // both open the brace beforehand. A finished value cannot end in an opening brace, because
    // even a text ends in its quote, so the test reliably finds the first member of an object.
    if (out_.back() != '{') out_ += ',';
    text(name);
    out_ += ':';
    return *this;
  }
  SignatureWriter& text(std::string_view value) {
    // Writing goes on after invalid text; the flag stays false and take discards the result.
    if (!isValidUtf8(value)) good_ = false;
    out_ += '"';
    for (const char c : value) {
      switch (c) {
        case '"':
          out_ += R"(\")";
          break;
        case '\\':
          out_ += R"(\\)";
          break;
        case '\b':
          out_ += R"(\b)";
          break;
        case '\f':
          out_ += R"(\f)";
          break;
        case '\n':
          out_ += R"(\n)";
          break;
        case '\r':
          out_ += R"(\r)";
          break;
        case '\t':
          out_ += R"(\t)";
          break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            constexpr char kHex[] = "0123456789abcdef";
            out_ += R"(\u00)";
            out_ += kHex[(c >> 4) & 0xf];
            out_ += kHex[c & 0xf];
          } else {
            out_ += c;
          }
      }
    }
    out_ += '"';
    return *this;
  }
  SignatureWriter& number(double value) {
    // JSON has no spelling for infinity or NaN, so such a number spoils the signature.
    if (!std::isfinite(value)) good_ = false;
    return raw(shortestNumberText(value));
  }
  SignatureWriter& boolean(bool value) { return raw(value ? "true" : "false"); }
  SignatureWriter& entries(const std::vector<DockEntry>& list) {
    out_ += '[';
    for (std::size_t index = 0; index < list.size(); ++index) {
      const DockEntry& entry = list[index];
      if (index > 0) out_ += ',';
      out_ += '{';
      // The members follow in sorted order, which the writer does not enforce; a new one has to be
      // put in its alphabetical place. A missing bundle identifier or URL is written as an empty
      // text, so it looks the same as an empty one.
      member("bundleID").text(entry.bundleID ? *entry.bundleID : std::string_view());
      member("id").text(entry.id);
      member("kind").text(rawValue(entry.kind));
      member("title").text(entry.title);
      member("url").text(entry.url ? entry.url->absoluteString() : std::string());
      out_ += '}';
    }
    out_ += ']';
    return *this;
  }

 private:
  std::string out_;
  bool good_ = true;
};

// A setting left out here can change without the signature changing, and callers that compare
// signatures would miss it. The names must stay in byte order, where the capital in
// "recentEntries" puts it before "recents".
std::string signatureOf(const DockPreferences& preferences) {
  SignatureWriter writer;
  writer.raw("{");
  writer.member("autoHide").boolean(preferences.autoHide);
  writer.member("entries").entries(preferences.entries);
  writer.member("iconSize").number(preferences.iconSize);
  writer.member("indicators").boolean(preferences.showIndicators);
  writer.member("largeSize").number(preferences.largeSize);
  writer.member("magnification").boolean(preferences.magnification);
  writer.member("orientation").text(dockEdgeName(preferences.orientation));
  writer.member("recentEntries").entries(preferences.recentEntries);
  writer.member("recents").boolean(preferences.showRecents);
  writer.raw("}");
  return writer.take();
}

std::vector<DockEntry> concatenated(std::vector<DockEntry> first, std::vector<DockEntry> second) {
  first.insert(first.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
  return first;
}

}  // namespace

std::optional<std::string> tileIdentityGUID(const PlistValue::Dictionary& tile) {
  const PlistValue* guid = member(tile, "GUID");
  // Text GUIDs are not accepted, so such a tile is named by its position and the planner refuses
  // to edit its section.
  return guid ? guid->numberString() : std::nullopt;
}

// The written URL is preferred and the bookmark is the fallback, used when the text is absent,
// empty or cannot be turned into a URL.
std::optional<Url> tileURL(const PlistValue::Dictionary& tileData, platform::Files& files) {
  if (const auto* text = tileURLText(tileData); text && !text->empty()) {
    if (auto url = urlFromText(*text, files)) return url;
  }
  if (const auto* book = member(tileData, "book")) {
    if (const auto* bytes = book->data()) return files.urlByResolvingBookmarkData(*bytes);
  }
  return std::nullopt;
}

std::optional<DockEntry> entryFromTile(const PlistValue::Dictionary& tile, std::size_t position,
                                       std::string_view idPrefix, platform::Files& files,
                                       platform::Workspace& workspace) {
  const std::string* typeValue = stringMember(tile, "tile-type");
  // A tile without a type is treated as a file tile instead of being dropped.
  const std::string type = typeValue ? *typeValue : "file-tile";
  // Static so that the reference below has a lasting empty dictionary to bind to when the tile has
  // no data.
  static const PlistValue::Dictionary kNoData;
  const PlistValue::Dictionary* dataValue = dictionaryMember(tile, "tile-data");
  const PlistValue::Dictionary& data = dataValue ? *dataValue : kNoData;

  // The position counts from 0 and includes tiles that are dropped later, so the third tile
  // without a numeric GUID becomes "app-2" whatever happens to its neighbours. The dash added here
  // makes the start match pinIdentifierPrefix, which pinGUID strips again.
  std::string id = std::string(idPrefix) + "-" + tileIdentityGUID(tile).value_or(std::to_string(position));

  // Spacers and separators leave before the URL is looked up, because they have none and would be
  // dropped for lacking it.
  if (type == "spacer-tile" || type == "small-spacer-tile") {
    return DockEntry{id, "", std::nullopt, std::nullopt, DockEntryKind::spacer};
  }
  if (type == "separator-tile")
    return DockEntry{id, "", std::nullopt, std::nullopt, DockEntryKind::separator};
  if (type != "file-tile" && type != "directory-tile" && type != "url-tile") return std::nullopt;

  std::optional<std::string> bundleID;
  if (const auto* identifier = stringMember(data, "bundle-identifier"); identifier && !identifier->empty()) {
    bundleID = *identifier;
  }
  std::optional<Url> url = tileURL(data, files);

  // The disk is asked only for tiles with an identifier here; those never reach the directory test below.
  if (bundleID && (!url || (url->isFileURL() && !files.fileExists(url->path()).exists))) {
    // Finds an application that was moved since it was pinned. If the workspace does not know it
    // either, a file URL that no longer exists is kept and the entry still appears; without any
    // URL the tile is dropped below.
    if (auto appURL = workspace.urlForApplication(*bundleID)) url = std::move(appURL);
  }
  if (!url) return std::nullopt;

  std::string title;
  // An empty "file-label" still wins over "label": the title then comes from the URL and not from
  // the second key.
  if (const auto* fileLabel = stringMember(data, "file-label")) {
    title = *fileLabel;
  } else if (const auto* label = stringMember(data, "label")) {
    title = *label;
  }
  if (title.empty()) title = titleFromURL(*url);

  // The order of these tests decides. Applications come before folders because a bundle is a
  // directory and the disk would call it a folder. The disk is asked last, after the tile's own
  // type and "file-type" have failed to settle it.
  DockEntryKind kind = DockEntryKind::file;
  if (!url->isFileURL() || type == "url-tile") {
    kind = DockEntryKind::url;
  } else if (bundleID || asciiLowercased(url->pathExtension()) == "app") {
    kind = DockEntryKind::app;
  } else if (type == "directory-tile") {
    kind = DockEntryKind::folder;
  } else if (marksFolder(member(data, "file-type"))) {
    kind = DockEntryKind::folder;
  } else if (files.fileExists(url->path()).isDirectory) {
    kind = DockEntryKind::folder;
  }
  return DockEntry{std::move(id), std::move(title), std::move(url), std::move(bundleID), kind};
}

std::vector<DockEntry> entriesFromTiles(const PlistValue* value, std::string_view idPrefix,
                                        platform::Files& files, platform::Workspace& workspace) {
  const PlistValue::Array* tiles = value ? value->array() : nullptr;
  if (!tiles) return {};
  // A single element that is not a dictionary discards the whole array, so the section appears
  // empty rather than partly read. The planner refuses such an array too. The unchecked
  // dereference in the loop below depends on this test.
  if (!std::all_of(tiles->begin(), tiles->end(),
                   [](const PlistValue& tile) { return tile.isDictionary(); })) {
    return {};
  }
  std::vector<DockEntry> entries;
  entries.reserve(tiles->size());
  for (std::size_t position = 0; position < tiles->size(); ++position) {
    if (auto entry = entryFromTile(*(*tiles)[position].dictionary(), position, idPrefix, files, workspace)) {
      entries.push_back(std::move(*entry));
    }
  }
  return entries;
}

// Numbers are tried before text, and any number but 0 is true. Text is matched without regard to
// case, so "YES" is true, while an unknown word such as "on" leaves the default.
bool preferenceBool(const PlistValue* value, bool defaultValue) {
  if (!value) return defaultValue;
  if (auto number = value->number()) return *number != 0;
  if (const auto* text = value->string()) {
    std::string lowered = asciiLowercased(*text);
    if (lowered == "true" || lowered == "yes" || lowered == "1") return true;
    if (lowered == "false" || lowered == "no" || lowered == "0") return false;
  }
  return defaultValue;
}

double preferenceSize(const PlistValue* value, double defaultValue, double maximum) {
  std::optional<double> size;
  if (value) {
    if (auto number = value->number()) {
      size = number;
    } else if (const auto* text = value->string()) {
      size = parsePosixDouble(*text);
    }
  }
  // Infinity and NaN give the default instead of being clamped. Finite sizes are clamped: with a
  // maximum of 128, 8 becomes 16 and 300 becomes 128.
  if (!size || !std::isfinite(*size)) return defaultValue;
  return std::min(maximum, std::max(*size, 16.0));
}

DockPreferences parseDockPreferences(const PlistValue::Dictionary& domain, platform::Files& files,
                                     platform::Workspace& workspace) {
  auto tiles = [&](std::string_view key, std::string_view prefix) {
    return entriesFromTiles(member(domain, key), prefix, files, workspace);
  };

  DockEntry finder{"finder", "Finder", fileURLConsultingDisk(std::string(kFinderPath), files),
                   std::string(kFinderBundleID), DockEntryKind::app};
  const bool staticOnly = preferenceBool(member(domain, "static-only"), false);

  // Managed tiles come before the user's own, and "static-only" leaves the user's out altogether.
  // The distinct prefixes keep the two apart when they carry the same GUID, and let isMovablePin
  // recognize the managed ones.
  std::vector<DockEntry> apps =
      concatenated(tiles("static-apps", "managed-app"),
                   staticOnly ? std::vector<DockEntry>{} : tiles("persistent-apps", "app"));
  // Finder has its own fixed entry at the front, so a pinned copy would show it twice.
  std::erase_if(apps, isFinder);
  std::vector<DockEntry> others =
      concatenated(tiles("static-others", "managed-other"),
                   staticOnly ? std::vector<DockEntry>{} : tiles("persistent-others", "other"));
  std::vector<DockEntry> recents = tiles("recent-apps", "recent");
  // Recent items are limited to applications; files, folders and links in that array are dropped.
  std::erase_if(recents,
                [](const DockEntry& entry) { return entry.kind != DockEntryKind::app || isFinder(entry); });

  DockPreferences preferences;
  // The three extra places are for Finder, the section separator and the Trash.
  preferences.entries.reserve(apps.size() + others.size() + 3);
  preferences.entries.push_back(std::move(finder));
  std::move(apps.begin(), apps.end(), std::back_inserter(preferences.entries));
  preferences.entries.push_back(
      DockEntry{kSectionOthersID, "", std::nullopt, std::nullopt, DockEntryKind::separator});
  std::move(others.begin(), others.end(), std::back_inserter(preferences.entries));
  preferences.entries.push_back(
      DockEntry{"trash", "Trash", files.homeDirectoryForCurrentUser().appendingPathComponent(".Trash", true),
                std::nullopt, DockEntryKind::trash});
  preferences.recentEntries = std::move(recents);

  preferences.iconSize = preferenceSize(member(domain, "tilesize"), 64, 128);
  const double large = preferenceSize(member(domain, "largesize"), 128, 256);
  // Keeps magnified tiles from being smaller than resting ones: a tile size of 100 with a large
  // size of 64 gives 100 for both.
  preferences.largeSize = preferences.iconSize <= large ? large : preferences.iconSize;

  preferences.magnification = preferenceBool(member(domain, "magnification"), false);
  preferences.autoHide = preferenceBool(member(domain, "autohide"), false);
  preferences.showIndicators = preferenceBool(member(domain, "show-process-indicators"), true);
  preferences.showRecents = preferenceBool(member(domain, "show-recents"), true);

  const std::string* orientation = stringMember(domain, "orientation");
  preferences.orientation = orientation ? parseDockEdge(*orientation) : DockEdge::bottom;
  // Has to follow every other assignment, since it describes the fields as they stand at this
  // moment.
  preferences.signature = signatureOf(preferences);
  return preferences;
}

}  // namespace velmora
