#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/Url.h"

namespace velmora::platform {
class Files;
}

namespace velmora {

// The path of `url` with "." and ".." removed and, for a file URL, its symbolic links resolved
// through the file system. Two file URLs name the same item exactly when these are equal.
std::string canonicalPath(const Url& url, platform::Files& files);

// How items are matched: a file URL by its canonical path, any other URL by its absolute string.
std::string urlComparisonKey(const Url& url, platform::Files& files);

// canonicalPath remembered while the disk has had no event since (Files::currentEventID): the readers
// that run every half second resolve the same few URLs. Without an event id every call resolves. For
// one thread at a time.
class CanonicalPathMemo {
 public:
  // What canonicalPath(url, files) gives, until the next call.
  const std::string& canonicalPath(const Url& url, platform::Files& files);
  // What urlComparisonKey(url, files) gives.
  std::string urlComparisonKey(const Url& url, platform::Files& files);

 private:
  std::optional<std::uint64_t> keptAt_;
  std::unordered_map<std::string, std::string> known_;
  std::string unkept_;
};

}  // namespace velmora
