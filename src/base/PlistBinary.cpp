// The binary property-list format ("bplist00"): objects, an offset table and a 32-byte trailer.
// The reader trusts nothing in the file: every offset, length and reference is bounds-checked,
// shared objects are decoded once (and stay shared in memory), reference cycles are refused, and so
// is a list whose nesting or whose values, counted at every reference, pass the bounds. The writer
// writes each distinct object once. A string that is not UTF-8 keeps its bytes both ways.

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <unordered_map>

#include "base/PlistCodec.h"
#include "base/Unicode.h"

namespace velmora {
namespace {

constexpr std::string_view kMagic = "bplist00";
constexpr size_t kTrailerSize = 32;
// object and parseAt call each other once per level, so this also bounds the stack a nested file
// can use.
constexpr int kMaxDepth = 512;
constexpr uint64_t kMaxValues = PlistValue::kMaxExpandedValues;

// The surrogate code points as three UTF-8-like bytes each (ED A0 80 to ED BF BF): how a UTF-16
// string with a lone surrogate keeps its units in memory, where it is then not valid UTF-8.
void appendSurrogate(std::string& out, uint32_t unit) {
  out += static_cast<char>(0xE0 | (unit >> 12));
  out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (unit & 0x3F));
}

// The UTF-16 units of UTF-8 text in which lone surrogates may stand as above; nullopt for any other
// malformed byte, and for a surrogate pair written as two such halves (it would read back as one
// four-byte character, not as these bytes).
std::optional<std::u16string> utf16KeepingLoneSurrogates(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  bool afterHighSurrogate = false;
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80                   ? 1
                    : lead >= 0xC2 && lead < 0xE0 ? 2
                    : lead >= 0xE0 && lead < 0xF0 ? 3
                    : lead >= 0xF0 && lead < 0xF5 ? 4
                                                  : 0;
    if (length == 0 || length > text.size() - i) return std::nullopt;
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = (code << 6) | (next & 0x3F);
    }
    // E0 80 80 decodes to 0, below the 0x800 that three bytes must reach, and is refused.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF) return std::nullopt;  // overlong or too large
    bool low = code >= 0xDC00 && code < 0xE000;
    // ED A0 80 followed by ED B0 80 stops here: written as D800 DC00, the reader would join them
    // into U+10000.
    if (low && afterHighSurrogate) return std::nullopt;
    afterHighSurrogate = code >= 0xD800 && code < 0xDC00;
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600 after the subtraction: the top ten bits, 0x3D, give D83D and the low
      // ten, 0x200, give DE00.
      units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(code);
    }
    i += length;
  }
  return units;
}

// ---- reading ---------------------------------------------------------------------------------

class BinaryReader {
 public:
  explicit BinaryReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  std::optional<PlistValue> read(std::string* whyNot) {
    auto value = readTop();
    if (!value && whyNot) *whyNot = reason_.empty() ? "its binary form is damaged" : reason_;
    return value;
  }

 private:
  enum class State : uint8_t { unread, reading, done };

  std::optional<PlistValue> readTop() {
    if (bytes_.size() < kMagic.size() + kTrailerSize) return std::nullopt;
    size_t trailer = bytes_.size() - kTrailerSize;
    offsetSize_ = bytes_[trailer + 6];
    refSize_ = bytes_[trailer + 7];
    uint64_t objectCount = bigEndian(trailer + 8, 8);
    uint64_t top = bigEndian(trailer + 16, 8);
    uint64_t tableOffset = bigEndian(trailer + 24, 8);
    // bigEndian gathers into 64 bits, so wider fields would lose their top bytes, and a zero size
    // would divide by zero further down.
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return std::nullopt;
    if (objectCount == 0 || top >= objectCount) return std::nullopt;
    if (tableOffset < kMagic.size() || tableOffset > trailer) return std::nullopt;
    // Divided rather than multiplied, so a huge count cannot overflow: 100 bytes of table at 2
    // bytes each admit 50 objects. This also holds the four vectors below to a size the file can
    // back.
    if (objectCount > (trailer - tableOffset) / offsetSize_) return std::nullopt;
    tableOffset_ = static_cast<size_t>(tableOffset);
    // Objects have to end before the offset table, and fits measures against this bound, so no
    // object can read into the table or the trailer.
    objectsEnd_ = tableOffset_;
    memo_.resize(static_cast<size_t>(objectCount));
    state_.assign(static_cast<size_t>(objectCount), State::unread);
    values_.assign(static_cast<size_t>(objectCount), 1);
    height_.assign(static_cast<size_t>(objectCount), 0);
    return object(top, 0);
  }

