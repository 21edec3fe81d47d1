#include <gtest/gtest.h>

#include <unordered_set>

#include "base/Url.h"

namespace velmora {
namespace {

Url parsed(std::string_view text) {
  auto url = Url::parse(text);
  EXPECT_TRUE(url.has_value()) << text;
  return url.value_or(Url());
}

TEST(Url, FileURLOfAnAppBundleBehavesLikeFoundation) {
  Url app = Url::fileURL("/Applications/Alpha App.app", true);
  EXPECT_EQ(app.absoluteString(), "file:///Applications/Alpha%20App.app/");
  EXPECT_EQ(app.scheme(), "file");
  EXPECT_TRUE(app.isFileURL());
  EXPECT_TRUE(app.hasDirectoryPath());
  EXPECT_EQ(app.host(), std::nullopt);
  EXPECT_EQ(app.path(), "/Applications/Alpha App.app");
  EXPECT_EQ(app.lastPathComponent(), "Alpha App.app");
  EXPECT_EQ(app.pathExtension(), "app");
  EXPECT_EQ(app.deletingPathExtension().absoluteString(), "file:///Applications/Alpha%20App/");
  EXPECT_EQ(app.deletingPathExtension().lastPathComponent(), "Alpha App");
  EXPECT_EQ(app.deletingLastPathComponent().absoluteString(), "file:///Applications/");

  Url plain = Url::fileURL("/Users/me/Documents/Report.final.pdf");
  EXPECT_EQ(plain.absoluteString(), "file:///Users/me/Documents/Report.final.pdf");
  EXPECT_FALSE(plain.hasDirectoryPath());
  EXPECT_EQ(plain.pathExtension(), "pdf");
  EXPECT_EQ(plain.deletingPathExtension().lastPathComponent(), "Report.final");
}

TEST(Url, FileURLEscapesWhatFoundationEscapes) {
  struct Case {
    std::string_view path;
    std::string_view expected;
  } cases[] = {
      {"/a b", "file:///a%20b"},
      {"/100%", "file:///100%25"},
      {"/what?#;", "file:///what%3F%23%3B"},
      {"/Grüße/日本", "file:///Gr%C3%BC%C3%9Fe/%E6%97%A5%E6%9C%AC"},
      {"/keep-._~!$&'()*+,=:@", "file:///keep-._~!$&'()*+,=:@"},
      {"/quote\"<>\\^`{|}", "file:///quote%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"/", "file:///"},
  };
  for (const auto& c : cases) {
    Url url = Url::fileURL(c.path);
    EXPECT_EQ(url.absoluteString(), c.expected) << c.path;
    EXPECT_EQ(url.path(), c.path) << "the path decodes back";
  }
}

TEST(Url, TrashFolderHasNoExtensionAndADirectoryForm) {
  Url trash = Url::fileURL("/Users/me/.Trash", true);
  EXPECT_EQ(trash.absoluteString(), "file:///Users/me/.Trash/");
  EXPECT_EQ(trash.lastPathComponent(), ".Trash");
  EXPECT_EQ(trash.pathExtension(), "");
  EXPECT_EQ(trash.deletingPathExtension(), trash);
  EXPECT_EQ(Url::fileURL("/Users/me/", false).absoluteString(), "file:///Users/me/")
      << "a trailing slash stays";
}

TEST(Url, ParseRefusesWhatURLStringRefuses) {
  for (std::string_view text :
       {"", "no scheme here", "/Applications/Safari.app", "~/Documents", "https://example.com/a b",
        "https://example.com/%zz", "https://example.com/%4", "1http://example.com", ":nothing",
        "http://example.com/{x}", "http://exa\"mple", "file:///caf\xC3\xA9"}) {
    EXPECT_EQ(Url::parse(text), std::nullopt) << text;
  }
}

TEST(Url, ParseKeepsEscapesAndSplitsParts) {
  Url app = parsed("file:///Applications/Alpha%20App.app/");
  EXPECT_EQ(app.absoluteString(), "file:///Applications/Alpha%20App.app/");
  EXPECT_EQ(app.path(), "/Applications/Alpha App.app");
  EXPECT_EQ(app.deletingPathExtension().lastPathComponent(), "Alpha App");
  EXPECT_EQ(app, Url::fileURL("/Applications/Alpha App.app", true));

  Url web = parsed("https://user:secret@Example.com:8443/docs/index.html?q=1#top");
  EXPECT_EQ(web.scheme(), "https");
  EXPECT_FALSE(web.isFileURL());
  EXPECT_EQ(web.host(), "Example.com");
  EXPECT_EQ(web.path(), "/docs/index.html");
  EXPECT_EQ(web.lastPathComponent(), "index.html");
  EXPECT_EQ(web.pathExtension(), "html");

  EXPECT_EQ(parsed("https://example.com").host(), "example.com");
  EXPECT_EQ(parsed("https://example.com").path(), "");
  EXPECT_EQ(parsed("https://example.com").lastPathComponent(), "");
  EXPECT_EQ(parsed("http://[::1]:8080/x").host(), "::1");
  EXPECT_EQ(parsed("mailto:someone@example.com").host(), std::nullopt);
  EXPECT_EQ(parsed("mailto:someone@example.com").scheme(), "mailto");
  EXPECT_TRUE(parsed("FILE:///tmp").isFileURL());
  EXPECT_EQ(parsed("file:///").lastPathComponent(), "/");
  EXPECT_EQ(parsed("file:///").path(), "/");
}

TEST(Url, EqualityIsExactAndStandardizingIsLexical) {
  Url detour = Url::fileURL("/Applications/../Applications/./Alpha.app", true);
  Url direct = Url::fileURL("/Applications/Alpha.app", true);
  EXPECT_NE(detour, direct);
  EXPECT_EQ(detour.standardized(), direct);
  EXPECT_NE(Url::fileURL("/a", true), Url::fileURL("/a", false));

  struct Case {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"file:///a/b/../c", "file:///a/c"},
      {"file:///a/b/..", "file:///a/"},
      {"file:///a/./b/.", "file:///a/b/"},
      {"file:///../x", "file:///x"},
      {"file:///a//b", "file:///a//b"},
      {"file:///a/...b/.c/b./", "file:///a/...b/.c/b./"},
      {"file:///", "file:///"},
      {"file:///a/b/c/.", "file:///a/b/c/"},
      {"https://example.com/a/../b?x=../y#f", "https://example.com/b?x=../y#f"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.in).standardized().absoluteString(), c.out) << c.in;
}

TEST(Url, AppendingAndDeletingComponents) {
  Url applications = Url::fileURL("/Applications", true);
  EXPECT_EQ(applications.appendingPathComponent("Beta App.app", true).absoluteString(),
            "file:///Applications/Beta%20App.app/");
  EXPECT_EQ(Url::fileURL("/Applications").appendingPathComponent("x").absoluteString(),
            "file:///Applications/x");
  EXPECT_EQ(applications.appendingPathComponent("100%").path(), "/Applications/100%");
  EXPECT_EQ(parsed("https://example.com").appendingPathComponent("a").absoluteString(),
            "https://example.com/a");
  EXPECT_EQ(parsed("https://example.com/a?q=1").appendingPathComponent("b").absoluteString(),
            "https://example.com/a/b?q=1");

  EXPECT_EQ(parsed("https://example.com/a/b").deletingLastPathComponent().absoluteString(),
            "https://example.com/a/");
  EXPECT_EQ(Url::fileURL("/Users").deletingLastPathComponent().absoluteString(), "file:///");
  EXPECT_EQ(Url::fileURL("/").deletingLastPathComponent().absoluteString(), "file:///");
}

TEST(Url, ExpandingTilde) {
  struct Case {
    std::string_view path;
    std::string_view home;
    std::string_view expected;
  } cases[] = {
      {"~", "/Users/me", "/Users/me"},
      {"~/Documents", "/Users/me", "/Users/me/Documents"},
      {"~/Documents", "/Users/me/", "/Users/me/Documents"},
      {"~/x", "/", "/x"},
      {"~other/Documents", "/Users/me", "~other/Documents"},
      {"/Applications/~x", "/Users/me", "/Applications/~x"},
      {"", "/Users/me", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Url::expandingTilde(c.path, c.home), c.expected) << c.path;
}

TEST(Url, HashesByAbsoluteString) {
  std::unordered_set<Url, UrlHash> seen;
  seen.insert(Url::fileURL("/Applications/Alpha App.app", true));
  seen.insert(parsed("file:///Applications/Alpha%20App.app/"));
  seen.insert(Url::fileURL("/Applications/Alpha App.app"));
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace velmora
