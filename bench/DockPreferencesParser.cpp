// The Dock preference parse that runs on the main thread at every refresh (every 1.5 s), over a
// 60-tile domain: installed apps, spacers, folders, documents, web addresses and recent apps. It must
// stay well under a millisecond. Measured twice: on the simulated Mac's disk, whose link-safe path
// walk costs several system calls per existence check (a Mac pays one), and over a file system held
// in memory, which leaves the parser's own cost.

#include "model/DockPreferencesParser.h"

#include <benchmark/benchmark.h>

#include <map>

#include "model/ModelTestMac.h"

namespace velmora {
namespace {

using namespace testing_support;

PlistValue::Dictionary sixtyTileDomain(ModelTestMac& mac) {
  PlistValue::Array apps, others, recents;
  int guid = 1000;
  for (int index = 0; index < 40; ++index) {
    const std::string name = "Tool" + std::to_string(index);
    mac.makeApp("/Applications/" + name + ".app", "local.qa.tool" + std::to_string(index));
    apps.push_back(tile(PlistValue(++guid), "file-tile",
                        {{"file-data", fileData("file:///Applications/" + name + ".app/")},
                         {"file-label", name},
                         {"bundle-identifier", "local.qa.tool" + std::to_string(index)},
                         {"file-type", 41},
                         {"book", PlistValue::data(std::vector<uint8_t>(600, 0x2a))}}));
    if (index % 10 == 9) apps.push_back(tile(PlistValue(++guid), "spacer-tile", {}));
  }
  for (int index = 0; index < 4; ++index) {
    const std::string folder = "/Users/tester/Folder" + std::to_string(index);
    mac.makeFolder(folder);
    others.push_back(
        tile(PlistValue(++guid), "directory-tile",
             {{"file-data", fileData("file://" + folder + "/")}, {"file-type", 2}, {"arrangement", 1}}));
    const std::string document = "/Users/tester/Document" + std::to_string(index) + ".pdf";
    mac.makeFile(document);
    others.push_back(tile(PlistValue(++guid), "file-tile", {{"file-data", fileData("file://" + document)}}));
    others.push_back(tile(PlistValue(++guid), "url-tile",
                          {{"url", "https://example.com/page" + std::to_string(index)}, {"label", "Page"}}));
  }
  for (int index = 0; index < 4; ++index) {
    recents.push_back(apps[static_cast<std::size_t>(index)]);
  }
  return {{"persistent-apps", apps}, {"persistent-others", others},
          {"recent-apps", recents},  {"tilesize", 48.5},
          {"largesize", 96},         {"magnification", true},
          {"mod-count", 412},        {"orientation", "left"}};
}

// The answers of the simulated disk for the paths one parse asks about, remembered.
class RememberedFiles final : public platform::Files {
 public:
  explicit RememberedFiles(platform::Files& disk) : disk_(disk), home_(disk.homeDirectoryForCurrentUser()) {}

  platform::FileExistence fileExists(std::string_view path) override {
    auto found = answers_.find(path);
    if (found == answers_.end()) found = answers_.emplace(std::string(path), disk_.fileExists(path)).first;
    return found->second;
  }
  std::string resolvingSymlinksInPath(std::string_view path) override { return std::string(path); }
  std::optional<Url> urlByResolvingBookmarkData(std::span<const uint8_t>) override { return std::nullopt; }
  std::optional<std::vector<uint8_t>> bookmarkData(const Url&) override { return std::nullopt; }
  Url homeDirectoryForCurrentUser() override { return home_; }

 private:
  platform::Files& disk_;
  Url home_;
  std::map<std::string, platform::FileExistence, std::less<>> answers_;
};

void BM_ParseSixtyTileDomain(benchmark::State& state) {
  ModelTestMac mac;
  const PlistValue::Dictionary domain = sixtyTileDomain(mac);
  for (auto _ : state) {
    benchmark::DoNotOptimize(parseDockPreferences(domain, mac.files, mac.workspace));
  }
}
BENCHMARK(BM_ParseSixtyTileDomain)->Unit(benchmark::kMicrosecond);

void BM_ParseSixtyTileDomainFilesInMemory(benchmark::State& state) {
  ModelTestMac mac;
  const PlistValue::Dictionary domain = sixtyTileDomain(mac);
  RememberedFiles files(mac.files);
  DockPreferences first = parseDockPreferences(domain, files, mac.workspace);
  if (first.entries.size() != 59) state.SkipWithError("the domain did not parse to 59 entries");
  for (auto _ : state) {
    benchmark::DoNotOptimize(parseDockPreferences(domain, files, mac.workspace));
  }
}
BENCHMARK(BM_ParseSixtyTileDomainFilesInMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