  std::nullopt_t fail(std::string reason) {
    if (reason_.empty()) reason_ = std::move(reason);
    return std::nullopt;
  }

  // Checks no bounds itself: callers make sure first that pos + size lies inside the file and that
  // size is at most 8. The bytes 01 02 give 258.
  uint64_t bigEndian(size_t pos, size_t size) const {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) value = (value << 8) | bytes_[pos + i];
    return value;
  }

  // True when [pos, pos + size) lies inside the object area.
  bool fits(size_t pos, uint64_t size) const { return pos <= objectsEnd_ && size <= objectsEnd_ - pos; }

  // An object met at `depth`. One decoded before, through another reference, is checked against the
  // depth bound again: its own height counts from here.
  std::optional<PlistValue> object(uint64_t index, int depth) {
    if (index >= memo_.size()) return std::nullopt;
    auto i = static_cast<size_t>(index);
    // An object of height 3 met at depth 510 would reach level 513 and is refused. An object not
    // yet read still has height 0, so only its depth counts.
    if (depth + static_cast<int64_t>(height_[i]) > kMaxDepth) return fail(tooDeep());
    if (state_[i] == State::done) return memo_[i];
    if (state_[i] == State::reading) return fail("a container holds itself");
    // Set before parsing, so that a reference back to this object from anywhere inside it is seen
    // as a cycle at once.
    state_[i] = State::reading;
    uint64_t offset = bigEndian(tableOffset_ + i * offsetSize_, offsetSize_);
    std::optional<PlistValue> value;
    if (offset >= kMagic.size() && offset < objectsEnd_)
      value = parseAt(static_cast<size_t>(offset), i, depth);
    if (!value) return std::nullopt;
    memo_[i] = std::move(value);
    state_[i] = State::done;
    return memo_[i];
  }

  // Reads the element count of a variable-length object; pos moves past it.
  std::optional<uint64_t> count(uint8_t marker, size_t& pos) const {
    // A low nibble under 15 is the count itself, so A3 has three items; 15 says that an integer
    // object with the count follows, so AF 10 14 has twenty.
    uint64_t low = marker & 0x0F;
    if (low != 0x0F) return low;
    if (!fits(pos, 1)) return std::nullopt;
    uint8_t intMarker = bytes_[pos];
    if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3) return std::nullopt;
    size_t size = size_t{1} << (intMarker & 0x0F);
    if (!fits(pos + 1, size)) return std::nullopt;
    uint64_t value = bigEndian(pos + 1, size);
    pos += 1 + size;
    return value;
  }

  std::optional<PlistValue> integerAt(uint8_t marker, size_t pos) const {
    size_t size = size_t{1} << (marker & 0x0F);
    if (size > 16 || !fits(pos, size)) return std::nullopt;
    // Short integers are unsigned and the 8-byte form has a sign: one byte FF is 255, eight of
    // them are -1.
    if (size < 8) return PlistValue(bigEndian(pos, size));
    if (size == 8) return PlistValue(static_cast<int64_t>(bigEndian(pos, 8)));
    // 128-bit integers are how unsigned values above INT64_MAX are written; anything needing more
    // than 64 bits is out of range.
    uint64_t high = bigEndian(pos, 8);
    uint64_t low = bigEndian(pos + 8, 8);
    if (high == 0) return PlistValue(low);
    // A high half of all ones is plain sign extension as long as the low half is negative by
    // itself.
    if (high == ~uint64_t{0} && (low >> 63) != 0) return PlistValue(static_cast<int64_t>(low));
    return std::nullopt;
  }

  std::optional<double> realAt(uint8_t sizeCode, size_t pos) const {
    if (sizeCode == 2 && fits(pos, 4)) return std::bit_cast<float>(static_cast<uint32_t>(bigEndian(pos, 4)));
    if (sizeCode == 3 && fits(pos, 8)) return std::bit_cast<double>(bigEndian(pos, 8));
    return std::nullopt;
  }

  std::optional<PlistValue> stringAt(uint8_t marker, size_t pos) const {
    auto length = count(marker, pos);
    if (!length) return std::nullopt;
    uint8_t kind = marker >> 4;
    if (kind == 0x6) {
      // The length counts 16-bit units, not bytes. pos never lies past objectsEnd_ here, since
      // count has checked whatever it stepped over, so the subtraction cannot wrap.
      if (*length > (objectsEnd_ - pos) / 2) return std::nullopt;
      std::string out;
      out.reserve(static_cast<size_t>(*length));
      for (uint64_t unit = 0; unit < *length; ++unit) {
        auto code = static_cast<uint32_t>(bigEndian(pos + 2 * unit, 2));
        // The test of unit + 1 keeps a high surrogate at the very end from pairing with bytes
        // after the string. D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (code >= 0xD800 && code < 0xDC00 && unit + 1 < *length) {
          auto next = static_cast<uint32_t>(bigEndian(pos + 2 * (unit + 1), 2));
          if (next >= 0xDC00 && next < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00);
            ++unit;
          }
        }
        if (code >= 0xD800 && code < 0xE000) {
          appendSurrogate(out, code);  // a lone surrogate, kept
        } else {
          appendUtf8(out, code);
        }
      }
      return PlistValue(std::move(out));
    }
    if (!fits(pos, *length)) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(bytes_.data() + pos), static_cast<size_t>(*length));
    if (kind == 0x5) {
      for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;  // not ASCII
      }
    }
    return PlistValue(std::move(text));
  }

  std::optional<std::vector<uint64_t>> refs(uint64_t n, size_t pos) const {
    // Checked before the vector is made, so a false count cannot ask for memory out of proportion
    // to the file. The references themselves are checked later, by object.
    if (n > (objectsEnd_ - pos) / refSize_) return std::nullopt;
    std::vector<uint64_t> out(static_cast<size_t>(n));
    for (size_t i = 0; i < out.size(); ++i) out[i] = bigEndian(pos + i * refSize_, refSize_);
    return out;
  }

  static std::string tooDeep() {
    return "its containers nest deeper than " + std::to_string(kMaxDepth) + " levels";
  }

  // Counts a member of container `index`: its values at every reference and its height.
  bool addMember(size_t index, uint64_t member) {
    // Call this only after object has returned the member: by then its index is known to be in
    // range and its own totals are final.
    auto m = static_cast<size_t>(member);
    // Counts shared members again at each reference: an array holding one leaf twice has 1 + 1 + 1
    // = 3 values, and an array holding that array twice has 1 + 3 + 3 = 7, though the file has
    // three objects.
    values_[index] += values_[m];
    height_[index] = std::max(height_[index], height_[m] + 1);
    if (values_[index] <= kMaxValues) return true;
    fail("its shared objects, counted at each reference, hold more than " + std::to_string(kMaxValues) +
         " values");
    return false;
  }

  std::optional<PlistValue> parseAt(size_t pos, size_t index, int depth) {
    uint8_t marker = bytes_[pos++];
    switch (marker >> 4) {
      case 0x0:
        if (marker == 0x08) return PlistValue(false);
        if (marker == 0x09) return PlistValue(true);
        return std::nullopt;
      case 0x1:
        return integerAt(marker, pos);
      case 0x2:
        if (auto real = realAt(marker & 0x0F, pos)) return PlistValue(*real);
        return std::nullopt;
      case 0x3:
        if (marker != 0x33) return std::nullopt;
        if (auto seconds = realAt(3, pos)) return PlistValue::date(*seconds);
        return std::nullopt;
      case 0x4: {
        auto length = count(marker, pos);
        if (!length || !fits(pos, *length)) return std::nullopt;
        auto begin = bytes_.begin() + static_cast<std::ptrdiff_t>(pos);
        return PlistValue::data(std::vector<uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(*length)));
      }
      case 0x5:
      case 0x6:
      case 0x7:
        return stringAt(marker, pos);
      case 0x8: {
        size_t size = (marker & 0x0F) + size_t{1};
        if (size > 8 || !fits(pos, size)) return std::nullopt;
        return PlistValue::uid(bigEndian(pos, size));
      }
      case 0xA: {
        auto n = count(marker, pos);
        if (!n) return std::nullopt;
        auto items = refs(*n, pos);
        if (!items) return std::nullopt;
        PlistValue::Array array;
        array.reserve(items->size());
        for (uint64_t ref : *items) {
          auto item = object(ref, depth + 1);
          if (!item || !addMember(index, ref)) return std::nullopt;
          array.push_back(std::move(*item));
        }
        return PlistValue(std::move(array));
      }
      case 0xD: {
        auto n = count(marker, pos);
        // Keeps *n * 2 from wrapping to a small number that would pass the check in refs.
        if (!n || *n > UINT64_MAX / 2) return std::nullopt;
        auto items = refs(*n * 2, pos);
        if (!items) return std::nullopt;
        PlistValue::Dictionary dict;
        for (size_t i = 0; i < *n; ++i) {
          auto key = object((*items)[i], depth + 1);
          if (!key || !key->string() || !addMember(index, (*items)[i])) return std::nullopt;
          // All keys come first, then all values in the same order: with three entries, reference
          // 0 is a key and reference 3 its value.
          auto value = object((*items)[i + *n], depth + 1);
          if (!value || !addMember(index, (*items)[i + *n])) return std::nullopt;
          // A key that comes twice keeps its later value.
          dict.insert_or_assign(*key->string(), std::move(*value));
        }
        return PlistValue(std::move(dict));
      }
      default:
        return std::nullopt;  // sets, null and reserved markers
    }
  }

  std::span<const uint8_t> bytes_;
  size_t offsetSize_ = 0;
  size_t refSize_ = 0;
  size_t tableOffset_ = 0;
  size_t objectsEnd_ = 0;
  std::vector<std::optional<PlistValue>> memo_;
  std::vector<State> state_;
  // Per object: its values counted at every reference (itself included), and its height.
  std::vector<uint64_t> values_;
  std::vector<uint32_t> height_;
  std::string reason_;
};

