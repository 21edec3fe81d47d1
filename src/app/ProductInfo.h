#pragma once

// What the application tells about itself: the support address and mail from its own bundle, the
// user guide and privacy texts among its resources ("Customer"), and the About box. Failures reach
// the user through showMessage. Main thread only.

#include <optional>
#include <string>

#include "base/Url.h"
#include "platform/Services.h"

namespace velmora::ProductInfo {

// The maker's support address: the fallback of VLSupportEmail, and the one the About box names.
inline constexpr const char* kMakerSupportEmail = "support@tovan.example";
// The version the About box names when the bundle has none.
inline constexpr const char* kFallbackVersion = "1.3.1";

inline constexpr const char* kUserGuideMissing =
    "The user guide is missing from this copy. Download the complete package from the seller's official "
    "download page.";
inline constexpr const char* kPrivacyInformationMissing =
    "The included privacy information is missing from this copy.";

// The bundle's VLSupportEmail when it is a string, else the maker's address.
std::string supportEmailAddress(platform::MainBundle& bundle);
// CFBundleShortVersionString when it is a string.
std::optional<std::string> version(platform::MainBundle& bundle);
// mailto:<address>?subject=Velmora <version> support, escaped so that the address cannot add parts of
// its own; nullopt when the parts do not form a URL.
std::optional<Url> supportMailURL(const std::string& address, const std::optional<std::string>& version);
std::optional<Url> supportMailURL(platform::MainBundle& bundle);

// The About box's message and its informative text.
std::string aboutMessage(const std::optional<std::string>& version);
std::string aboutInformativeText();

// "Installation and User Guide…": shows the Customer folder in Finder when the guide is in it,
// otherwise says that it is missing.
void openUserGuide(platform::Services& services);
// "Privacy Information…": opens the privacy text; when it is missing, says so only while
// `delegateExists`.
void openPrivacyInformation(platform::Services& services, bool delegateExists);
// "Contact Support…": a new message to the support address, when the mail URL forms.
void contactSupport(platform::Services& services);
// "About Velmora": the app comes forward and the About box runs.
void showAbout(platform::Services& services);

}  // namespace velmora::ProductInfo
