#include "model/CanonicalPath.h"

#include "platform/Files.h"

namespace velmora {

std::string canonicalPath(const Url& url, platform::Files& files) {
  std::string path = url.standardized().path();
  // Only file URLs have links to resolve; a web address keeps its path as written.
  if (!url.isFileURL()) return path;
  return files.resolvingSymlinksInPath(path);
}

std::string urlComparisonKey(const Url& url, platform::Files& files) {
  return url.isFileURL() ? canonicalPath(url, files) : url.absoluteString();
}

}  // namespace velmora
