/*
 * Turns scene JSON into a Scene, or into an Error whose description is one line. The text is
 * parsed under a nesting limit, its top-level keys are laid over the embedded default scene, and
 * the merged object is then converted value by value. Each converter receives a label such as
 * apps[2].windows[0].frame, which its message quotes. A problem travels as a thrown SceneProblem
 * until one of the two load functions catches it. Order matters in the conversion: the preference
 * paths that bundles must not touch are derived from the user name and the own bundle, so those
 * are read before the bundle paths are checked.
 */
#include "sim/Scene.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <nlohmann/json.hpp>

namespace velmora::sim {

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr std::string_view kDefaultSceneName = "embedded default scene";

// Far beyond any real scene or Dock preference file, and far below what the recursive conversions of
// a scene could take before they run out of stack.
constexpr int kMaxNesting = 100;
// Far beyond any real scene or preference file; a bound so that a device or a huge file is refused
// rather than read until memory runs out.
constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

// Thrown inside the loader only; loadScene turns it into an Error.
struct SceneProblem {
  // Does not name the scene; sceneError puts that in front.
  std::string text;
};

// Being noreturn, it can end a function or a catch block that would otherwise owe a value, as in
// plistFromJson and readHostFile.
[[noreturn]] void fail(std::string text) {
  throw SceneProblem{std::move(text)};
}

// Nothing inside the text is escaped, so the result suits messages, not JSON.
std::string inQuotes(std::string_view text) {
  // Appended rather than concatenated: GCC 12 at -O3 warns falsely (-Wrestrict) about `"\"" + text`.
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '"').append(text).append(1, '"');
  return quoted;
}

// "apps[0]" and "path" give "apps[0].path"; an empty `where` stands for the top level and gives
// the bare key.
std::string member(std::string_view where, std::string_view key) {
  return where.empty() ? std::string(key) : std::string(where) + "." + std::string(key);
}

// Indexes count from zero, so the third app is "apps[2]".
std::string element(std::string_view where, std::size_t index) {
  return std::string(where) + "[" + std::to_string(index) + "]";
}

// Refusing unknown keys turns a misspelled key into an error instead of a silently kept default.
// `object` must already be known to be an object: items() on a list would yield its indexes as
// keys. An empty `where` marks the top level, whose message then names the key alone.
void checkKeys(const Json& object, std::string_view where, std::initializer_list<std::string_view> allowed) {
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (auto name : allowed) known = known || key == name;
    if (!known)
      fail(where.empty() ? "unknown key " + inQuotes(key)
                         : inQuotes(where) + " has an unknown key " + inQuotes(key));
  }
}

// The type is tested before get so that the message carries the label; 0, 1 and "true" are
// refused, not converted.
bool boolValue(const Json& value, const std::string& label) {
  if (!value.is_boolean()) fail(inQuotes(label) + " must be true or false");
  return value.get<bool>();
}

// Takes whole numbers and fractions alike. JSON has no NaN or infinity and the parser refuses
// 1e400, so the result is finite.
double numberValue(const Json& value, const std::string& label) {
  if (!value.is_number()) fail(inQuotes(label) + " must be a number");
  return value.get<double>();
}

std::string stringValue(const Json& value, const std::string& label) {
  if (!value.is_string()) fail(inQuotes(label) + " must be a string");
  return value.get<std::string>();
}

std::string nonEmptyString(const Json& value, const std::string& label) {
  std::string text = stringValue(value, label);
  if (text.empty()) fail(inQuotes(label) + " must not be empty");
  if (text.find('\0') != std::string::npos) fail(inQuotes(label) + " must not hold a NUL character");
  return text;
}

// front() needs at least one character, which nonEmptyString has ensured. The path is kept as
// written, with any ".." in it.
std::string absolutePath(const Json& value, const std::string& label) {
  std::string path = nonEmptyString(value, label);
  if (path.front() != '/') fail(inQuotes(label) + " must be an absolute path (" + inQuotes(path) + ")");
  return path;
}

// Returns its own argument, so the reference lasts only as long as the JSON it came from. The
// check lets callers index it and take its size as a list.
const Json& arrayValue(const Json& value, const std::string& label) {
  if (!value.is_array()) fail(inQuotes(label) + " must be a list");
  return value;
}

