#pragma once

// Binary property lists made object by object, for tests of what the readers make of shapes that a
// writer would not produce: objects shared by many references, chains, cycles.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace velmora::testing {

// A binary list from whole objects, with two-byte references and four-byte offsets.
class BinaryBuilder {
 public:
  size_t add(std::vector<uint8_t> object) {
    objects_.push_back(std::move(object));
    return objects_.size() - 1;
  }
  // An array or dictionary marker with its references.
  size_t add(uint8_t marker, std::initializer_list<size_t> refs) {
    std::vector<uint8_t> object{marker};
    for (size_t ref : refs) object.insert(object.end(), {uint8_t(ref >> 8), uint8_t(ref & 0xFF)});
    return add(std::move(object));
  }
  size_t add(uint8_t marker, const std::vector<size_t>& refs) {
    std::vector<uint8_t> object{marker, 0x11, uint8_t(refs.size() >> 8), uint8_t(refs.size() & 0xFF)};
    for (size_t ref : refs) object.insert(object.end(), {uint8_t(ref >> 8), uint8_t(ref & 0xFF)});
    return add(std::move(object));
  }
  std::vector<uint8_t> bytes(size_t top) const {
    std::vector<uint8_t> out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<uint32_t> offsets;
    for (const auto& object : objects_) {
      offsets.push_back(static_cast<uint32_t>(out.size()));
      out.insert(out.end(), object.begin(), object.end());
    }
    const uint64_t tableOffset = out.size();
    for (uint32_t offset : offsets) {
      for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(offset >> shift));
    }
    std::vector<uint8_t> trailer(32, 0);
    trailer[6] = 4;
    trailer[7] = 2;
    for (int i = 0; i < 8; ++i) {
      trailer[8 + i] = uint8_t(uint64_t{objects_.size()} >> (56 - 8 * i));
      trailer[16 + i] = uint8_t(uint64_t{top} >> (56 - 8 * i));
      trailer[24 + i] = uint8_t(tableOffset >> (56 - 8 * i));
    }
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
  }

 private:
  std::vector<std::vector<uint8_t>> objects_;
};

// `levels` containers, each holding the next one twice (as two members of an array, or as the
// values of the keys "a" and "b"), over one shared leaf: a few hundred bytes, 2^levels values.
inline std::vector<uint8_t> sharedChain(int levels, bool dictionaries, std::vector<uint8_t> leaf = {0x09}) {
  BinaryBuilder list;
  size_t next = list.add(std::move(leaf));
  size_t a = list.add({0x51, 'a'});
  size_t b = list.add({0x51, 'b'});
  for (int i = 0; i < levels; ++i)
    next = dictionaries ? list.add(0xD2, {a, b, next, next}) : list.add(0xA2, {next, next});
  return list.bytes(next);
}

}  // namespace velmora::testing
