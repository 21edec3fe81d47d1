// Builds the simulated Mac from the environment and hands over to the entry point.
#include <iostream>
#include <variant>

#include "app/EntryPoint.h"
#include "app/ToolModes.h"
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
  return velmora::runMain(velmora::Arguments(argv, argv + argc),
                          velmora::modeHandlers(simulated.services(), std::cout), std::cerr);
}