const Json& objectValue(const Json& value, const std::string& label) {
  if (!value.is_object()) fail(inQuotes(label) + " must be an object");
  return value;
}

// Order, duplicates and empty strings are kept; one entry that is not a string fails the whole
// list, with its index in the message.
std::vector<std::string> stringList(const Json& value, const std::string& label) {
  std::vector<std::string> strings;
  const Json& list = arrayValue(value, label);
  for (std::size_t i = 0; i < list.size(); ++i) strings.push_back(stringValue(list[i], element(label, i)));
  return strings;
}

// x and y may be negative in either mode. [0, 25, 0, 800] passes with `positiveSize` false and
// fails with it true, because its width is 0.
Rect rectValue(const Json& value, const std::string& label, bool positiveSize) {
  const char* shape = positiveSize ? " must be [x, y, width, height] with a positive width and height"
                                   : " must be [x, y, width, height] without a negative width or height";
  if (!value.is_array() || value.size() != 4) fail(inQuotes(label) + shape);
  double numbers[4];
  for (std::size_t i = 0; i < 4; ++i) {
    if (!value[i].is_number()) fail(inQuotes(label) + shape);
    numbers[i] = value[i].get<double>();
  }
  bool sizeOk = positiveSize ? numbers[2] > 0 && numbers[3] > 0 : numbers[2] >= 0 && numbers[3] >= 0;
  if (!sizeOk) fail(inQuotes(label) + shape);
  return Rect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

// Recursive, with its depth bounded by the limit parseJson enforces. The label grows along with
// it, so a bad value deep inside is reported by its full place, such as dockPreferences.a[0].
PlistValue plistFromJson(const Json& value, const std::string& label) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return PlistValue(value.get<bool>());
    // The parser stores -5 as a signed integer, 5 as an unsigned one and 5.0 as a float. Keeping
    // the three apart preserves the full range of both integer kinds and leaves 5.0 a real number.
    case Json::value_t::number_integer:
      return PlistValue(value.get<int64_t>());
    case Json::value_t::number_unsigned:
      return PlistValue(value.get<uint64_t>());
    case Json::value_t::number_float:
      return PlistValue(value.get<double>());
    case Json::value_t::string:
      return PlistValue(value.get<std::string>());
    case Json::value_t::array: {
      PlistValue::Array array;
      for (std::size_t i = 0; i < value.size(); ++i)
        array.push_back(plistFromJson(value[i], element(label, i)));
      return PlistValue(std::move(array));
    }
    case Json::value_t::object: {
      PlistValue::Dictionary dictionary;
      for (const auto& [key, item] : value.items())
        dictionary.emplace(key, plistFromJson(item, member(label, key)));
      return PlistValue(std::move(dictionary));
    }
    // A null at any depth ends up here and fails the whole scene; it is not dropped from its list
    // or dictionary.
    default:
      fail(inQuotes(label) + " has no property-list form (null is not a property-list value)");
  }
}

// Gives the end of a sentence, which callers put after the name of the file. The error number is
// passed in because later calls may change errno.
std::string readFailure(int error) {
  if (error == ENOENT) return "does not exist";
  return std::string("cannot be read: ") + std::strerror(error);
}

