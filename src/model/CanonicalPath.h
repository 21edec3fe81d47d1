#pragma once

#include <string>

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

}  // namespace velmora
