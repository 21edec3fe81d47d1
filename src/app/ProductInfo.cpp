/*
 * Turns bundle data and resource files into the texts, mail link and windows behind the product's
 * information commands. The string functions take plain values and return results, while the
 * functions that take Services look things up, call the string functions and then act through the
 * workspace or an alert. Nothing is cached: each command reads the bundle and checks the disk
 * again when it runs. A missing value travels as an empty optional until a caller picks a
 * fallback, shows a message or does nothing.
 */
#include "app/ProductInfo.h"

#include <cstdio>
#include <string_view>

#include "app/EntryActivation.h"

namespace velmora::ProductInfo {

namespace {

constexpr const char* kCustomerFolder = "Customer";
constexpr const char* kUserGuideFile = "Install and use.txt";
constexpr const char* kPrivacyFile = "Privacy information.txt";

// The ranges are written out so that the locale has no say. Bytes from 0x80 up fail every test, so
// UTF-8 text is escaped byte by byte.
bool isUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Percent-escapes every byte outside the unreserved characters and `alsoAllowed`.
std::string escaped(std::string_view text, std::string_view alsoAllowed) {
  std::string result;
  // The unsigned type matters: a negative char would be widened to a negative int, and 0xC3 would
  // print as FFFFFFC3 instead of C3.
  for (unsigned char c : text) {
    if (isUnreserved(c) || alsoAllowed.find(static_cast<char>(c)) != std::string_view::npos) {
      result.push_back(static_cast<char>(c));
    } else {
      // Exactly a percent sign, two hex digits and the terminating null.
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      result += escape;
    }
  }
  return result;
}

// An absent key and a value of another type both become nullopt, so callers need one fallback
// only.
std::optional<std::string> stringValue(const std::optional<PlistValue>& value) {
  if (!value || !value->isString()) return std::nullopt;
  return *value->string();
}

// The Customer folder of the resources, when the bundle has a resources folder.
std::optional<Url> customerFolder(platform::MainBundle& bundle) {
  auto resources = bundle.resourceURL();
  if (!resources) return std::nullopt;
  return resources->appendingPathComponent(kCustomerFolder, true);
}

}  // namespace

std::string supportEmailAddress(platform::MainBundle& bundle) {
  return stringValue(bundle.objectForInfoDictionaryKey("VLSupportEmail")).value_or(kMakerSupportEmail);
}

std::optional<std::string> version(platform::MainBundle& bundle) {
  return stringValue(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"));
}

// Since '?', '&', '=' and '%' are not in the allowed set, the address "a?cc=b" becomes
// "a%3Fcc%3Db" and stays inside the path.
std::optional<Url> supportMailURL(const std::string& address, const std::optional<std::string>& version) {
  // What a path may hold, but '/': with no host, a path that begins "//" forms no URL.
  const std::string path = escaped(address, "!$'()*,;:@");
  if (path.empty()) return std::nullopt;
  // Spaces become %20. '/' and '?' may stay because a query can hold them, but '&' and '#' would
  // end the subject early and are escaped. Without a version two spaces meet, giving
  // "Velmora%20%20support".
  const std::string subject = escaped("Velmora " + version.value_or("") + " support", "!$'()*,;:@/?");
  return Url::parse("mailto:" + path + "?subject=" + subject);
}

std::optional<Url> supportMailURL(platform::MainBundle& bundle) {
  return supportMailURL(supportEmailAddress(bundle), version(bundle));
}

std::string aboutMessage(const std::optional<std::string>& version) {
  return "Velmora " + version.value_or(kFallbackVersion);
}

std::string aboutInformativeText() {
  return std::string("Norrowind\n\n") + "Keep your apps within reach on an additional display.\n\n" +
         "Follow your Apple Dock\u2019s apps, pins and badges. Use the menu-bar controls for display "
         "selection, visibility, permission setup and the included user guide.\n\n" +
         "Window spacing adjusts eligible ordinary windows; it does not reserve native desktop space. "
         "Complete native Dock parity remains unfinished. See the user guide for current capabilities "
         "and limitations.\n\n" +
         "Support: " + kMakerSupportEmail;
}

void openUserGuide(platform::Services& services) {
  // The folder is what opens, so that the user sees the guide beside whatever else came with it.
  if (auto folder = customerFolder(services.mainBundle);
      folder && services.files.fileExists(folder->appendingPathComponent(kUserGuideFile).path()).exists) {
    services.workspace.open(*folder);
    return;
  }
  // Reached both when there is no resources folder and when the guide is not in it.
  showMessage(services, kUserGuideMissing);
}

void openPrivacyInformation(platform::Services& services, bool delegateExists) {
  if (auto folder = customerFolder(services.mainBundle)) {
    const Url file = folder->appendingPathComponent(kPrivacyFile);
    if (services.files.fileExists(file.path()).exists) {
      services.workspace.open(file);
      return;
    }
  }
  // A missing folder and a missing file both end here.
  if (delegateExists) showMessage(services, kPrivacyInformationMissing);
}

void contactSupport(platform::Services& services) {
  if (auto mail = supportMailURL(services.mainBundle)) services.workspace.open(*mail);
}

void showAbout(platform::Services& services) {
  // Activation comes first so that the box does not open behind another app's windows.
  services.application.activate(true);
  services.alerts.runModal({aboutMessage(version(services.mainBundle)), aboutInformativeText(), {}});
}

}  // namespace velmora::ProductInfo