// The contents of a scene or preference file on this machine. Only a regular file of at most
// kMaxFileBytes is read: a FIFO would block and a device might never end. Opened without blocking,
// so that a FIFO is refused rather than waited on. A failure is the problem, naming no path.
std::string readBoundedFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fail(readFailure(errno));
  // Closes the descriptor on every way out below, thrown failures included. It is declared after
  // the check on `fd`, so it never holds -1.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  // Asks about the open descriptor, not the path, so type and size belong to the file that will be
  // read even if the path is replaced meanwhile. errno is read before the throw unwinds and close
  // can change it.
  if (::fstat(fd, &info) != 0) fail(readFailure(errno));
  // Opening a folder for reading succeeds, so it has to be caught here.
  if (S_ISDIR(info.st_mode)) fail("is a folder, not a file");
  if (!S_ISREG(info.st_mode)) fail("is not a regular file");
  constexpr const char* tooLarge = "is larger than 64 MB";
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileBytes) fail(tooLarge);
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t length = 0;
  // The reported size is only a first guess, and reading goes on until read returns 0. For a
  // 10-byte file the first read fills the buffer, the buffer grows to 65546, and the second read
  // finds the end. The growth is needed even for size 0: a read into no room also returns 0 and
  // would look like the end.
  while (true) {
    // One byte more than the limit shows a file that grew past it while being read.
    if (length == bytes.size()) bytes.resize(std::min(bytes.size() + 65536, kMaxFileBytes + 1));
    const ssize_t n = ::read(fd, bytes.data() + length, bytes.size() - length);
    // A signal interrupted the call before any byte arrived, so it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(readFailure(errno));
    if (n == 0) break;
    length += static_cast<std::size_t>(n);
    // The buffer stops growing at one byte past the limit. Without this check a full buffer would
    // lead to a read of 0 bytes, and the loop would end with a cut-off file taken for a whole one.
    if (length > kMaxFileBytes) fail(tooLarge);
  }
  // Drops the unused zero bytes at the end of the buffer.
  bytes.resize(length);
  return bytes;
}

// The bytes of the scene's Dock preference file and its whole path.
std::pair<std::vector<uint8_t>, std::string> readHostFile(const std::string& given,
                                                          const fs::path& baseDirectory) {
  // A relative path counts from the base directory, not from the working folder of the process.
  fs::path path(given);
  if (path.is_relative()) path = baseDirectory / path;
  const std::string whole = wholeHostPath(path);
  try {
    const std::string bytes = readBoundedFile(path);
    return {{bytes.begin(), bytes.end()}, whole};
  } catch (const SceneProblem& problem) {
    // The reader's text names no path, so it reads on from this one: dockPreferencesFile
    // "/a/dock.plist" does not exist.
    fail("dockPreferencesFile " + inQuotes(whole) + " " + problem.text);
  }
}

// Whether laying out `made` (a file, or a folder with a trailing "/") would make something at `file`
// or below it, so that `file` could no longer be the file it is.
bool reaches(const std::string& made, const fs::path& file) {
  // Compares whole path components after resolving "." and ".." in `made` by text alone, without
  // following links. The result is true when all of `file` is matched: for /p/x.plist, both
  // /p/x.plist and /p/x.plist/Contents reach it, while /p/ and /p/x.plist2 do not. `file` is
  // compared as it stands, so it should be in normal form.
  const fs::path normal = fs::path(made).lexically_normal();
  return std::mismatch(file.begin(), file.end(), normal.begin(), normal.end()).first == file.end();
}

// A bundle the scene lays out at one of the preference files would turn it into a folder.
void checkBundlePath(const Scene& scene, const std::string& path, const std::string& label) {
  // Both files are protected whether or not the scene gives Dock preferences. With the user "user"
  // and no bundle identifier, the second one is /Users/user/Library/Preferences/velmora.plist.
  const fs::path preferences = fs::path(scene.homeFolder()) / "Library/Preferences";
  const std::pair<fs::path, const char*> files[] = {
      {preferences / "com.apple.dock.plist", "the Dock preference file "},
      {preferences / (scene.ownPreferencesDomain() + ".plist"), "Velmora's own preference file "}};
  for (const auto& [file, what] : files) {
    if (reaches(path, file))
      fail(inQuotes(label) + " " + inQuotes(path) + " names " + what + inQuotes(file.string()) +
           ", which would become a folder");
  }
}

