/*
 * Works out whether an application bundle takes an item and records what callers asked. An item's
 * path gives an extension, the extension a type, and the type a set of ancestors, which is
 * compared with the document types in the target's Info.plist, read from disk without a cache.
 * Open requests take another path: they are logged, matched against the running processes and
 * answered later on a global queue. Questions and requests enter their logs before anything is
 * checked, so failing ones are logged too. One mutex guards both logs and the injected error; disk
 * and process look-ups run outside it.
 */
#include "sim/SimLaunchServices.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

#include "base/PlistValue.h"

namespace velmora::sim {

namespace {

// One node of the type graph. A parent named in conformsTo needs its own entry for conformingTypes
// to walk past it; without one the name is kept but leads no further. Extensions must be in lower
// case, because typeOfItem compares them with a lowercased one.
struct KnownType {
  std::string_view identifier;
  std::vector<std::string_view> extensions;
  std::vector<std::string_view> conformsTo;  // the direct parents
};

// The few types the simulated Mac knows, with the branch of the type tree each hangs from.
const std::vector<KnownType>& knownTypes() {
  static const std::vector<KnownType> types = {
      {"public.item", {}, {}},
      {"public.content", {}, {}},
      {"public.data", {}, {"public.item"}},
      {"public.directory", {}, {"public.item"}},
      {"public.folder", {}, {"public.directory"}},
      {"com.apple.package", {}, {"public.directory"}},
      {"com.apple.bundle", {}, {"public.directory"}},
      {"com.apple.application", {}, {"public.data"}},
      {"com.apple.application-bundle",
       {"app"},
       {"com.apple.application", "com.apple.bundle", "com.apple.package"}},
      {"public.text", {}, {"public.data", "public.content"}},
      {"public.plain-text", {"txt", "text"}, {"public.text"}},
      {"public.utf8-plain-text", {}, {"public.plain-text"}},
      {"net.daringfireball.markdown", {"md", "markdown"}, {"public.plain-text"}},
      {"public.comma-separated-values-text", {"csv"}, {"public.plain-text"}},
      {"public.json", {"json"}, {"public.text"}},
      {"public.rtf", {"rtf"}, {"public.text"}},
      {"public.html", {"html", "htm"}, {"public.text"}},
      {"public.source-code", {}, {"public.plain-text"}},
      {"public.script", {}, {"public.source-code"}},
      {"public.shell-script", {"sh"}, {"public.script"}},
      {"com.apple.terminal.shell-script", {"command"}, {"public.shell-script"}},
      {"com.apple.webarchive", {"webarchive"}, {"public.data", "public.content"}},
      {"com.apple.mail.email", {"eml"}, {"public.data", "public.content"}},
      {"com.apple.ical.ics", {"ics"}, {"public.text"}},
      {"public.composite-content", {}, {"public.content"}},
      {"com.adobe.pdf", {"pdf"}, {"public.data", "public.composite-content"}},
      {"public.image", {}, {"public.data", "public.content"}},
      {"public.png", {"png"}, {"public.image"}},
      {"public.jpeg", {"jpg", "jpeg"}, {"public.image"}},
      {"public.audiovisual-content", {}, {"public.data", "public.content"}},
      {"public.audio", {}, {"public.audiovisual-content"}},
      {"public.mp3", {"mp3"}, {"public.audio"}},
      {"com.apple.m4a-audio", {"m4a"}, {"public.audio"}},
      {"public.archive", {}, {"public.data"}},
      {"public.zip-archive", {"zip"}, {"public.archive"}},
  };
  return types;
}

// Null for a name outside the table, which is how a dynamic type adds no parents of its own in
// conformingTypes. The pointer leads into a static vector, so it outlives the call.
const KnownType* knownType(std::string_view identifier) {
  for (const auto& type : knownTypes()) {
    if (type.identifier == identifier) return &type;
  }
  return nullptr;
}

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for most
// negative values, which a plain char can hold in non-ASCII text.
std::string lowercased(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

std::string extensionOf(std::string_view path) {
  return lowercased(Url::fileURL(path).pathExtension());
}

// The type and every type it conforms to. A dynamic type conforms to public.data.
std::set<std::string> conformingTypes(const std::string& type) {
  std::set<std::string> result;
  std::vector<std::string> pending{type};
  // A dynamic type has no table entry to supply parents, so its one parent is queued by hand; the
  // loop then adds public.item from there.
  if (type.starts_with("dyn.")) pending.push_back("public.data");
  while (!pending.empty()) {
    std::string next = std::move(pending.back());
    pending.pop_back();
    // Types can be reached twice: com.apple.application-bundle leads to public.directory through
    // both com.apple.bundle and com.apple.package. Expanding a type only on its first insertion
    // avoids repeated work and would also end a cycle in the table.
    if (!result.insert(next).second) continue;
    if (const KnownType* known = knownType(next)) {
      for (auto parent : known->conformsTo) pending.emplace_back(parent);
    }
  }
  return result;
}

// Maps the declared role to a bit that the caller's mask is tested against. A role value that is
// no string counts as a missing one.
platform::LSRolesMask roleBit(const PlistValue::Dictionary& documentType) {
  auto found = documentType.find("CFBundleTypeRole");
  const std::string* role = found == documentType.end() ? nullptr : found->second.string();
  // A declaration without a role is not limited to one.
  if (!role) return platform::kLSRolesAll;
  if (*role == "None") return platform::kLSRolesNone;
  if (*role == "Viewer") return platform::kLSRolesViewer;
  if (*role == "Editor") return platform::kLSRolesEditor;
  if (*role == "Shell") return platform::kLSRolesShell;
  // An unknown role shares no bit with any mask, so its document type is passed over whatever the
  // caller asks for.
  return 0;
}

// A missing key or a value that is no array gives an empty list, and elements that are no strings
// are dropped, so a malformed entry does not spoil its neighbours.
std::vector<std::string> stringList(const PlistValue::Dictionary& dictionary, std::string_view key) {
  std::vector<std::string> result;
  auto found = dictionary.find(key);
  if (found == dictionary.end() || !found->second.array()) return result;
  for (const auto& element : *found->second.array()) {
    if (const std::string* text = element.string()) result.push_back(*text);
  }
  return result;
}

// Expects `extension` already in lower case and `documentTypes` already widened by
// conformingTypes. The "*" also covers items without an extension, while an empty declared
// extension matches nothing. Type identifiers are compared exactly, case included.
bool declares(const PlistValue::Dictionary& documentType, const std::string& extension,
              const std::set<std::string>& documentTypes) {
  for (const auto& declared : stringList(documentType, "CFBundleTypeExtensions")) {
    if (declared == "*" || (!extension.empty() && lowercased(declared) == extension)) return true;
  }
  for (const auto& declared : stringList(documentType, "LSItemContentTypes")) {
    if (documentTypes.contains(declared)) return true;
  }
  return false;
}

}  // namespace

SimLaunchServices::SimLaunchServices(const DiskRoot& root, const SimWorkspace& workspace,
                                     const ProcessTable& processes, platform::Dispatch& dispatch)
    : root_(root), workspace_(workspace), processes_(processes), dispatch_(dispatch) {}

std::optional<std::string> SimLaunchServices::bundleIdentifier(const Url& bundleURL) {
  // Bundle(url:) opens folders only.
  if (!bundleURL.isFileURL() || !root_.fileExists(bundleURL.path()).isDirectory) return std::nullopt;
  return workspace_.bundleIdentifierOfBundle(bundleURL.path());
}

// The first table entry with the extension wins, provided it agrees with the disk on being a
// folder. A folder "X.app" becomes com.apple.application-bundle, a plain file "X.app" falls
// through to "dyn.ext-app", and a folder "notes.txt" ends as public.folder.
std::string SimLaunchServices::typeOfItem(const std::string& path) const {
  const std::string extension = extensionOf(path);
  const bool isFolder = root_.fileExists(path).isDirectory;
  for (const auto& type : knownTypes()) {
    if (std::find(type.extensions.begin(), type.extensions.end(), extension) == type.extensions.end())
      continue;
    // An extension names a folder's type only for bundles ("X.app").
    if (isFolder == conformingTypes(std::string(type.identifier)).contains("public.directory")) {
      return std::string(type.identifier);
    }
  }
  if (isFolder) return "public.folder";
  return extension.empty() ? "public.data" : "dyn.ext-" + extension;
}

// The order of the checks decides the answer: a missing target comes first, then a target without
// a readable Info.plist dictionary, then a web address, then a missing item. `flags` is only
// recorded and does not affect the result.
platform::LSAcceptance SimLaunchServices::canURLAcceptURL(const Url& itemURL, const Url& targetURL,
                                                          platform::LSRolesMask roles,
                                                          platform::LSAcceptanceFlags flags) {
  {
    std::lock_guard lock(mutex_);
    acceptanceQueries_.push_back({itemURL, targetURL, roles, flags});
  }
  if (!targetURL.isFileURL() || !root_.fileExists(targetURL.path()).exists) return {platform::kFnfErr, false};
  auto infoBytes = root_.readFile(targetURL.path() + "/Contents/Info.plist");
  auto info = infoBytes ? PlistValue::fromBytes(*infoBytes) : std::nullopt;
  if (!info || !info->dictionary()) return {platform::kLSApplicationNotFoundErr, false};
  // Only documents on disk are modelled; an app never accepts a web address here.
  if (!itemURL.isFileURL()) return {platform::kNoErr, false};
  const std::string itemPath = itemURL.path();
  if (!root_.fileExists(itemPath).exists) return {platform::kFnfErr, false};

  const std::string extension = extensionOf(itemPath);
  // For "notes.txt" this holds public.plain-text, public.text, public.data, public.content and
  // public.item, so an app that declares just public.text accepts the file.
  const std::set<std::string> itemTypes = conformingTypes(typeOfItem(itemPath));

  const PlistValue* declared = info->find("CFBundleDocumentTypes");
  if (!declared || !declared->array()) return {platform::kNoErr, false};
  for (const auto& element : *declared->array()) {
    const PlistValue::Dictionary* documentType = element.dictionary();
    // Entries are judged one by one, so the role and the match must come from the same entry. A
    // mask of 0 rules out every entry.
    if (!documentType || (roleBit(*documentType) & roles) == 0) continue;
    if (declares(*documentType, extension, itemTypes)) return {platform::kNoErr, true};
  }
  return {platform::kNoErr, false};
}

void SimLaunchServices::openURLs(const std::vector<Url>& urls, const Url& applicationURL,
                                 const platform::OpenConfiguration& configuration,
                                 OpenCompletion completionHandler) {
  std::optional<Error> failure;
  {
    // The request is logged and the failure copied under one lock, so a later setOpenFailure does
    // not change the outcome of a request already made.
    std::lock_guard lock(mutex_);
    openRequests_.push_back({urls, applicationURL, configuration});
    failure = openFailure_;
  }
  std::optional<platform::RunningApplication> opener;
  if (!failure) {
    // Nothing is launched here: the opener is a process that already runs from exactly this bundle
    // path, and stays empty when there is none. With several matches the last one listed is
    // reported.
    for (const auto& running : processes_.runningApplications()) {
      if (running.bundleURL && running.bundleURL->path() == applicationURL.path()) opener = running;
    }
  }
  // The workspace answers from a queue of its own, never inline.
  dispatch_.globalQueue(platform::QueuePriority::userInitiated)
      .async(
          [handler = std::move(completionHandler), opener = std::move(opener), failure = std::move(failure)] {
            // The lambda owns all it uses and does not touch this object, so it does not depend on
            // the object's lifetime. An empty handler is allowed.
            if (handler) handler(opener, failure);
          });
}

void SimLaunchServices::setOpenFailure(std::optional<Error> error) {
  std::lock_guard lock(mutex_);
  openFailure_ = std::move(error);
}

std::vector<SimLaunchServices::OpenRequest> SimLaunchServices::openRequests() const {
  std::lock_guard lock(mutex_);
  // The returned vector is the caller's own, filled under the lock, so later requests do not alter
  // it.
  return openRequests_.entries();
}

std::vector<SimLaunchServices::AcceptanceQuery> SimLaunchServices::acceptanceQueries() const {
  std::lock_guard lock(mutex_);
  return acceptanceQueries_.entries();
}

}  // namespace velmora::sim
