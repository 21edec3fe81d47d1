// Builds the simulated Mac from the environment and hands over to the entry point.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <variant>

#include "app/EntryPoint.h"
#include "app/NormalRun.h"
#include "app/ToolModes.h"
#include "sim/Compositor.h"
#include "sim/RealDispatch.h"
#include "sim/SimEnvironment.h"

int main(int argc, char** argv) {
  velmora::sim::RealDispatch dispatch;
  // A scene that cannot be used stops everything here, before the disk root is made or touched.
  auto mac = velmora::sim::simulatedMacFromEnvironment(dispatch);
  if (auto* error = std::get_if<velmora::Error>(&mac)) {
    std::cerr << "velmora: " << error->description << '\n';
    return 2;
  }
  auto& simulated = *std::get<0>(mac);
  const velmora::Arguments arguments(argv, argv + argc);

  // With VELMORA_RENDER_DIR, a picture of every display after each rebuild of the bars, so that a run
  // can be looked at.
  std::function<void()> surfacesRebuilt;
  if (const char* folder = std::getenv("VELMORA_RENDER_DIR"); folder && *folder) {
    surfacesRebuilt = [&simulated, folder = std::filesystem::path(folder)] {
      if (!velmora::sim::renderAllDisplays(simulated, folder))
        std::cerr << "velmora: could not write the pictures of the displays to " << folder.string() << '\n';
    };
  }

  auto modes = velmora::modeHandlers(simulated.services(), std::cout);
  modes.normalRun = [&] { return velmora::runVelmora(simulated.services(), arguments, surfacesRebuilt); };
  const int status = velmora::runMain(arguments, modes, std::cerr);
  // The readers' queues may still be at work on the simulated Mac; they end before it does.
  dispatch.shutDown();
  return status;
}
