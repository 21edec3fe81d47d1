/*
 * Builds, checks and edits URLs held as one string, with three offsets marking the end of the
 * scheme and the bounds of the raw path. Text comes in escaped by the file URL builder or checked
 * by the parser, and the constructor then locates the parts. Segments are cut at raw slashes first
 * and percent-decoded afterwards, so an escaped slash does not split one. The editing methods
 * leave their object alone: they work out a new raw path and construct another URL around it,
 * which finds the offsets afresh.
 */
#include "base/Url.h"

#include <vector>

namespace velmora {
namespace {

// Compares ASCII ranges directly, so the locale has no say and bytes from 0x80 up do not count as
// letters.
bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The characters Foundation leaves unescaped in a URL path: unreserved, the sub-delimiters except
// ';', and ':' '@' '/'.
constexpr std::string_view kPathPunctuation = "-._~!$&'()*+,=:@/";
// Characters URL(string:) accepts unescaped anywhere in the text.
constexpr std::string_view kUrlPunctuation = "-._~!$&'()*+,;=:/?#[]@%";

bool isIn(char c, std::string_view punctuation) {
  return isAlpha(c) || isDigit(c) || (c != '\0' && punctuation.find(c) != std::string_view::npos);
}

bool isPathAllowed(char c) {
  return isIn(c, kPathPunctuation);
}
bool isUrlLegal(char c) {
  return isIn(c, kUrlPunctuation);
}

// Works byte by byte: the UTF-8 pair C3 A9 becomes "%C3%A9". The percent sign is not in the
// allowed set, so a literal one becomes "%25" and decoding restores the input. '?' and '#' are
// escaped too, which keeps them from ending the path in locateParts.
std::string escapePath(std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (isPathAllowed(c)) {
      out += c;
    } else {
      // Unsigned, because a negative char would shift to a negative index into digits.
      auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += digits[byte >> 4];
      out += digits[byte & 0xF];
    }
  }
  return out;
}

std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // An incomplete or non-hex escape is copied through as it stands, so "50%" stays "50%".
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Index of the ':' ending a valid scheme, or 0 when the text has none.
size_t schemeLength(std::string_view text) {
  if (text.empty() || !isAlpha(text[0])) return 0;
  for (size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == ':') return i;
    if (!(isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.')) return 0;
  }
  return 0;
}

// The last path segment of a raw path, ignoring one trailing slash.
std::string_view lastRawSegment(std::string_view rawPath) {
  if (rawPath.size() > 1 && rawPath.back() == '/') rawPath.remove_suffix(1);
  size_t slash = rawPath.rfind('/');
  return slash == std::string_view::npos ? rawPath : rawPath.substr(slash + 1);
}

// Where the extension's dot sits in a path segment, or npos. A leading dot (".profile") and a
// trailing one ("name.") do not start an extension.
size_t extensionDot(std::string_view segment) {
  // The last dot counts: "a.tar.gz" has the extension "gz".
  size_t dot = segment.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == segment.size()) return std::string_view::npos;
  return dot;
}

// RFC 3986 dot-segment removal for an absolute path.
// Whether a segment of the path is "." or ".."; without one, removing them changes nothing.
bool hasDotSegment(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    const std::string_view segment = path.substr(start, end - start);
    if (segment == "." || segment == "..") return true;
    if (slash == std::string_view::npos) break;
    start = end + 1;
  }
  return false;
}

// Treats the path as a stack of segments, starting at 1 to skip the root slash: "/a/b/../c" pushes
// a and b, pops b, pushes c and gives "/a/c". Empty segments are pushed as well, so a trailing
// slash survives.
std::string removeDotSegments(std::string_view path) {
  std::vector<std::string_view> kept;
  bool endsAsDirectory = false;
  size_t start = 1;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    size_t end = slash == std::string_view::npos ? path.size() : slash;
    std::string_view segment = path.substr(start, end - start);
    bool last = slash == std::string_view::npos;
    if (segment == ".") {
      endsAsDirectory = last;
    } else if (segment == "..") {
      // At the root there is nothing to pop and the segment is dropped: "/../a" gives "/a".
      if (!kept.empty()) kept.pop_back();
      endsAsDirectory = last;
    } else {
      kept.push_back(segment);
      endsAsDirectory = false;
    }
    if (last) break;
    start = end + 1;
  }
  std::string out;
  for (std::string_view segment : kept) {
    out += '/';
    out += segment;
  }
  // A final "." or ".." names a directory, so "/a/b/.." becomes "/a/".
  if (endsAsDirectory || out.empty()) out += '/';
  return out;
}

}  // namespace

Url::Url(std::string text) : text_(std::move(text)) {
  locateParts();
}

void Url::locateParts() {
  std::string_view text = text_;
  schemeEnd_ = schemeLength(text);
  size_t pos = schemeEnd_ == 0 ? 0 : schemeEnd_ + 1;
  if (text.substr(pos, 2) == "//") {
    size_t authorityEnd = text.find_first_of("/?#", pos + 2);
    pos = authorityEnd == std::string_view::npos ? text.size() : authorityEnd;
  }
  pathBegin_ = pos;
  size_t end = text.find_first_of("?#", pos);
  pathEnd_ = end == std::string_view::npos ? text.size() : end;
}

std::string_view Url::rawPath() const {
  return std::string_view(text_).substr(pathBegin_, pathEnd_ - pathBegin_);
}

