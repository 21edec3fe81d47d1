#pragma once

// A simulated Mac for tests of any folder: a fresh temporary disk root (removed with the object) and
// a virtual clock that the test drives.
//
//   velmora::sim::testing::SimTestMac sim;                        // the embedded default scene
//   velmora::sim::testing::SimTestMac sim(sceneFromJson(R"({"osVersion": 14})"));
//   Component component(sim.services());
//   sim.dispatch.advance(1.5);
//   sim.mac.preferenceStore().failNextSynchronizes("com.apple.dock");

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "sim/Scene.h"
#include "sim/SimulatedMac.h"
#include "sim/VirtualDispatch.h"

namespace velmora::sim::testing {

// A scene from JSON over the embedded default scene; throws std::runtime_error with the scene's error
// when it does not load. Relative preference files are looked up from `baseDirectory`.
inline Scene sceneFromJson(std::string_view json, const std::filesystem::path& baseDirectory = ".") {
  SceneResult result = loadScene(json, "test scene", baseDirectory);
  if (auto* error = std::get_if<Error>(&result)) throw std::runtime_error(error->description);
  return std::get<Scene>(std::move(result));
}

struct SimTestMac {
  explicit SimTestMac(Scene scene = defaultScene())
      : mac(std::move(scene), DiskRoot::temporary(), dispatch) {}

  platform::Services& services() { return mac.services(); }
  const DiskRoot& root() const { return mac.diskRoot(); }

  VirtualDispatch dispatch;  // before `mac`, which keeps a reference to it
  SimulatedMac mac;
};

}  // namespace velmora::sim::testing
