#pragma once

// Folders of test input kept in the repository, and the listing that every test walking one shares:
// a folder that is missing or empty makes the test fail with a message naming it, rather than pass
// over nothing or crash on a missing file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace velmora::fixtures {

// Real Dock preference files as people exported them, with PROVENANCE.tsv saying where each came from.
inline const std::filesystem::path kDockPreferenceCorpus =
    std::filesystem::path(VELMORA_CORPUS_DIR) / "dock-preferences";

// The files of `folder` whose extension is `extension`, sorted by name; empty when the folder is
// missing, cannot be listed or holds none.
inline std::vector<std::filesystem::path> fixtureFiles(const std::filesystem::path& folder,
                                                       std::string_view extension = ".plist") {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::directory_iterator item(folder, error), end; !error && item != end;
       item.increment(error)) {
    if (item->path().extension() == extension) files.push_back(item->path());
  }
  if (error) return {};
  std::sort(files.begin(), files.end());
  return files;
}

// Use as ASSERT_TRUE(hasFixtureFiles(folder)) before walking a folder.
inline ::testing::AssertionResult hasFixtureFiles(const std::filesystem::path& folder,
                                                  std::string_view extension = ".plist") {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    return ::testing::AssertionFailure() << "the fixture folder " << folder << " is missing"
                                         << (error ? ": " + error.message() : std::string());
  }
  if (fixtureFiles(folder, extension).empty()) {
    return ::testing::AssertionFailure()
           << "the fixture folder " << folder << " holds no " << extension << " file";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace velmora::fixtures
