#include "base/Url.h"

namespace velmora {

Url::Url(std::string text) : text_(std::move(text)) { locateParts(); }

Url Url::fileURL(std::string_view, bool) { return {}; }
std::optional<Url> Url::parse(std::string_view) { return std::nullopt; }
std::string Url::expandingTilde(std::string_view path, std::string_view) { return std::string(path); }
std::string Url::scheme() const { return {}; }
std::optional<std::string> Url::host() const { return std::nullopt; }
std::string Url::path() const { return {}; }
bool Url::isFileURL() const { return false; }
bool Url::hasDirectoryPath() const { return false; }
std::string Url::lastPathComponent() const { return {}; }
std::string Url::pathExtension() const { return {}; }
Url Url::deletingLastPathComponent() const { return *this; }
Url Url::deletingPathExtension() const { return *this; }
Url Url::appendingPathComponent(std::string_view, bool) const { return *this; }
Url Url::standardized() const { return *this; }
void Url::locateParts() {}
std::string_view Url::rawPath() const { return {}; }
Url Url::withRawPath(std::string_view) const { return *this; }

}  // namespace velmora
