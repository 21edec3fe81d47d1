#pragma once

// `--verify-native-activation`: presses the tile of the fixture app "local.qa.DockActivationSource"
// in the running Dock once and writes how that went, for a harness that checks activation through the
// Dock without the menu-bar application.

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
// thread.
void verifyNativeActivation(platform::Services& services, DockBadgeReader& reader, const DockEntry& fixture,
                            const std::string& outputFile);

// Writes the result, taking the time and the trust of this moment (a failed write is not reported),
// and terminates the application kActivationCheckLinger later.
void writeActivationResult(platform::Services& services, NativeDockActivationResult result,
                           const std::string& outputFile);

// The whole mode. `fixtureBundlePath` is a path on the Mac (a relative one is taken from "/", where an
// app is started); `outputPath` one on this machine. Status 2 at once, with nothing written, when the
// fixture is no bundle or its identifier is not the fixture's; otherwise 0 once the application ended.
int runNativeActivationCheck(platform::Services& services, const std::string& fixtureBundlePath,
                             const std::string& outputPath);

}  // namespace velmora
