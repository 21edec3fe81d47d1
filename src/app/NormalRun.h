#pragma once

// The normal run: the menu-bar application with its delegate, until it terminates.

#include <functional>
#include <iosfwd>

#include "app/EntryPoint.h"
#include "platform/Services.h"

namespace velmora {

// Whoever pictures the screen during a run; each member may be empty. `contentsChanged` runs on the
// main thread when something one of the windows shows changed and waits to be drawn. `drawing` is
// given what hands every waiting drawing to the window server, while the windows exist, and an empty
// function once they are gone.
struct ScreenWatch {
  std::function<void()> contentsChanged;
  std::function<void(std::function<void()>)> drawing;
};

// Makes the toolkit's application object and the delegate, sets the delegate as the application's
// delegate and runs the application until it terminates. The run's problems go to `errors`, one line
// each. Returns the delegate's exit status.
int runVelmora(platform::Services& services, const Arguments& arguments, const ScreenWatch& watch,
               std::ostream& errors);

}  // namespace velmora
