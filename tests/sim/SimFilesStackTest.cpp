/*
 * Reads file metadata and watches a folder through SimFiles, with real files on a temporary disk
 * root beneath. The fixture keeps two paths to one folder: the simulated one, which SimFiles is
 * given, and the host one, through which the tests write without SimFiles knowing. Watcher
 * callbacks arrive through the virtual dispatch, so a test must advance the clock or drain the
 * queue before it counts them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SimTestSupport.h"

namespace velmora::sim {
namespace {

struct SimFilesStack : ::testing::Test {
  SimFilesStack() {
    folder = sim.mac.homeFolder() + "/Downloads";
    host = *sim.root().hostPath(folder);
  }
  // The temporary stream closes at the end of the statement, so the file is complete on disk when
  // this returns.
  void write(const std::string& name) { std::ofstream(host / name) << "x"; }

  testing::SimTestMac sim;
  std::string folder;
  std::filesystem::path host;
};

TEST_F(SimFilesStack, ResourceValuesComeFromTheSideTableOverTheFileSystem) {
  write("notes.txt");
  write("archive.bin");
  std::filesystem::create_directory(host / "Photos");
  SimFiles& files = sim.mac.files();
  auto notes = files.resourceValues(Url::fileURL(folder + "/notes.txt"));
  EXPECT_TRUE(notes.contentModificationDate.has_value());
  EXPECT_GT(*notes.contentModificationDate, 0) << "after 2001";
  EXPECT_EQ(notes.localizedTypeDescription, "Plain Text Document");
  EXPECT_EQ(notes.addedToDirectoryDate, std::nullopt) << "Linux keeps none";
  EXPECT_EQ(files.resourceValues(Url::fileURL(folder + "/archive.bin")).localizedTypeDescription, "Document");
  EXPECT_EQ(files.resourceValues(Url::fileURL(folder + "/Photos", true)).localizedTypeDescription, "Folder");

  // In order: creation date 100, no modification date, added date 300 and the type "Text". The
  // merge goes field by field, so the empty second one does not hide the date on the disk.
  files.setResourceValues(folder + "/notes.txt", {100, std::nullopt, 300, "Text"});
  notes = files.resourceValues(Url::fileURL(folder + "/notes.txt"));
  EXPECT_EQ(notes.creationDate, 100);
  EXPECT_EQ(notes.addedToDirectoryDate, 300);
  EXPECT_EQ(notes.localizedTypeDescription, "Text");
  EXPECT_TRUE(notes.contentModificationDate.has_value()) << "what the table lacks comes from the disk";

  // A missing file yields a default-constructed value, not an error.
  EXPECT_EQ(files.resourceValues(Url::fileURL(folder + "/missing")), platform::FileResourceValues{});
}

TEST_F(SimFilesStack, WatcherSeesChangesByInotifyAndByHand) {
  SimFiles& files = sim.mac.files();
  int events = 0;
  auto watcher = files.watchFolder(folder, [&] { ++events; });
  ASSERT_NE(watcher, nullptr);
  EXPECT_EQ(files.folderWatcherCount(), 1u);

  sim.dispatch.advance(1);
  EXPECT_EQ(events, 0);
  write("new.txt");
  // New files are noticed by a poll on the virtual clock; the write alone calls nothing until an
  // interval has passed.
  sim.dispatch.advance(SimFiles::kWatchPollInterval);
  EXPECT_EQ(events, 1);

  // The trailing slash must not matter: the watcher was set up on the path without it and still
  // gets the event.
  files.triggerFolderChange(folder + "/");
  EXPECT_EQ(events, 1) << "delivered on the main queue";
  sim.dispatch.runUntilIdle();
  EXPECT_EQ(events, 2);

  watcher->cancel();
  EXPECT_EQ(files.folderWatcherCount(), 0u);
  // Both routes are tried again after cancel(), a real write and a trigger by hand.
  write("later.txt");
  files.triggerFolderChange(folder);
  sim.dispatch.advance(1);
  EXPECT_EQ(events, 2) << "a cancelled watcher reports nothing";
}

// A plain file and a missing path both give a null watcher, so callers have to test the pointer.
TEST_F(SimFilesStack, NoWatcherForWhatIsNoFolder) {
  write("file.txt");
  EXPECT_EQ(sim.mac.files().watchFolder(folder + "/file.txt", [] {}), nullptr);
  EXPECT_EQ(sim.mac.files().watchFolder(folder + "/gone", [] {}), nullptr);
}

}  // namespace
}  // namespace velmora::sim
