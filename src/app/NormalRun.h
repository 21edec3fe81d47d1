#pragma once

// The normal run: the menu-bar application with its delegate, until it terminates.

#include <functional>
#include <iosfwd>

#include "app/EntryPoint.h"
#include "platform/Services.h"

namespace velmora {

// Makes the toolkit's application object and the delegate, sets the delegate as the application's
// delegate and runs the application until it terminates. `surfacesRebuilt` (may be empty) runs after
// every rebuild of the bars, once the new bars are on screen. The run's problems go to `errors`, one
// line each. Returns the delegate's exit status.
int runVelmora(platform::Services& services, const Arguments& arguments,
               std::function<void()> surfacesRebuilt, std::ostream& errors);

}  // namespace velmora
