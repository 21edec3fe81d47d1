// Feeds arbitrary bytes, read as a scene's JSON text, to the scene loader, and stores the Dock
// preferences of a scene that loads as the simulated Mac does (a binary property list), which must read
// back as the same values. Any crash, sanitizer report, escaping exception or a round trip that differs
// is a failure.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "base/PlistValue.h"
#include "sim/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  // A folder that does not exist, so that a relative "dockPreferencesFile" reads nothing.
  velmora::sim::SceneResult result = velmora::sim::loadScene(text, "fuzz", "/nonexistent/velmora-fuzz");
  const auto* scene = std::get_if<velmora::sim::Scene>(&result);
  if (!scene || !scene->dockPreferences) return 0;
  const velmora::PlistValue preferences(*scene->dockPreferences);
  if (velmora::PlistValue::fromBytes(preferences.toBinary()) != preferences) std::abort();
  return 0;
}