// ---- writing ---------------------------------------------------------------------------------

size_t bytesNeeded(uint64_t value) {
  if (value <= 0xFF) return 1;
  if (value <= 0xFFFF) return 2;
  if (value <= 0xFFFFFFFF) return 4;
  return 8;
}

void putBigEndian(std::string& out, uint64_t value, size_t size) {
  for (size_t i = size; i-- > 0;) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void putInteger(std::string& out, uint64_t value) {
  size_t size = bytesNeeded(value);
  // The marker holds the size as an exponent: 300 needs two bytes and is written 11 01 2C.
  out += static_cast<char>(0x10 | std::countr_zero(size));
  putBigEndian(out, value, size);
}

void putMarker(std::string& out, uint8_t kind, uint64_t length) {
  // A length of 14 still fits the nibble; 15 is taken as the sign that an integer follows, so 15
  // data bytes start 4F 10 0F.
  if (length < 0x0F) {
    out += static_cast<char>((kind << 4) | length);
  } else {
    out += static_cast<char>((kind << 4) | 0x0F);
    putInteger(out, length);
  }
}

// ASCII as ASCII, other text as UTF-16 (lone surrogates included); bytes that are neither go out as
// they are, under the marker they are read from.
std::string stringObject(const std::string& text) {
  std::string out;
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    putMarker(out, 0x5, text.size());
    out += text;
  } else if (auto units = utf16KeepingLoneSurrogates(text)) {
    // Counts units, not bytes, as stringAt reads it: one U+1F600 has length 2.
    putMarker(out, 0x6, units->size());
    for (char16_t unit : *units) putBigEndian(out, unit, 2);
  } else {
    putMarker(out, 0x7, text.size());
    out += text;
  }
  return out;
}

