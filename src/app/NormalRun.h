#pragma once

// The normal run: the menu-bar application with its delegate, until it terminates.

#include <functional>

#include "app/EntryPoint.h"
#include "platform/Services.h"

namespace velmora {

// Makes the toolkit's application object and the delegate, sets the delegate as the application's
// delegate and runs the application until it terminates. `surfacesRebuilt` (may be empty) runs after
// every rebuild of the bars, once the new bars are on screen. Returns the exit status, 0.
int runVelmora(platform::Services& services, const Arguments& arguments,
               std::function<void()> surfacesRebuilt);

}  // namespace velmora
