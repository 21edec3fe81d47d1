#pragma once

#include <variant>

#include "base/Error.h"
#include "sim/DiskRoot.h"
#include "sim/Scene.h"

namespace velmora::sim {

// The simulated Mac is configured from the environment only, never from the program's arguments.

// VELMORA_SCENE: a scene file; absent or empty: the embedded default scene.
SceneResult sceneFromEnvironment();

// VELMORA_SIM_ROOT: the folder that stands for "/"; absent or empty: a fresh temporary folder,
// removed at exit. Call it only after the scene loaded, so that a bad scene touches nothing.
std::variant<DiskRoot, Error> diskRootFromEnvironment();

}  // namespace velmora::sim