// Only the identifier and the name are required. A key that is left out keeps the initial value in
// SceneApp, while an explicit null fails the type check of its converter.
SceneApp appValue(const Json& value, const std::string& label) {
  checkKeys(objectValue(value, label), label,
            {"bundleIdentifier", "name", "path", "documentTypes", "running", "hidden", "badge", "windows"});
  SceneApp app;
  // Presence is tested before each value is read: operator[] on a constant JSON object must not be
  // given a key it lacks.
  if (!value.contains("bundleIdentifier")) fail(inQuotes(label) + " needs a \"bundleIdentifier\"");
  if (!value.contains("name")) fail(inQuotes(label) + " needs a \"name\"");
  app.bundleIdentifier = nonEmptyString(value["bundleIdentifier"], member(label, "bundleIdentifier"));
  app.name = nonEmptyString(value["name"], member(label, "name"));
  if (value.contains("path")) {
    app.path = absolutePath(value["path"], member(label, "path"));
  } else {
    // In the derived path a slash would split the name into folders: "A/B" would become
    // /Applications/A/B.app. With an explicit path the name may hold one.
    if (app.name.find('/') != std::string::npos) {
      fail(inQuotes(member(label, "name")) + " holds a \"/\"; give the app a \"path\"");
    }
    app.path = "/Applications/" + app.name + ".app";
  }
  if (value.contains("documentTypes")) {
    std::string typesLabel = member(label, "documentTypes");
    const Json& types = arrayValue(value["documentTypes"], typesLabel);
    // Both keys of an entry are optional, so {} gives a document type with two empty lists.
    for (std::size_t i = 0; i < types.size(); ++i) {
      std::string typeLabel = element(typesLabel, i);
      checkKeys(objectValue(types[i], typeLabel), typeLabel, {"extensions", "contentTypes"});
      SceneDocumentType type;
      if (types[i].contains("extensions"))
        type.extensions = stringList(types[i]["extensions"], member(typeLabel, "extensions"));
      if (types[i].contains("contentTypes")) {
        type.contentTypes = stringList(types[i]["contentTypes"], member(typeLabel, "contentTypes"));
      }
      app.documentTypes.push_back(std::move(type));
    }
  }
  if (value.contains("running")) app.running = boolValue(value["running"], member(label, "running"));
  if (value.contains("hidden")) app.hidden = boolValue(value["hidden"], member(label, "hidden"));
  // Having no badge is expressed by leaving the key out; an empty string is refused.
  if (value.contains("badge")) app.badge = nonEmptyString(value["badge"], member(label, "badge"));
  if (value.contains("windows")) {
    const std::string windowsLabel = member(label, "windows");
    const Json& windows = arrayValue(value["windows"], windowsLabel);
    // Windows are read and checked even when the app is not marked as running.
    for (std::size_t i = 0; i < windows.size(); ++i) {
      const std::string windowLabel = element(windowsLabel, i);
      checkKeys(objectValue(windows[i], windowLabel), windowLabel,
                {"title", "frame", "minimized", "fullScreen"});
      if (!windows[i].contains("frame")) fail(inQuotes(windowLabel) + " needs a \"frame\"");
      SceneWindow window;
      window.frame = rectValue(windows[i]["frame"], member(windowLabel, "frame"), true);
      if (windows[i].contains("title"))
        window.title = stringValue(windows[i]["title"], member(windowLabel, "title"));
      if (windows[i].contains("minimized"))
        window.minimized = boolValue(windows[i]["minimized"], member(windowLabel, "minimized"));
      if (windows[i].contains("fullScreen"))
        window.fullScreen = boolValue(windows[i]["fullScreen"], member(windowLabel, "fullScreen"));
      app.windows.push_back(std::move(window));
    }
  }
  return app;
}

// A stable UUID for a display the scene gives none, so that a scene need not invent them.
std::string generatedDisplayUuid(std::size_t index) {
  char text[48];
  // Index 0 gives 5A1D0000-0000-4000-8000-000000000001. The number depends only on the position in
  // the list, so inserting a display ahead of others changes their generated UUIDs. The prefix has
  // 24 characters, and even a 20-digit number with its NUL fits in the buffer.
  std::snprintf(text, sizeof text, "5A1D0000-0000-4000-8000-%012zu", index + 1);
  return text;
}

