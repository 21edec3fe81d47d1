#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// A URL with Foundation's semantics for the parts this program relies on: file URLs built from
// paths, parsing that insists on a scheme, percent-decoded paths and lexical path editing.
// The absolute string is kept exactly as built or parsed (escapes included); equality compares it.
class Url {
 public:
  Url() = default;

  // A file URL for an absolute path. Characters Foundation escapes in a path are percent-escaped
  // (space -> %20). A directory URL ends in "/".
  static Url fileURL(std::string_view absolutePath, bool isDirectory = false);

  // Like URL(string:): nullopt for empty text, characters that must be escaped (an unescaped space,
  // for instance), malformed escapes, or text without a scheme.
  static std::optional<Url> parse(std::string_view text);

  // "~" and "~/..." become paths under `home`; other paths come back unchanged.
  static std::string expandingTilde(std::string_view path, std::string_view home);

  const std::string& absoluteString() const { return text_; }
  std::string scheme() const;
  std::optional<std::string> host() const;
  // Percent-decoded path without a trailing slash (except for "/" itself).
  std::string path() const;
  bool isFileURL() const;
  bool hasDirectoryPath() const;
  std::string lastPathComponent() const;
  std::string pathExtension() const;

  Url deletingLastPathComponent() const;
  Url deletingPathExtension() const;
  Url appendingPathComponent(std::string_view component, bool isDirectory = false) const;
  // Removes "." and ".." segments of the path lexically (no file system access).
  Url standardized() const;

  bool isEmpty() const { return text_.empty(); }

  friend bool operator==(const Url& a, const Url& b) { return a.text_ == b.text_; }

 private:
  explicit Url(std::string text);
  // Offsets into text_ of the raw (still escaped) path, and the end of it (before ?query/#fragment).
  void locateParts();
  std::string_view rawPath() const;
  Url withRawPath(std::string_view newRawPath) const;

  std::string text_;
  std::size_t schemeEnd_ = 0;  // index of ':' or 0 when there is no scheme
  std::size_t pathBegin_ = 0;
  std::size_t pathEnd_ = 0;
};

struct UrlHash {
  std::size_t operator()(const Url& url) const noexcept {
    return std::hash<std::string>{}(url.absoluteString());
  }
};

}  // namespace velmora