class BinaryWriter {
 public:
  // Works in two passes, since the width of a reference depends on how many objects there are: add
  // numbers them all, then the loop writes them. Use a writer for one list only; a second root
  // would not get number 0, which the trailer names as the top object.
  std::vector<uint8_t> write(const PlistValue& root) {
    add(root);
    // The highest number is one less than the count, so 256 objects still need one byte.
    size_t refSize = bytesNeeded(objects_.size() - 1);
    std::string out(kMagic);
    std::vector<uint64_t> offsets;
    offsets.reserve(objects_.size());
    for (const Object& object : objects_) {
      offsets.push_back(out.size());
      // An empty array also has no references, so the kind has to be tested too; it still needs
      // its marker.
      if (object.refs.empty() && object.kind == 0) {
        out += object.bytes;
        continue;
      }
      uint64_t n = object.kind == 0xD ? object.refs.size() / 2 : object.refs.size();
      putMarker(out, object.kind, n);
      for (uint64_t ref : object.refs) putBigEndian(out, ref, refSize);
    }
    uint64_t tableOffset = out.size();
    // The table lies behind every object, so a width that holds its own offset holds all the
    // others.
    size_t offsetSize = bytesNeeded(tableOffset);
    for (uint64_t offset : offsets) putBigEndian(out, offset, offsetSize);
    out.append(6, '\0');
    out += static_cast<char>(offsetSize);
    out += static_cast<char>(refSize);
    putBigEndian(out, objects_.size(), 8);
    putBigEndian(out, 0, 8);
    putBigEndian(out, tableOffset, 8);
    return std::vector<uint8_t>(out.begin(), out.end());
  }

 private:
  // A scalar carries its finished bytes (kind 0); an array or dictionary its references.
  struct Object {
    uint8_t kind = 0;
    std::string bytes;
    std::vector<uint64_t> refs;
  };

  uint64_t addScalar(std::string bytes) {
    // Keyed by the finished bytes, marker included, so integer 1 and string "1" stay apart while
    // equal values share one object.
    auto [it, inserted] = scalars_.try_emplace(bytes, objects_.size());
    if (inserted) objects_.push_back(Object{0, std::move(bytes), {}});
    return it->second;
  }