SceneDisplay displayValue(const Json& value, const std::string& label, std::size_t index) {
  checkKeys(objectValue(value, label), label, {"name", "frame", "visibleFrame", "uuid", "scale"});
  for (auto required : {"name", "frame", "visibleFrame"}) {
    if (!value.contains(required)) fail(inQuotes(label) + " needs a " + inQuotes(required));
  }
  SceneDisplay display;
  display.name = stringValue(value["name"], member(label, "name"));
  display.frame = rectValue(value["frame"], member(label, "frame"), true);
  display.visibleFrame = rectValue(value["visibleFrame"], member(label, "visibleFrame"), false);
  // Three cases differ: a missing key gives a generated UUID, null gives a display without one,
  // and a string is taken as it is.
  if (!value.contains("uuid")) {
    display.uuid = generatedDisplayUuid(index);
  } else if (!value["uuid"].is_null()) {
    if (!value["uuid"].is_string()) fail(inQuotes(member(label, "uuid")) + " must be a string or null");
    display.uuid = value["uuid"].get<std::string>();
  }
  if (value.contains("scale")) {
    display.scale = numberValue(value["scale"], member(label, "scale"));
    if (!(display.scale > 0)) fail(inQuotes(member(label, "scale")) + " must be above 0");
  }
  return display;
}

// Starts from the initial values of SceneOwnBundle, so {} is valid and keeps them all.
SceneOwnBundle ownBundleValue(const Json& value) {
  const std::string label = "ownBundle";
  checkKeys(objectValue(value, label), label, {"path", "bundleIdentifier", "info"});
  SceneOwnBundle bundle;
  if (value.contains("path")) {
    bundle.path = absolutePath(value["path"], member(label, "path"));
    // The test is on the text, so a trailing "/" after .app is refused too.
    if (!bundle.path.ends_with(".app")) fail(inQuotes(member(label, "path")) + " must name an .app bundle");
  }
  if (value.contains("bundleIdentifier")) {
    // A missing key keeps the default identifier, whereas null removes it, and
    // ownPreferencesDomain then falls back to its fixed name.
    const Json& identifier = value["bundleIdentifier"];
    bundle.bundleIdentifier =
        identifier.is_null() ? std::nullopt
                             : std::optional(nonEmptyString(identifier, member(label, "bundleIdentifier")));
  }
  if (value.contains("info")) {
    // Checking for an object first guarantees that the converted value holds a dictionary, which
    // the next line dereferences.
    PlistValue info = plistFromJson(objectValue(value["info"], member(label, "info")), member(label, "info"));
    bundle.info = *info.dictionary();
    // The preferences domain is taken from bundleIdentifier alone, so a second identifier in here
    // could disagree with it.
    if (bundle.info.contains("CFBundleIdentifier")) {
      fail(inQuotes(member(label, "info")) + " must not hold CFBundleIdentifier; give \"bundleIdentifier\"");
    }
  }
  return bundle;
}

platform::OperatingSystemVersion osVersionValue(const Json& value) {
  double number = numberValue(value, "osVersion");
  if (!(number >= 1 && number < 1000)) fail("\"osVersion\" must be a macOS version such as 15 or 14.5");
  // 14.5 is 14.5.0; tenths are as fine as a number can name a minor version.
  long tenths = std::lround(number * 10);
  return {static_cast<int>(tenths / 10), static_cast<int>(tenths % 10), 0};
}

