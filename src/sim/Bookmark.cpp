#include "sim/Bookmark.h"

#include <algorithm>
#include <array>

namespace velmora::sim {
namespace {

// Layout facts of the "book" format. All integers are little-endian; offsets after the header
// count from the end of the header.
constexpr std::array<uint8_t, 4> kMagic{'b', 'o', 'o', 'k'};
constexpr uint32_t kVersion = 0x10040000;  // what current systems write
constexpr uint32_t kHeaderSize = 48;
constexpr size_t kHeaderFieldsEnd = 16;  // magic, total size, version, header size
constexpr uint32_t kTocMagic = 0xFFFFFFFE;
constexpr uint32_t kTocIdentifier = 1;
constexpr size_t kTocHeaderSize = 20;  // size, magic, identifier, next, entry count
constexpr uint32_t kTocSizeBase = 12;  // the size field counts identifier, next and count, then entries
constexpr size_t kTocEntrySize = 12;
constexpr size_t kRecordHeaderSize = 8;

constexpr uint32_t kStringType = 0x0101;
constexpr uint32_t kArrayType = 0x0601;
constexpr uint32_t kPathComponentsKey = 0x1004;
constexpr uint32_t kVolumePathKey = 0x2002;

// Real bookmarks hold one or two tables; a longer chain is damage (or a loop).
constexpr size_t kMaxTables = 16;
// An array may name one record many times, so a small blob could otherwise spell a huge path.
// No path the system can open comes near this.
constexpr size_t kMaxPathLength = 64 * 1024;

bool isValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    size_t length = 0;
    uint32_t codePoint = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      codePoint = lead & 0x07u;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto continuation = static_cast<uint8_t>(text[i + k]);
      if ((continuation & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (continuation & 0x3Fu);
    }
    const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (overlong || surrogate || codePoint > 0x10FFFF) return false;
    i += length;
  }
  return true;
}

bool isStorableText(std::string_view text) {
  return text.find('\0') == std::string_view::npos && isValidUtf8(text);
}

// One name along the path. "." and ".." would let the stored path point somewhere other than what
// its components spell, so they count as damage.
bool isStorableComponent(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         isStorableText(name);
}

struct Record {
  uint32_t type = 0;
  std::span<const uint8_t> data;
};

std::string_view asText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

uint32_t readU32(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

// Bounds-checked access to a bookmark. Every read goes through `position`, so no offset from the
// data can reach outside it.
class BookmarkReader {
 public:
  static std::optional<BookmarkReader> open(std::span<const uint8_t> data) {
    if (data.size() < kHeaderFieldsEnd || !std::equal(kMagic.begin(), kMagic.end(), data.begin())) {
      return std::nullopt;
    }
    BookmarkReader reader(data, 0);
    const uint32_t totalSize = *reader.u32(4);
    const uint32_t headerSize = *reader.u32(12);
    if (totalSize > data.size() || headerSize < kHeaderFieldsEnd || headerSize > totalSize) {
      return std::nullopt;
    }
    BookmarkReader opened(data.first(totalSize), headerSize);
    if (!opened.walkTables([](uint32_t, uint32_t) {})) return std::nullopt;
    return opened;
  }

  // The record offset of `key` in the first table along the chain that has it. The whole chain was
  // checked on opening, so nullopt here means only that no table has the key.
  std::optional<uint32_t> valueOffset(uint32_t key) const {
    std::optional<uint32_t> found;
    walkTables([&](uint32_t entryKey, uint32_t offset) {
      if (entryKey == key && !found) found = offset;
    });
    return found;
  }

  std::optional<Record> record(uint32_t offset) const {
    const auto at = position(offset, kRecordHeaderSize);
    if (!at) return std::nullopt;
    const uint32_t length = *u32(*at);
    const size_t dataStart = *at + kRecordHeaderSize;
    if (length > bytes_.size() - dataStart) return std::nullopt;
    return Record{*u32(*at + 4), bytes_.subspan(dataStart, length)};
  }

  std::optional<std::string_view> string(uint32_t offset) const {
    const auto found = record(offset);
    if (!found || found->type != kStringType) return std::nullopt;
    const std::string_view text = asText(found->data);
    if (!isStorableText(text)) return std::nullopt;
    return text;
  }

  // Offsets of the records an array record lists.
  std::optional<std::vector<uint32_t>> array(uint32_t offset) const {
    const auto found = record(offset);
    if (!found || found->type != kArrayType || found->data.size() % 4 != 0) return std::nullopt;
    std::vector<uint32_t> offsets;
    for (size_t i = 0; i < found->data.size(); i += 4) offsets.push_back(readU32(found->data.data() + i));
    return offsets;
  }

 private:
  BookmarkReader(std::span<const uint8_t> bytes, size_t base) : bytes_(bytes), base_(base) {}

  // Calls `visit(key, record offset)` for every entry of every table along the chain; false when a
  // table lies outside the data, has a wrong magic or size, or the chain loops.
  template <typename Visit>
  bool walkTables(Visit&& visit) const {
    std::optional<uint32_t> table = u32(base_);
    std::vector<uint32_t> visited;
    while (table && *table != 0) {
      if (visited.size() == kMaxTables || std::ranges::find(visited, *table) != visited.end()) return false;
      visited.push_back(*table);
      const auto at = position(*table, kTocHeaderSize);
      if (!at) return false;
      const uint32_t size = *u32(*at);
      const uint32_t count = *u32(*at + 16);
      const size_t entriesStart = *at + kTocHeaderSize;
      const size_t entriesSize = size_t{count} * kTocEntrySize;
      if (*u32(*at + 4) != kTocMagic || size < kTocSizeBase ||
          (size - kTocSizeBase) / kTocEntrySize < count || bytes_.size() - entriesStart < entriesSize) {
        return false;
      }
      for (size_t entry = entriesStart; entry < entriesStart + entriesSize; entry += kTocEntrySize) {
        visit(*u32(entry), *u32(entry + 4));
      }
      table = u32(*at + 12);
    }
    return table.has_value();
  }

  // The absolute position of `offset` (counted from the end of the header) when `length` bytes fit there.
  std::optional<size_t> position(uint32_t offset, size_t length) const {
    const size_t room = bytes_.size() - base_;
    if (offset > room || length > room - offset) return std::nullopt;
    return base_ + offset;
  }

  std::optional<uint32_t> u32(size_t at) const {
    if (at > bytes_.size() || bytes_.size() - at < 4) return std::nullopt;
    return readU32(bytes_.data() + at);
  }

  std::span<const uint8_t> bytes_;
  size_t base_ = 0;
};

std::optional<std::string> volumePath(const BookmarkReader& reader) {
  const auto offset = reader.valueOffset(kVolumePathKey);
  if (!offset) return "/";
  const auto text = reader.string(*offset);
  if (!text || !text->starts_with('/')) return std::nullopt;
  std::string path(*text);
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  return path;
}

bool isWithin(std::string_view path, std::string_view folder) {
  return path == folder ||
         (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

class BookmarkWriter {
 public:
  BookmarkWriter() : bytes_(kHeaderSize + 4, 0) {
    std::copy(kMagic.begin(), kMagic.end(), bytes_.begin());
    set(8, kVersion);
    set(12, kHeaderSize);
  }

  uint32_t addRecord(uint32_t type, std::span<const uint8_t> data) {
    const uint32_t offset = nextOffset();
    append(static_cast<uint32_t>(data.size()));
    append(type);
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    bytes_.resize((bytes_.size() + 3) / 4 * 4, 0);
    return offset;
  }

  uint32_t addString(std::string_view text) {
    return addRecord(kStringType, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  }

  uint32_t addArray(const std::vector<uint32_t>& offsets) {
    std::vector<uint8_t> data;
    for (uint32_t offset : offsets) {
      for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<uint8_t>(offset >> shift));
    }
    return addRecord(kArrayType, data);
  }

  // Ends the data with its one table of contents; `entries` are (key, record offset), sorted by key.
  std::vector<uint8_t> finish(const std::vector<std::pair<uint32_t, uint32_t>>& entries) && {
    set(kHeaderSize, nextOffset());
    append(kTocSizeBase + static_cast<uint32_t>(entries.size() * kTocEntrySize));
    append(kTocMagic);
    append(kTocIdentifier);
    append(0);  // no next table
    append(static_cast<uint32_t>(entries.size()));
    for (const auto& [key, offset] : entries) {
      append(key);
      append(offset);
      append(0);
    }
    set(4, static_cast<uint32_t>(bytes_.size()));
    return std::move(bytes_);
  }

 private:
  uint32_t nextOffset() const { return static_cast<uint32_t>(bytes_.size() - kHeaderSize); }

  void append(uint32_t value) {
    bytes_.resize(bytes_.size() + 4);
    set(bytes_.size() - 4, value);
  }

  void set(size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(value >> (8 * i));
  }

  std::vector<uint8_t> bytes_;
};

}  // namespace

std::optional<std::string> resolveBookmarkPath(std::span<const uint8_t> data) {
  const auto reader = BookmarkReader::open(data);
  if (!reader) return std::nullopt;
  const auto componentsOffset = reader->valueOffset(kPathComponentsKey);
  if (!componentsOffset) return std::nullopt;
  const auto components = reader->array(*componentsOffset);
  if (!components) return std::nullopt;

  std::string path;
  for (uint32_t offset : *components) {
    const auto name = reader->string(offset);
    if (!name || !isStorableComponent(*name) || path.size() + 1 + name->size() > kMaxPathLength) {
      return std::nullopt;
    }
    path += '/';
    path += *name;
  }

  const auto volume = volumePath(*reader);
  if (!volume) return std::nullopt;
  // The system stores the components from the file-system root ("Volumes", "Data", ... for a file
  // on /Volumes/Data), so the volume path is prefixed only when they do not already begin with it.
  if (*volume != "/" && !isWithin(path, *volume)) path.insert(0, *volume);
  if (path.empty()) path.push_back('/');
  return path;
}

std::optional<std::vector<uint8_t>> makeBookmarkData(std::string_view absolutePath) {
  if (!absolutePath.starts_with('/') || absolutePath.size() > kMaxPathLength) return std::nullopt;
  BookmarkWriter writer;
  std::vector<uint32_t> componentOffsets;
  size_t start = 0;
  while (start < absolutePath.size()) {
    size_t end = absolutePath.find('/', start);
    if (end == std::string_view::npos) end = absolutePath.size();
    const std::string_view name = absolutePath.substr(start, end - start);
    if (!name.empty()) {
      if (!isStorableComponent(name)) return std::nullopt;
      componentOffsets.push_back(writer.addString(name));
    }
    start = end + 1;
  }
  const uint32_t components = writer.addArray(componentOffsets);
  const uint32_t volume = writer.addString("/");
  return std::move(writer).finish({{kPathComponentsKey, components}, {kVolumePathKey, volume}});
}

}  // namespace velmora::sim