  uint64_t add(const PlistValue& value) {
    std::string bytes;
    switch (value.type()) {
      case PlistValue::Type::boolean:
        return addScalar(*value.boolean() ? "\x09" : "\x08");
      case PlistValue::Type::integer:
        // integerAt reads shorter forms as unsigned, so a negative value takes the full eight
        // bytes however small it is.
        if (auto signedValue = value.integer(); signedValue && *signedValue < 0) {
          bytes += '\x13';
          putBigEndian(bytes, static_cast<uint64_t>(*signedValue), 8);
        } else if (uint64_t u = *value.unsignedInteger(); u > static_cast<uint64_t>(INT64_MAX)) {
          // In eight bytes a value above INT64_MAX would read back as negative; the zero high half
          // marks it as unsigned.
          bytes += '\x14';
          putBigEndian(bytes, 0, 8);
          putBigEndian(bytes, u, 8);
        } else {
          putInteger(bytes, u);
        }
        return addScalar(std::move(bytes));
      case PlistValue::Type::real:
        bytes += '\x23';
        putBigEndian(bytes, std::bit_cast<uint64_t>(*value.number()), 8);
        return addScalar(std::move(bytes));
      case PlistValue::Type::date:
        bytes += '\x33';
        putBigEndian(bytes, std::bit_cast<uint64_t>(*value.date()), 8);
        return addScalar(std::move(bytes));
      case PlistValue::Type::string:
        return addScalar(stringObject(*value.string()));
      case PlistValue::Type::data: {
        const auto& data = *value.data();
        putMarker(bytes, 0x4, data.size());
        bytes.append(data.begin(), data.end());
        return addScalar(std::move(bytes));
      }
      case PlistValue::Type::uid: {
        uint64_t uid = *value.uid();
        size_t size = bytesNeeded(uid);
        bytes += static_cast<char>(0x80 | (size - 1));
        putBigEndian(bytes, uid, size);
        return addScalar(std::move(bytes));
      }
      case PlistValue::Type::array: {
        // The number noted here is the one reserve takes next, so nothing may be added between the
        // two. Reserving before the members also gives the root number 0.
        auto [written, inserted] = containers_.try_emplace(value.identity(), objects_.size());
        if (!inserted) return written->second;
        uint64_t index = reserve(0xA);
        std::vector<uint64_t> refs;
        refs.reserve(value.array()->size());
        for (const PlistValue& item : *value.array()) refs.push_back(add(item));
        // Gathered in a local vector and stored at the end, because the nested add calls can grow
        // objects_ and move its elements.
        objects_[index].refs = std::move(refs);
        return index;
      }
      case PlistValue::Type::dictionary: {
        auto [written, inserted] = containers_.try_emplace(value.identity(), objects_.size());
        if (!inserted) return written->second;
        uint64_t index = reserve(0xD);
        const auto& dict = *value.dictionary();
        std::vector<uint64_t> refs;
        refs.reserve(dict.size() * 2);
        // Both loops walk the dictionary in the same order, so key i and value i stand n
        // references apart, as parseAt expects. A key shares its object with an equal string
        // elsewhere.
        for (const auto& entry : dict) refs.push_back(addScalar(stringObject(entry.first)));
        for (const auto& entry : dict) refs.push_back(add(entry.second));
        objects_[index].refs = std::move(refs);
        return index;
      }
    }
    return 0;
  }

  uint64_t reserve(uint8_t kind) {
    objects_.push_back(Object{kind, {}, {}});
    return objects_.size() - 1;
  }

  std::vector<Object> objects_;
  std::unordered_map<std::string, uint64_t> scalars_;
  // Containers by the address of their shared contents: one met again is not written again.
  std::unordered_map<const void*, uint64_t> containers_;
};

}  // namespace

bool isBinaryPlist(std::span<const uint8_t> bytes) {
  return bytes.size() >= kMagic.size() && std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) == 0;
}

std::optional<PlistValue> decodeBinaryPlist(std::span<const uint8_t> bytes, std::string* whyNot) {
  if (!isBinaryPlist(bytes)) {
    if (whyNot) *whyNot = "it is not a binary property list";
    return std::nullopt;
  }
  // The reader does not look at the leading bytes itself, so the check above has to come first.
  return BinaryReader(bytes).read(whyNot);
}

std::vector<uint8_t> encodeBinaryPlist(const PlistValue& value) {
  return BinaryWriter().write(value);
}

}  // namespace velmora
