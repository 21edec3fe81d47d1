/*
 * Exercises a simulated file system that is kept in a folder of the real one. The fixture fills a
 * temporary root with a bundle folder and links of several shapes, then the tests pass simulated
 * absolute paths to it and use std::filesystem to look at what really happened on the host. The
 * text of a link is interpreted inside the root, so an absolute target starts at the root's own
 * "/". The lifetime test stands outside the fixture because it has to control when its roots are
 * destroyed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim/DiskRoot.h"

namespace velmora::sim {
namespace {

std::vector<uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

class DiskRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs against a
    // half-built tree.
    ASSERT_TRUE(root.createDirectories("/Applications/Real.app/Contents"));
    ASSERT_TRUE(root.writeFileAtomically("/Applications/Real.app/Contents/Info.plist", bytesOf("info")));
    ASSERT_TRUE(root.createSymlink("/Applications/Link.app", "/Applications/Real.app"));  // absolute target
    ASSERT_TRUE(root.createSymlink("/Apps", "Applications"));                             // relative target
    ASSERT_TRUE(root.createSymlink("/Users/user/Chain", "/Apps/Link.app"));               // link to a link
    // The link sits in /Users/user, so two of its six ".." already reach "/" and the other four
    // have to stay there.
    ASSERT_TRUE(root.createSymlink("/Users/user/Up", "../../../../../.."));               // climbs past "/"
    ASSERT_TRUE(root.createSymlink("/Users/user/Host", "/etc/passwd"));                   // a host path
    ASSERT_TRUE(root.createSymlink("/Loop/a", "/Loop/b"));
    ASSERT_TRUE(root.createSymlink("/Loop/b", "/Loop/a"));
  }

  // gtest builds a new fixture for each test, so links and files made in one test are not seen by
  // the next.
  DiskRoot root = DiskRoot::temporary();
};

TEST_F(DiskRootTest, ResolvesLinksInsideTheRootAndKeepsWhatDoesNotExist) {
  struct Case {
    const char* path;
    const char* resolved;
  };
  // Links are resolved one component at a time, before a following ".." is applied: Up leads to
  // "/", so "/Users/user/Up/.." is "/" and not "/Users/user". In
  // "/Apps/Link.app/Contents/Info.plist", Apps becomes /Applications, Link.app there becomes
  // /Applications/Real.app, and the rest is appended.
  const Case cases[] = {
      {"/Applications/Link.app", "/Applications/Real.app"},
      {"/Apps/Real.app", "/Applications/Real.app"},
      {"/Apps/Link.app/Contents/Info.plist", "/Applications/Real.app/Contents/Info.plist"},
      {"/Users/user/Chain", "/Applications/Real.app"},
      {"/Apps/Missing.app/Contents", "/Applications/Missing.app/Contents"},
      {"/Nowhere/at/all", "/Nowhere/at/all"},
      {"/Users/user/Up/Applications/Link.app", "/Applications/Real.app"},
      {"/Users/user/Up/..", "/"},
      {"/../../Apps", "/Applications"},
      {"/Applications/./Link.app/", "/Applications/Real.app"},
      {"/Users/user/Host", "/etc/passwd"},
      {"/Loop/a/x", "/Loop/a/x"},  // a loop resolves nothing, and comes back standardized
      {"relative/Link.app", "relative/Link.app"},
  };
  for (const auto& c : cases) EXPECT_EQ(root.resolvingSymlinksInPath(c.path), c.resolved) << c.path;
}

TEST_F(DiskRootTest, NeverReachesTheHostThroughALink) {
  // The host has /etc/passwd; the simulated Mac has not.
  ASSERT_TRUE(std::filesystem::exists("/etc/passwd"));
  EXPECT_FALSE(root.fileExists("/Users/user/Host").exists);
  EXPECT_FALSE(root.fileExists("/Users/user/Up/etc/passwd").exists);
  EXPECT_FALSE(root.readFile("/Users/user/Host"));
  // A loop of links counts as a missing item; the lookup has to end instead of following it for
  // ever.
  EXPECT_FALSE(root.fileExists("/Loop/a").exists);

  // Writing through the dangling link creates the file inside the root, not on the host.
  ASSERT_TRUE(root.createSymlink("/Users/user/Out", "/velmora-should-not-exist-on-host"));
  ASSERT_TRUE(root.writeFileAtomically("/Users/user/Out", bytesOf("x")));
  EXPECT_FALSE(std::filesystem::exists("/velmora-should-not-exist-on-host"));
  EXPECT_TRUE(root.fileExists("/velmora-should-not-exist-on-host").exists);
}

TEST_F(DiskRootTest, FileExistenceFollowsLinks) {
  // The second field tells a folder from a file, judged by the target of the link: the bundle is a
  // folder, Info.plist is not.
  EXPECT_EQ(root.fileExists("/Applications/Link.app"), (platform::FileExistence{true, true}));
  EXPECT_EQ(root.fileExists("/Apps/Link.app/Contents/Info.plist"), (platform::FileExistence{true, false}));
  EXPECT_EQ(root.fileExists("/Applications/Missing.app"), (platform::FileExistence{false, false}));
  // A path that goes on below a regular file names nothing, and is answered like a missing one.
  EXPECT_EQ(root.fileExists("/Applications/Real.app/Contents/Info.plist/deeper"),
            (platform::FileExistence{}));
}

TEST_F(DiskRootTest, DropsPrivateOnlyWhenThePathWithoutItExists) {
  ASSERT_TRUE(root.createDirectories("/private/var/folders"));
  ASSERT_TRUE(root.createSymlink("/var", "private/var"));
  ASSERT_TRUE(root.createDirectories("/private/only"));
  // Following /var gives /private/var/folders; "/private" is then dropped because /var/folders
  // exists, through the same link.
  EXPECT_EQ(root.resolvingSymlinksInPath("/var/folders"), "/var/folders");
  EXPECT_EQ(root.resolvingSymlinksInPath("/private/var/folders"), "/var/folders");
  // There is no /only in the root, so dropping the prefix would give a path to nothing.
  EXPECT_EQ(root.resolvingSymlinksInPath("/private/only"), "/private/only");
}

TEST_F(DiskRootTest, WritesReplaceTheTargetOfALinkAndKeepTheLink) {
  ASSERT_TRUE(root.writeFileAtomically("/dotfiles/dock.plist", bytesOf("old")));
  ASSERT_TRUE(root.createSymlink("/Users/user/dock.plist", "/dotfiles/dock.plist"));
  ASSERT_TRUE(root.writeFileAtomically("/Users/user/dock.plist", bytesOf("new")));
  EXPECT_EQ(root.readFile("/dotfiles/dock.plist"), bytesOf("new"));
  // An atomic write that renamed its new file onto the given path would replace the link itself.
  // is_symlink does not follow links, so this checks the item at that path and not its target.
  EXPECT_TRUE(std::filesystem::is_symlink(*root.hostPathOfItem("/Users/user/dock.plist")));
}

TEST(DiskRootLifetime, TemporaryRootIsRemovedWithItsObjectAndAGivenOneStays) {
  std::filesystem::path temporaryHost;
  {
    DiskRoot temporary = DiskRoot::temporary();
    temporaryHost = temporary.hostRoot();
    ASSERT_TRUE(temporary.writeFileAtomically("/a/b", bytesOf("x")));
    DiskRoot moved = std::move(temporary);  // the moved-from object must not remove it
    EXPECT_TRUE(std::filesystem::exists(temporaryHost / "a/b"));
  }
  EXPECT_FALSE(std::filesystem::exists(temporaryHost));

  DiskRoot holder = DiskRoot::temporary();
  // The given root lies inside another temporary one, so it outlives its own DiskRoot but still
  // goes away with holder at the end of the test.
  std::filesystem::path given = holder.hostRoot() / "kept";
  { DiskRoot::at(given).writeFileAtomically("/file", bytesOf("x")); }
  EXPECT_TRUE(std::filesystem::exists(given / "file"));
}

}  // namespace
}  // namespace velmora::sim
