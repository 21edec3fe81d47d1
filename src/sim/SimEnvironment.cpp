/*
 * Builds the simulated Mac from two environment variables and reports the failures it catches as
 * "Velmora.Scene" errors: code 2 when the disk root cannot be made, code 3 when the SimulatedMac
 * constructor throws. simulatedMacFromEnvironment chains the other two functions and hands on the
 * first error it meets.
 */
#include "sim/SimEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace velmora::sim {

namespace {
const char* environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}
}  // namespace

SceneResult sceneFromEnvironment() {
  if (const char* file = environmentValue("VELMORA_SCENE")) return loadSceneFile(file);
  return defaultScene();
}

std::variant<DiskRoot, Error> diskRootFromEnvironment() {
  const char* folder = environmentValue("VELMORA_SIM_ROOT");
  try {
    return folder ? DiskRoot::at(folder) : DiskRoot::temporary();
  } catch (const DiskRoot::Refused& refused) {
    return Error{"Velmora.Scene", 2,
                 "cannot use \"" + wholeHostPath(folder) + "\" as the disk root: " + refused.what()};
  } catch (const std::filesystem::filesystem_error& error) {
    const std::string reason = error.code().message();
    // Names the folder the user chose, even when the path that failed is a different one above or
    // inside it.
    if (folder)
      return Error{"Velmora.Scene", 2,
                   "cannot make the disk root \"" + wholeHostPath(folder) + "\": " + reason};
    // No temporary folder to make it in at all, or the one it tried.
    if (error.path1().empty()) {
      const char* temporary = environmentValue("TMPDIR");
      return Error{"Velmora.Scene", 2,
                   "cannot make a temporary disk root in \"" + std::string(temporary ? temporary : "/tmp") +
                       "\": " + reason};
    }
    return Error{"Velmora.Scene", 2,
                 "cannot make the disk root \"" + error.path1().string() + "\": " + reason};
  }
}

std::variant<std::unique_ptr<SimulatedMac>, Error> simulatedMacFromEnvironment(platform::Dispatch& dispatch) {
  SceneResult scene = sceneFromEnvironment();
  if (auto* error = std::get_if<Error>(&scene)) return *error;
  auto root = diskRootFromEnvironment();
  if (auto* error = std::get_if<Error>(&root)) return *error;
  try {
    return std::make_unique<SimulatedMac>(std::get<Scene>(std::move(scene)),
                                          std::get<DiskRoot>(std::move(root)), dispatch);
  } catch (const std::runtime_error& error) {
    // std::filesystem::filesystem_error derives from std::runtime_error, so a disk failure inside
    // the constructor also ends here, with code 3 rather than 2. The scene and the root have been
    // moved from by then.
    return Error{"Velmora.Scene", 3, error.what()};
  }
}

}  // namespace velmora::sim