// Keeps everything before and after the path, query and fragment included. The new path must
// already be escaped, since a raw '?' in it would be taken for the start of a query.
Url Url::withRawPath(std::string_view newRawPath) const {
  std::string text = text_.substr(0, pathBegin_);
  text += newRawPath;
  text += std::string_view(text_).substr(pathEnd_);
  return Url(std::move(text));
}

Url Url::fileURL(std::string_view absolutePath, bool isDirectory) {
  // A relative path has no directory to resolve against here; it is taken from the root.
  std::string text = "file://";
  if (absolutePath.empty() || absolutePath.front() != '/') text += '/';
  text += escapePath(absolutePath);
  if (isDirectory && text.back() != '/') text += '/';
  return Url(std::move(text));
}

std::optional<Url> Url::parse(std::string_view text) {
  if (text.empty() || schemeLength(text) == 0) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!isUrlLegal(text[i])) return std::nullopt;
    // '%' is in the legal set, so the test above lets it through; here it must also be followed by
    // two hex digits.
    if (text[i] == '%' && (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0)) {
      return std::nullopt;
    }
  }
  return Url(std::string(text));
}

std::string Url::expandingTilde(std::string_view path, std::string_view home) {
  // Only the caller's own tilde is expanded: "~other" stays as it is, as does any path when home
  // is empty.
  if (home.empty() || path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) {
    return std::string(path);
  }
  while (home.size() > 1 && home.back() == '/') home.remove_suffix(1);
  // A root home is dropped when more path follows, so "~/x" gives "/x" and not "//x"; a bare "~"
  // still gives "/".
  std::string out(home == "/" && path.size() > 1 ? std::string_view() : home);
  out += path.substr(1);
  return out;
}

std::string Url::scheme() const {
  return schemeEnd_ == 0 ? std::string() : text_.substr(0, schemeEnd_);
}

std::optional<std::string> Url::host() const {
  size_t start = schemeEnd_ == 0 ? 0 : schemeEnd_ + 1;
  if (std::string_view(text_).substr(start, 2) != "//") return std::nullopt;
  std::string_view authority = std::string_view(text_).substr(start + 2, pathBegin_ - start - 2);
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    authority = close == std::string_view::npos ? authority.substr(1) : authority.substr(1, close - 1);
  } else if (size_t colon = authority.find(':'); colon != std::string_view::npos) {
    authority = authority.substr(0, colon);
  }
  if (authority.empty()) return std::nullopt;
  return percentDecode(authority);
}

std::string Url::path() const {
  std::string decoded = percentDecode(rawPath());
  if (decoded.size() > 1 && decoded.back() == '/') decoded.pop_back();
  return decoded;
}

bool Url::isFileURL() const {
  if (schemeEnd_ != 4) return false;
  std::string_view s = std::string_view(text_).substr(0, 4);
  // Setting bit 0x20 folds ASCII capitals, so "FILE" matches as well.
  return (s[0] | 0x20) == 'f' && (s[1] | 0x20) == 'i' && (s[2] | 0x20) == 'l' && (s[3] | 0x20) == 'e';
}

bool Url::hasDirectoryPath() const {
  std::string_view raw = rawPath();
  return !raw.empty() && raw.back() == '/';
}

std::string Url::lastPathComponent() const {
  std::string_view raw = rawPath();
  // Without this case the root would give an empty name.
  if (raw == "/") return "/";
  return percentDecode(lastRawSegment(raw));
}

std::string Url::pathExtension() const {
  std::string last = lastPathComponent();
  size_t dot = extensionDot(last);
  return dot == std::string::npos ? std::string() : last.substr(dot + 1);
}

Url Url::deletingLastPathComponent() const {
  std::string_view raw = rawPath();
  if (raw.empty() || raw == "/") return *this;
  // Dropping the trailing slash first makes "/a/b/" lose b rather than an empty segment. The
  // result keeps its own slash, "/a/", and so still reads as a directory.
  std::string_view trimmed = raw.back() == '/' ? raw.substr(0, raw.size() - 1) : raw;
  size_t slash = trimmed.rfind('/');
  if (slash == std::string_view::npos) return *this;
  return withRawPath(trimmed.substr(0, slash + 1));
}

Url Url::deletingPathExtension() const {
  std::string_view raw = rawPath();
  std::string_view segment = lastRawSegment(raw);
  size_t dot = extensionDot(segment);
  if (dot == std::string_view::npos) return *this;
  // segment is a view into raw, so the pointer difference is its offset: in "/a/b.txt/" it is 3,
  // the dot is at 1, and the first 4 characters are kept.
  size_t segmentStart = static_cast<size_t>(segment.data() - raw.data());
  std::string newPath(raw.substr(0, segmentStart + dot));
  if (raw.back() == '/') newPath += '/';
  return withRawPath(newPath);
}

Url Url::appendingPathComponent(std::string_view component, bool isDirectory) const {
  while (!component.empty() && component.front() == '/') component.remove_prefix(1);
  if (component.empty()) return *this;
  std::string newPath(rawPath());
  if (newPath.empty() || newPath.back() != '/') newPath += '/';
  // Slashes inside the component stay separators, because escapePath leaves them alone.
  newPath += escapePath(component);
  if (isDirectory && newPath.back() != '/') newPath += '/';
  return withRawPath(newPath);
}

Url Url::standardized() const {
  std::string_view raw = rawPath();
  // removeDotSegments skips the first character unseen, so it may only be given a path that starts
  // with a slash.
  if (raw.empty() || raw.front() != '/' || !hasDotSegment(raw)) return *this;
  return withRawPath(removeDotSegments(raw));
}

}  // namespace velmora
