#include "sim/SimFiles.h"

#include <filesystem>
#include <system_error>

#include "base/PlistValue.h"
#include "sim/Bookmark.h"

namespace velmora::sim {

namespace {

class SimDirectoryEnumerator final : public platform::DirectoryEnumerator {
 public:
  SimDirectoryEnumerator(const DiskRoot& root, std::filesystem::recursive_directory_iterator iterator,
                         std::filesystem::path hostFolder, std::string macFolder,
                         platform::DirectoryEnumerationOptions options)
      : root_(root),
        iterator_(std::move(iterator)),
        hostFolder_(std::move(hostFolder)),
        macFolder_(std::move(macFolder)),
        options_(options) {}

  std::optional<Url> nextObject() override {
    std::error_code error;
    while (iterator_ != std::filesystem::recursive_directory_iterator()) {
      const std::filesystem::path item = iterator_->path();
      const bool hidden = item.filename().string().starts_with(".");
      if (options_.skipsSubdirectoryDescendants || (hidden && options_.skipsHiddenFiles))
        iterator_.disable_recursion_pending();
      iterator_.increment(error);
      if (error) iterator_ = {};
      if (hidden && options_.skipsHiddenFiles) continue;
      const std::string macPath = macFolder_ + "/" + item.lexically_relative(hostFolder_).generic_string();
      return Url::fileURL(macPath, root_.fileExists(macPath).isDirectory);
    }
    return std::nullopt;
  }

 private:
  const DiskRoot& root_;
  std::filesystem::recursive_directory_iterator iterator_;
  const std::filesystem::path hostFolder_;
  const std::string macFolder_;
  const platform::DirectoryEnumerationOptions options_;
};

}  // namespace

SimFiles::SimFiles(const DiskRoot& root, std::string homeFolder, std::string language)
    : root_(root), homeFolder_(std::move(homeFolder)), language_(std::move(language)) {}

std::optional<std::string> SimFiles::localizedBundleString(const Url& bundleURL, std::string_view key,
                                                           std::string_view value, std::string_view table) {
  if (!bundleURL.isFileURL()) return std::nullopt;
  const std::string bundle = Url::fileURL(bundleURL.path(), true).path();
  if (!root_.fileExists(bundle + "/Contents/Info.plist").exists) return std::nullopt;
  for (const std::string& language : {language_, std::string("en")}) {
    auto bytes = root_.readFile(bundle + "/Contents/Resources/" + language + ".lproj/" + std::string(table) +
                                ".strings");
    auto strings = bytes ? PlistValue::fromBytes(*bytes) : std::nullopt;
    if (!strings || !strings->dictionary()) continue;
    const PlistValue* found = strings->find(key);
    return found && found->string() ? *found->string() : std::string(value);
  }
  return std::string(value);
}

platform::FileExistence SimFiles::fileExists(std::string_view path) {
  return root_.fileExists(path);
}

std::string SimFiles::resolvingSymlinksInPath(std::string_view path) {
  return root_.resolvingSymlinksInPath(path);
}

std::optional<Url> SimFiles::urlByResolvingBookmarkData(std::span<const uint8_t> data) {
  auto path = resolveBookmarkPath(data);
  if (!path) return std::nullopt;
  auto existence = root_.fileExists(*path);
  if (!existence.exists) return std::nullopt;
  return Url::fileURL(*path, existence.isDirectory);
}

std::optional<std::vector<uint8_t>> SimFiles::bookmarkData(const Url& fileURL) {
  if (!fileURL.isFileURL()) return std::nullopt;
  std::string path = fileURL.path();
  if (!root_.fileExists(path).exists) return std::nullopt;
  return makeBookmarkData(path);
}

Url SimFiles::homeDirectoryForCurrentUser() {
  return Url::fileURL(homeFolder_, true);
}

std::optional<std::vector<uint8_t>> SimFiles::contentsAtPath(std::string_view path) {
  return root_.readFile(path);
}

std::unique_ptr<platform::DirectoryEnumerator> SimFiles::enumerator(
    const Url& folderURL, platform::DirectoryEnumerationOptions options) {
  if (!folderURL.isFileURL()) return nullptr;
  std::string macFolder = folderURL.standardized().path();
  while (macFolder.size() > 1 && macFolder.ends_with("/")) macFolder.pop_back();
  auto hostFolder = root_.hostPath(macFolder);
  if (!hostFolder) return nullptr;
  std::error_code error;
  std::filesystem::recursive_directory_iterator iterator(*hostFolder, error);
  if (error) return nullptr;
  if (macFolder == "/") macFolder.clear();
  return std::make_unique<SimDirectoryEnumerator>(root_, std::move(iterator), *hostFolder,
                                                  std::move(macFolder), options);
}

}  // namespace velmora::sim
