/*
 * Tests how a DiskRoot maps Mac paths onto one host folder and keeps links, reads and writes
 * inside it. The fixture builds a new temporary root with a web of links before each test. Tests
 * then check results through the root's own Mac paths and, where that alone would prove too
 * little, through the host paths behind them. Some put a FIFO or a device node straight on the
 * host. The lifetime tests use no fixture, because they examine when a root's folder is taken,
 * refused and removed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "sim/DiskRoot.h"

namespace velmora::sim {
namespace {

std::vector<uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

// GoogleTest makes a new fixture object for each test, so each gets its own temporary root and no
// test sees another's files.
class DiskRootTest : public ::testing::Test {
 protected:
  // createSymlink takes the link first and its target second. Nothing here makes /Loop beforehand,
  // so the setup counts on createSymlink to supply missing parent folders.
  void SetUp() override {
    ASSERT_TRUE(root.createDirectories("/Applications/Real.app/Contents"));
    ASSERT_TRUE(root.writeFileAtomically("/Applications/Real.app/Contents/Info.plist", bytesOf("info")));
    ASSERT_TRUE(root.createSymlink("/Applications/Link.app", "/Applications/Real.app"));  // absolute target
    ASSERT_TRUE(root.createSymlink("/Apps", "Applications"));                             // relative target
    ASSERT_TRUE(root.createSymlink("/Users/user/Chain", "/Apps/Link.app"));               // link to a link
    ASSERT_TRUE(root.createSymlink("/Users/user/Up", "../../../../../.."));               // climbs past "/"
    ASSERT_TRUE(root.createSymlink("/Users/user/Host", "/etc/passwd"));                   // a host path
    // The target does not exist yet when this link is made, so createSymlink has to accept a
    // dangling target; a loop could not be built otherwise.
    ASSERT_TRUE(root.createSymlink("/Loop/a", "/Loop/b"));
    ASSERT_TRUE(root.createSymlink("/Loop/b", "/Loop/a"));
  }

  DiskRoot root = DiskRoot::temporary();
};

TEST_F(DiskRootTest, ResolvesLinksInsideTheRootAndKeepsWhatDoesNotExist) {
  struct Case {
    const char* path;
    const char* resolved;
  };
  // Links resolve one component at a time: /Apps/Link.app becomes /Applications/Link.app, then
  // /Applications/Real.app, and the remaining components are appended. A link is followed before a
  // ".." after it is applied, so /Users/user/Up/.. gives "/", whereas collapsing the text first
  // would give /Users/user. A relative path comes back unchanged.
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

// The first assertion gives the rest their meaning: if the host lacked /etc/passwd, the "does not
// exist" answers would not show that the links stayed inside the root.
TEST_F(DiskRootTest, NeverReachesTheHostThroughALink) {
  // The host has /etc/passwd; the simulated Mac has not.
  ASSERT_TRUE(std::filesystem::exists("/etc/passwd"));
  EXPECT_FALSE(root.fileExists("/Users/user/Host").exists);
  EXPECT_FALSE(root.fileExists("/Users/user/Up/etc/passwd").exists);
  EXPECT_FALSE(root.readFile("/Users/user/Host"));
  // Following a loop ends in "does not exist", not in an endless walk or an error.
  EXPECT_FALSE(root.fileExists("/Loop/a").exists);

  // Writing through the dangling link creates the file inside the root, not on the host.
  ASSERT_TRUE(root.createSymlink("/Users/user/Out", "/velmora-should-not-exist-on-host"));
  ASSERT_TRUE(root.writeFileAtomically("/Users/user/Out", bytesOf("x")));
  // The two checks belong together: this one shows that the host was not written to, the next that
  // the file landed at the same path inside the root.
  EXPECT_FALSE(std::filesystem::exists("/velmora-should-not-exist-on-host"));
  EXPECT_TRUE(root.fileExists("/velmora-should-not-exist-on-host").exists);
}

TEST_F(DiskRootTest, FileExistenceFollowsLinks) {
  // The second flag tells a folder from a file: the link leads to the folder Real.app and gives
  // true, Info.plist gives false.
  EXPECT_EQ(root.fileExists("/Applications/Link.app"), (platform::FileExistence{true, true}));
  EXPECT_EQ(root.fileExists("/Apps/Link.app/Contents/Info.plist"), (platform::FileExistence{true, false}));
  EXPECT_EQ(root.fileExists("/Applications/Missing.app"), (platform::FileExistence{false, false}));
  // A path that continues below a regular file counts as missing and equals the default value.
  EXPECT_EQ(root.fileExists("/Applications/Real.app/Contents/Info.plist/deeper"),
            (platform::FileExistence{}));
}

TEST_F(DiskRootTest, DropsPrivateOnlyWhenThePathWithoutItExists) {
  ASSERT_TRUE(root.createDirectories("/private/var/folders"));
  ASSERT_TRUE(root.createSymlink("/var", "private/var"));
  ASSERT_TRUE(root.createDirectories("/private/only"));
  // /var/folders first resolves through the link to /private/var/folders; since /var/folders
  // exists too, the prefix is dropped again. /only does not exist, so /private/only keeps its
  // prefix.
  EXPECT_EQ(root.resolvingSymlinksInPath("/var/folders"), "/var/folders");
  EXPECT_EQ(root.resolvingSymlinksInPath("/private/var/folders"), "/var/folders");
  EXPECT_EQ(root.resolvingSymlinksInPath("/private/only"), "/private/only");
}

// An atomic write that renamed its new file onto the given path would replace the link itself, so
// the write has to find the link's target first.
TEST_F(DiskRootTest, WritesReplaceTheTargetOfALinkAndKeepTheLink) {
  ASSERT_TRUE(root.writeFileAtomically("/dotfiles/dock.plist", bytesOf("old")));
  ASSERT_TRUE(root.createSymlink("/Users/user/dock.plist", "/dotfiles/dock.plist"));
  ASSERT_TRUE(root.writeFileAtomically("/Users/user/dock.plist", bytesOf("new")));
  EXPECT_EQ(root.readFile("/dotfiles/dock.plist"), bytesOf("new"));
  EXPECT_TRUE(std::filesystem::is_symlink(*root.hostPathOfItem("/Users/user/dock.plist")));
}

// Special items made on the root's host folder: a FIFO, and a device node that reads as endless
// zeros. The device needs root; without it the device cases are skipped with a note.
struct SpecialItems {
  // The folder must come first, as mkfifo and mknod make no parents. GoogleTest's ASSERT macros do
  // not work in a constructor, hence EXPECT.
  explicit SpecialItems(const DiskRoot& root) : root(root) {
    EXPECT_TRUE(root.createDirectories("/Special"));
    EXPECT_EQ(mkfifo(host("/Special/fifo").c_str(), 0600), 0);
    hasDevice = mknod(host("/Special/zero").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
    if (!hasDevice) std::cout << "[ NOTE ] no device node can be made here; its cases are skipped\n";
  }
  // Drops the leading slash, because joining an absolute path with "/" would discard hostRoot and
  // name the real host path. macPath must be absolute and not empty.
  std::string host(std::string_view macPath) const { return (root.hostRoot() / macPath.substr(1)).string(); }

  // Only a reference is held, so the root must outlive this object.
  const DiskRoot& root;
  bool hasDevice = false;
};

TEST_F(DiskRootTest, ReadsOnlyARegularFileOfBoundedSizeAndSaysWhyNot) {
  SpecialItems special(root);
  ASSERT_TRUE(root.createSymlink("/Special/to-fifo", "/Special/fifo"));
  // Sparse: nothing that large is written, and its size alone refuses it.
  ASSERT_TRUE(root.writeFileAtomically("/Special/huge", bytesOf("x")));
  // One byte over the limit, to test the bound at its edge.
  std::filesystem::resize_file(special.host("/Special/huge"), DiskRoot::kMaxReadBytes + 1);
  ASSERT_TRUE(root.writeFileAtomically("/Special/bound", bytesOf("x")));
  std::filesystem::resize_file(special.host("/Special/bound"), 1 << 20);
  struct Case {
    const char* kind;
    const char* path;
    std::optional<std::size_t> size;  // nullopt: refused
    const char* reason;
  };
  std::vector<Case> cases{
      {"regular file", "/Applications/Real.app/Contents/Info.plist", 4, ""},
      {"regular file below the bound", "/Special/bound", 1 << 20, ""},
      {"FIFO", "/Special/fifo", std::nullopt, "is a FIFO, not a regular file"},
      {"symbolic link to a FIFO", "/Special/to-fifo", std::nullopt, "is a FIFO, not a regular file"},
      {"oversized file", "/Special/huge", std::nullopt, "is larger than 64 MB"},
      {"folder", "/Applications", std::nullopt, "is a folder"},
      {"missing file", "/Special/none", std::nullopt, "does not exist"},
      {"link loop", "/Loop/a", std::nullopt, "cannot be reached: a symbolic link on the way loops"},
  };
  if (special.hasDevice)
    cases.push_back({"device", "/Special/zero", std::nullopt, "is a device, not a regular file"});
  for (const Case& c : cases) {
    // A new string for each case, so a reason left by a refused read cannot show up in a later
    // one; successful reads must leave it empty.
    std::string reason;
    auto bytes = root.readFile(c.path, &reason);
    EXPECT_EQ(bytes ? std::optional(bytes->size()) : std::nullopt, c.size) << c.kind;
    EXPECT_EQ(reason, c.reason) << c.kind;
  }
}

TEST_F(DiskRootTest, ACopyRefusesAFifoOrADeviceAndTakesBackWhatItMade) {
  SpecialItems special(root);
  ASSERT_TRUE(root.writeFileAtomically("/Special/Folder/a.txt", bytesOf("a")));
  // The FIFO sits beside an ordinary file, so the copy may already have made something when it
  // meets the pipe. The destination must be gone afterwards, and the next case copies to the same
  // path.
  ASSERT_EQ(mkfifo(special.host("/Special/Folder/pipe").c_str(), 0600), 0);
  struct Case {
    const char* kind;
    const char* from;
  };
  std::vector<Case> cases{{"FIFO", "/Special/fifo"}, {"folder holding a FIFO", "/Special/Folder"}};
  if (special.hasDevice) cases.push_back({"device", "/Special/zero"});
  for (const Case& c : cases) {
    EXPECT_EQ(root.copyExclusive(c.from, "/Special/copy"), ENOTSUP) << c.kind;
    EXPECT_FALSE(root.itemExists("/Special/copy")) << c.kind;
  }
  // A move is a rename and opens nothing: the FIFO goes as it is.
  EXPECT_EQ(root.renameExclusive("/Special/fifo", "/Special/moved"), 0);
  struct stat status {};
  // lstat looks at the item itself without opening it, which could block on a FIFO.
  EXPECT_TRUE(lstat(special.host("/Special/moved").c_str(), &status) == 0 && S_ISFIFO(status.st_mode));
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
  // The folder lies inside the holder's root, so it outlives its own DiskRoot but is still removed
  // when the holder goes.
  std::filesystem::path given = holder.hostRoot() / "kept";
  { DiskRoot::at(given).writeFileAtomically("/file", bytesOf("x")); }
  EXPECT_TRUE(std::filesystem::exists(given / "file"));
}

TEST(DiskRootLifetime, OnlyAnEmptyNewOrEarlierRootIsTaken) {
  DiskRoot holder = DiskRoot::temporary();
  const auto host = holder.hostRoot();
  std::filesystem::create_directories(host / "foreign/stuff");
  std::ofstream(host / "file") << "mine";
  std::filesystem::create_directories(host / "empty");
  std::filesystem::create_symlink("foreign", host / "link-to-foreign");
  { DiskRoot::at(host / "earlier"); }
  // This makes the earlier root non-empty, so being empty cannot be why it is accepted.
  std::filesystem::create_directories(host / "earlier/Users");
  std::filesystem::create_symlink("/", host / "link-to-host-root");
  const std::string hostRoot = "it is this machine's own root folder";
  const std::string foreign =
      "the folder holds files and is no disk root Velmora laid out; give an empty or new folder";
  struct Case {
    const char* kind;
    std::filesystem::path folder;
    std::optional<std::string> refusal;
    // Whether `at` may be tried too: never where a fault would have it write to the host's root.
    bool tryAt = true;
  };
  const Case cases[] = {
      {"new folder", host / "new/deeper", std::nullopt},
      {"empty folder", host / "empty", std::nullopt},
      {"a root laid out before", host / "earlier", std::nullopt},
      {"non-empty foreign folder", host / "foreign", foreign},
      {"symbolic link to a foreign folder", host / "link-to-foreign", foreign},
      {"the host's root", "/", hostRoot, false},
      {"the host's root spelt otherwise", "/tmp/../", hostRoot, false},
      {"symbolic link to the host's root", host / "link-to-host-root", hostRoot, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(DiskRoot::refusal(c.folder), c.refusal);
    if (!c.tryAt) continue;
    if (c.refusal) {
      // refusal and at must agree: what the first gives a reason for, the second throws on.
      EXPECT_THROW(DiskRoot::at(c.folder), DiskRoot::Refused);
    } else {
      EXPECT_TRUE(
          std::filesystem::is_regular_file(DiskRoot::at(c.folder).hostRoot() / DiskRoot::kMarkerName));
    }
  }
  // A refused folder is left as it was.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(host / "foreign"), {}), 1);
}

}  // namespace
}  // namespace velmora::sim