// Expects an object whose top-level keys loadScene has checked. Keys absent from both the scene
// and the default leave the initial values of Scene in place.
Scene sceneFromMergedJson(const Json& scene, std::string_view sceneName, const fs::path& baseDirectory) {
  Scene result;
  result.name = std::string(sceneName);
  if (scene.contains("osVersion")) result.osVersion = osVersionValue(scene["osVersion"]);
  if (scene.contains("screenRecordingAllowed")) {
    result.screenRecordingAllowed = boolValue(scene["screenRecordingAllowed"], "screenRecordingAllowed");
  }
  if (scene.contains("screenRecordingGrantedOnRequest")) {
    result.screenRecordingGrantedOnRequest =
        boolValue(scene["screenRecordingGrantedOnRequest"], "screenRecordingGrantedOnRequest");
  }
  if (scene.contains("accessibilityTrusted")) {
    result.accessibilityTrusted = boolValue(scene["accessibilityTrusted"], "accessibilityTrusted");
  }
  // The fallback applies only when the key is missing; an explicit null is passed on and refused
  // as not being a string.
  result.userName = nonEmptyString(scene.value("userName", Json("user")), "userName");
  if (scene.contains("language")) {
    result.language = nonEmptyString(scene["language"], "language");
    // The match is exact, so "DE" and "de-DE" are refused.
    if (std::find(kSceneLanguages.begin(), kSceneLanguages.end(), result.language) == kSceneLanguages.end()) {
      std::string known;
      for (auto language : kSceneLanguages) known += (known.empty() ? "" : ", ") + inQuotes(language);
      fail("\"language\" must be one of " + known + " (not " + inQuotes(result.language) + ")");
    }
  }
  // The name becomes one folder under /Users, so ".." or a slash would move the home folder
  // elsewhere. This has to come before the checks below that build paths from homeFolder.
  if (result.userName == "." || result.userName == ".." || result.userName.find('/') != std::string::npos) {
    fail("\"userName\" must be a plain name without \"/\"");
  }
  // Null counts as absent for both Dock keys. When neither has a value, the three Dock fields stay
  // empty, which means the user has no Dock preference file.
  if (scene.contains("dockPreferencesFile") && !scene["dockPreferencesFile"].is_null()) {
    std::string file = nonEmptyString(scene["dockPreferencesFile"], "dockPreferencesFile");
    auto [bytes, path] = readHostFile(file, baseDirectory);
    result.dockPreferencesFileBytes = std::move(bytes);
    result.dockPreferencesFilePath = std::move(path);
  } else if (scene.contains("dockPreferences") && !scene["dockPreferences"].is_null()) {
    PlistValue preferences =
        plistFromJson(objectValue(scene["dockPreferences"], "dockPreferences"), "dockPreferences");
    result.dockPreferences = *preferences.dictionary();
  }
  if (scene.contains("apps")) {
    const Json& apps = arrayValue(scene["apps"], "apps");
    for (std::size_t i = 0; i < apps.size(); ++i)
      result.apps.push_back(appValue(apps[i], element("apps", i)));
  }
  if (scene.contains("displays")) {
    const Json& displays = arrayValue(scene["displays"], "displays");
    for (std::size_t i = 0; i < displays.size(); ++i) {
      result.displays.push_back(displayValue(displays[i], element("displays", i), i));
    }
  }
  if (scene.contains("ownBundle")) result.ownBundle = ownBundleValue(scene["ownBundle"]);
  // Paths derived from an app's name are checked like given ones, so the label may end in ".path"
  // for an app that has no such key.
  for (std::size_t i = 0; i < result.apps.size(); ++i)
    checkBundlePath(result, result.apps[i].path, member(element("apps", i), "path"));
  checkBundlePath(result, result.ownBundle.path, "ownBundle.path");
  if (scene.contains("files")) {
    const Json& files = arrayValue(scene["files"], "files");
    // The Dock preference file comes from the scene's Dock keys alone; a file made there would
    // replace it with an empty one.
    const fs::path dockFile = fs::path(result.homeFolder()) / "Library/Preferences/com.apple.dock.plist";
    // Tests presence, not content: an empty dockPreferences object still makes a Dock file.
    // Without either, the scene may list that path itself.
    const bool hasDockFile = result.dockPreferencesFileBytes || result.dockPreferences;
    for (std::size_t i = 0; i < files.size(); ++i) {
      result.files.push_back(absolutePath(files[i], element("files", i)));
      // A trailing slash or a path below the Dock file is refused as well, while the Preferences
      // folder itself may be listed.
      if (hasDockFile && reaches(result.files.back(), dockFile)) {
        fail(inQuotes(element("files", i)) + " names the Dock preference file " +
             inQuotes(dockFile.string()) + ", which the scene's Dock preferences make");
      }
    }
  }
  return result;
}

// The library's message without its "[json.exception.<kind>.<id>] " prefix.
std::string libraryMessage(const Json::exception& error) {
  std::string message = error.what();
  if (auto end = message.find("] "); message.starts_with("[json.exception") && end != std::string::npos) {
    message.erase(0, end + 2);
  }
  return message;
}

