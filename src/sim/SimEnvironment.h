#pragma once

#include <memory>
#include <variant>

#include "base/Error.h"
#include "sim/DiskRoot.h"
#include "sim/Scene.h"
#include "sim/SimulatedMac.h"

namespace velmora::sim {

// The simulated Mac is configured from the environment only, never from the program's arguments.

// VELMORA_SCENE: a scene file; absent or empty: the embedded default scene.
SceneResult sceneFromEnvironment();

// VELMORA_SIM_ROOT: the folder that stands for "/"; absent or empty: a fresh temporary folder,
// removed at exit. Call it only after the scene loaded, so that a bad scene touches nothing.
std::variant<DiskRoot, Error> diskRootFromEnvironment();

// Both, in that order, and the simulated Mac on them: a scene that does not load stops here, before
// the disk root is made or touched. The error's description is the one line to print.
std::variant<std::unique_ptr<SimulatedMac>, Error> simulatedMacFromEnvironment(platform::Dispatch& dispatch);

}  // namespace velmora::sim
