#include "app/NormalRun.h"

#include <ostream>

#include "app/VelmoraDelegate.h"
#include "kit/Application.h"

namespace velmora {

int runVelmora(platform::Services& services, const Arguments& arguments,
               std::function<void()> surfacesRebuilt, std::ostream& errors) {
  // The toolkit's application outlives the delegate and with it every bar window.
  kit::Application application(services);
  // The application object refers to its delegate weakly; this reference keeps it alive.
  // Whoever looks at the screen after a rebuild sees the new bars drawn.
  if (surfacesRebuilt) {
    surfacesRebuilt = [&application, then = std::move(surfacesRebuilt)] {
      application.displayWindowsIfNeeded();
      then();
    };
  }
  auto delegate = VelmoraDelegate::make(application, services, arguments, std::move(surfacesRebuilt));
  delegate->setProblemReporter(
      [&errors](const std::string& line) { errors << "velmora: " << line << std::endl; });
  services.application.setDelegate(delegate);
  services.application.run();
  return delegate->exitStatus();
}

}  // namespace velmora
