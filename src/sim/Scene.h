#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/Error.h"
#include "base/Geometry.h"
#include "base/PlistValue.h"
#include "platform/Process.h"
#include "sim/OwnBundleResources.h"

namespace velmora::sim {

// One CFBundleDocumentTypes entry of an app.
struct SceneDocumentType {
  std::vector<std::string> extensions;
  std::vector<std::string> contentTypes;
};

// A window of a running app, in top-left-origin global points (the origin at the top-left corner of
// the first display, y growing down).
struct SceneWindow {
  std::string title;
  Rect frame;
  bool minimized = false;
  bool fullScreen = false;  // the window says it is full screen; its frame should then be a display's
};

struct SceneApp {
  std::string bundleIdentifier;
  std::string name;
  std::string path;  // the bundle's macOS path; "/Applications/<name>.app" unless the scene says
  std::vector<SceneDocumentType> documentTypes;
  bool running = false;
  bool hidden = false;
  std::optional<std::string> badge;  // what the Dock shows on the app's tiles; absent: no badge
  std::vector<SceneWindow> windows;  // opened when the app starts running with the scene
};

// A display in NSScreen coordinates (points, origin at the lower left of the first display).
struct SceneDisplay {
  std::string name;
  Rect frame;
  Rect visibleFrame;
  std::optional<std::string> uuid;  // nullopt: the display has no UUID
  double scale = 1;
};

// This program's own bundle, laid out on the disk root with its Info.plist.
struct SceneOwnBundle {
  std::string path = "/Applications/Velmora.app";
  std::optional<std::string> bundleIdentifier = "local.tovan.Velmora";  // null in the scene: none
  // Info.plist keys besides CFBundleIdentifier; a scene's "info" replaces them all.
  PlistValue::Dictionary info = shippedInfo();
  // The files of Contents/Resources, as the repository ships them.
  std::vector<BundleFile> resources = shippedResources();
};

// What the simulated Mac is made of. Every key of a scene file is optional; a scene file that leaves
// keys out takes them from the embedded default scene.
struct Scene {
  std::string name;  // where it came from, for messages: the file path, or "embedded default scene"
  platform::OperatingSystemVersion osVersion{15, 0, 0};
  bool accessibilityTrusted = true;
  // Screen Recording granted to this program.
  bool screenRecordingAllowed = true;
  // Whether the user grants Screen Recording when the program asks for it.
  bool screenRecordingGrantedOnRequest = false;
  std::string userName;
  // The user's preferred language, one of kSceneLanguages: the Dock's menus and the bundles'
  // localized strings follow it.
  std::string language = "en";
  // The Dock's preference file exactly as given: the bytes of `dockPreferencesFile`, read when the
  // scene loads. Otherwise `dockPreferences`, stored as a binary property list, as macOS writes it.
  // Neither: the user has no Dock preference file at all.
  std::optional<std::vector<uint8_t>> dockPreferencesFileBytes;
  std::optional<std::string> dockPreferencesFilePath;  // where those bytes were read, absolute
  std::optional<PlistValue::Dictionary> dockPreferences;
  std::vector<SceneApp> apps;
  std::vector<SceneDisplay> displays;
  std::vector<std::string> files;  // macOS paths to create; a trailing "/" makes a folder
  SceneOwnBundle ownBundle;

  std::string homeFolder() const { return "/Users/" + userName; }
  // The domain of Velmora's own settings: a process without a bundle identifier keeps its defaults
  // under its name.
  std::string ownPreferencesDomain() const { return ownBundle.bundleIdentifier.value_or("velmora"); }
};

// The languages the simulated Dock has menu titles in.
inline constexpr std::array<std::string_view, 3> kSceneLanguages{"en", "de", "fr"};

using SceneResult = std::variant<Scene, Error>;

// Reads a scene from JSON text over the embedded default scene. `sceneName` names it in messages;
// a relative `dockPreferencesFile` is taken from `baseDirectory`. A failure is an Error of domain
// "Velmora.Scene" whose description is one line naming the scene and the problem. Touches nothing
// but the preference file it reads.
SceneResult loadScene(std::string_view jsonText, std::string_view sceneName,
                      const std::filesystem::path& baseDirectory);
// The same for a scene file; relative preference files are found next to it.
SceneResult loadSceneFile(const std::filesystem::path& file);

// A path of this machine as messages show it: whole, whatever the working folder was.
std::string wholeHostPath(const std::filesystem::path& path);

// The embedded default scene, as JSON text and loaded.
std::string_view defaultSceneJson();
Scene defaultScene();

}  // namespace velmora::sim
