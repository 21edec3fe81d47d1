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

const std::string& CanonicalPathMemo::canonicalPath(const Url& url, platform::Files& files) {
  // Read before the disk: a path resolved while the disk changes is not kept under the new id.
  const std::optional<std::uint64_t> events = files.currentEventID();
  if (!events) return unkept_ = velmora::canonicalPath(url, files);
  if (keptAt_ != events) {
    known_.clear();
    keptAt_ = events;
  }
  auto [at, fresh] = known_.try_emplace(url.absoluteString());
  if (fresh) at->second = velmora::canonicalPath(url, files);
  return at->second;
}

std::string CanonicalPathMemo::urlComparisonKey(const Url& url, platform::Files& files) {
  return url.isFileURL() ? canonicalPath(url, files) : url.absoluteString();
}

}  // namespace velmora