Json parseJson(std::string_view text) {
  // Refused while parsing, before anything deeper is built.
  auto limitNesting = [](int depth, Json::parse_event_t event, Json&) {
    const bool opens =
        event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    // The outermost object has depth 0, so 100 levels pass and the 101st is refused. The
    // SceneProblem thrown here leaves through the parser and past the catch below, which takes
    // only the library's own exceptions.
    if (opens && depth >= kMaxNesting) fail("nested deeper than " + std::to_string(kMaxNesting) + " levels");
    return true;
  };
  try {
    return Json::parse(text, limitNesting);
  } catch (const Json::exception& error) {
    // A syntax error, or a number out of range (1e400).
    fail("not valid JSON: " + libraryMessage(error));
  }
}

// The line is cleaned after it is assembled, so a line break in the scene's name is replaced too.
Error sceneError(std::string_view sceneName, std::string problem) {
  std::string line = "scene " + inQuotes(sceneName) + ": " + std::move(problem);
  // One line on standard error, whatever the problem text held.
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return Error{"Velmora.Scene", 1, std::move(line)};
}

}  // namespace

// Works on the text of the path: the file need not exist and links are not resolved. From /work,
// "scenes/../a.json" gives /work/a.json. If the absolute path cannot be found, the path is shown
// as given, so making a message does not fail.
std::string wholeHostPath(const fs::path& path) {
  std::error_code ignored;
  const fs::path absolute = fs::absolute(path, ignored);
  return (absolute.empty() ? path : absolute.lexically_normal()).string();
}

SceneResult loadScene(std::string_view jsonText, std::string_view sceneName, const fs::path& baseDirectory) {
  try {
    Json merged = Json::parse(defaultSceneJson());
    Json scene = parseJson(jsonText);
    // Valid JSON may also be a list or a bare number; the key checks and the merge below need an
    // object.
    if (!scene.is_object()) fail("the scene must be a JSON object");
    checkKeys(scene, "",
              {"osVersion", "accessibilityTrusted", "screenRecordingAllowed",
               "screenRecordingGrantedOnRequest", "userName", "language", "dockPreferencesFile",
               "dockPreferences", "apps", "displays", "files", "ownBundle"});
    // Looks at the scene's own text, not the merged object, where the default's inline preferences
    // would count as given. A null beside a real value is therefore no conflict.
    auto given = [&](const char* key) { return scene.contains(key) && !scene[key].is_null(); };
    if (given("dockPreferencesFile") && given("dockPreferences")) {
      fail("give \"dockPreferencesFile\" or \"dockPreferences\", not both");
    }
    // A Dock preference file named by the scene (or an explicit null) replaces the default's inline one.
    if (scene.contains("dockPreferencesFile")) merged.erase("dockPreferences");
    // The merge replaces whole top-level values: a scene with one app has just that app, not the
    // default's apps as well. An explicit null also overrides, so "dockPreferences": null removes
    // the default's preferences.
    for (const auto& [key, value] : scene.items()) merged[key] = value;
    return sceneFromMergedJson(merged, sceneName, baseDirectory);
  } catch (const SceneProblem& problem) {
    // SceneProblem is not a std::exception and needs its own handler. The JSON handler stands
    // before the general one, which would otherwise take its exceptions and keep the library's
    // prefix.
    return sceneError(sceneName, problem.text);
  } catch (const Json::exception& error) {
    return sceneError(sceneName, libraryMessage(error));
  } catch (const std::exception& error) {
    return sceneError(sceneName, error.what());
  }
}

SceneResult loadSceneFile(const fs::path& file) {
  const std::string name = wholeHostPath(file);
  std::string text;
  try {
    text = readBoundedFile(file);
  } catch (const SceneProblem& problem) {
    return sceneError(name, problem.text);
  }
  // A bare file name has an empty parent, which becomes "."; for scenes/a.json, a preference file
  // "dock.plist" is looked for as scenes/dock.plist.
  const fs::path base = file.parent_path();
  return loadScene(text, name, base.empty() ? fs::path(".") : base);
}

// An empty object overrides nothing, so the result is the embedded scene, put through the same
// checks as any other. Should that scene fail to load, std::get throws std::bad_variant_access,
// and the problem's text is not passed on.
Scene defaultScene() {
  return std::get<Scene>(loadScene("{}", kDefaultSceneName, fs::path(".")));
}

}  // namespace velmora::sim
