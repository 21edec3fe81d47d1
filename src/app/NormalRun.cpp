#include "app/NormalRun.h"

#include <ostream>

#include "app/VelmoraDelegate.h"
#include "kit/Application.h"

namespace velmora {

int runVelmora(platform::Services& services, const Arguments& arguments, const ScreenWatch& watch,
               std::ostream& errors) {
  // The toolkit's application outlives the delegate and with it every bar window.
  kit::Application application(services);
  application.setContentChangeHandler(watch.contentsChanged);
  if (watch.drawing) watch.drawing([&application] { application.displayWindowsIfNeeded(); });
  // The application object refers to its delegate weakly; this reference keeps it alive.
  auto delegate = VelmoraDelegate::make(application, services, arguments);
  delegate->setProblemReporter(
      [&errors](const std::string& line) { errors << "velmora: " << line << std::endl; });
  services.application.setDelegate(delegate);
  services.application.run();
  if (watch.drawing) watch.drawing({});
  application.setContentChangeHandler({});
  return delegate->exitStatus();
}

}  // namespace velmora
