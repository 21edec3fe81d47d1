// Feeds arbitrary bytes, read as the stored window positions, to their decoder. Whatever decodes
// must keep the entries a reader keeps through another write and read unchanged: nothing is lost,
// and the history can always be written again. A damaged value must decode to nothing at all. Any
// crash, sanitizer report, escaping exception or a differing round trip is a failure.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "windows/AppWindowRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace velmora::RememberedAppWindowsFormat;
  auto decoded = decodeHistory(std::span(bytes, size));
  if (!decoded) return 0;
  const velmora::RememberedHistory kept = storableEntries(std::move(*decoded));
  const auto encoded = encodeHistory(kept);
  if (!encoded) std::abort();
  const auto again = decodeHistory(*encoded);
  if (!again || *again != kept) std::abort();
  return 0;
}
