#pragma once

// `--verify-native-activation`: presses the tile of the fixture app "local.qa.DockActivationSource"
// in the running Dock once and writes how that went, for a harness that checks activation through the
// Dock without the menu-bar application.

#include <iosfwd>
#include <optional>
#include <string>

#include "base/Json.h"
#include "live/DockBadgeReader.h"
#include "model/DockEntry.h"
#include "platform/Services.h"

namespace velmora {

inline constexpr const char* kActivationFixtureIdentifier = "local.qa.DockActivationSource";
inline constexpr double kActivationCheckDelay = 0.2;   // from the start of the run loop to the press
inline constexpr double kActivationCheckLinger = 0.8;  // from the written result to the termination

// The entry pressed: "activation-fixture", "Dock Activation Source", the bundle, its identifier, app.
DockEntry activationFixtureEntry(const Url& bundleURL);

// "route" ("native-dock", "unavailable" or "unconfirmed"), "time" (seconds since 1970) and "trusted".
Json activationResultJson(NativeDockActivationResult result, double time, bool trusted);

// Presses the fixture's tile through `reader`; the result is written to `outputFile` on the main
// thread, and `writeFailure` then says why it could not be.
void verifyNativeActivation(platform::Services& services, DockBadgeReader& reader, const DockEntry& fixture,
                            const std::string& outputFile, std::optional<std::string>& writeFailure);

// Writes the result, taking the time and the trust of this moment, and terminates the application
// kActivationCheckLinger later. Nullopt when written, otherwise the message that says why not.
std::optional<std::string> writeActivationResult(platform::Services& services,
                                                 NativeDockActivationResult result,
                                                 const std::string& outputFile);

// Why the bundle at `bundleURL` is not the fixture (missing, no bundle identifier, another one, which
// is compared exactly), as a message naming it; nullopt for the fixture.
std::optional<std::string> unusableFixture(platform::Services& services, const Url& bundleURL);

// The whole mode. `fixtureBundlePath` is a path on the Mac (a relative one is taken from "/", where an
// app is started); `outputPath` one on this machine. Status 2 at once, with nothing written and the
// reason on `errors`, when the fixture is no bundle or its identifier is not the fixture's; otherwise,
// once the application ended, 0, or 1 with the reason on `errors` when the result could not be written.
int runNativeActivationCheck(platform::Services& services, const std::string& fixtureBundlePath,
                             const std::string& outputPath, std::ostream& errors);

}  // namespace velmora
