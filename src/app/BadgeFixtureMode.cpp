#include "app/BadgeFixtureMode.h"

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "base/LocalFile.h"

namespace velmora {

namespace {

// URL(fileURLWithPath:): a relative path is taken from the working directory, ".." and all.
Url fileURLForPath(const std::string& path) {
  std::error_code ignored;
  // On failure absolute() returns an empty path instead of throwing, and the path is then used as
  // given.
  std::filesystem::path absolute = std::filesystem::absolute(path.empty() ? "." : path, ignored);
  return Url::fileURL(absolute.empty() ? path : absolute.string());
}

}  // namespace

int renderBadgeFixturesMode(const std::string& imagePath, const DockBadgePainter::FixtureHost& host,
                            std::ostream& errors) {
  // Taken as given, an empty path would name the working folder.
  if (imagePath.empty()) {
    errors << "velmora: cannot write the badge fixtures to \"\": " << writeFailureReason(imagePath, ENOENT)
           << '\n';
    return 1;
  }
  const Url url = fileURLForPath(imagePath);
  if (auto error = DockBadgePainter::renderBadgeFixtures(url, host)) {
    errors << "velmora: cannot write the badge fixtures to \"" << url.path() << "\": " << error->description
           << '\n';
    return 1;
  }
  return 0;
}

}  // namespace velmora
