#include "sim/SimEnvironment.h"

#include <cstdlib>
#include <filesystem>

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
  } catch (const std::filesystem::filesystem_error& error) {
    std::string name = folder ? folder : "(temporary)";
    return Error{"Velmora.Scene", 2, "disk root \"" + name + "\": " + error.code().message()};
  }
}

}  // namespace velmora::sim
