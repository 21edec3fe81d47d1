/*
 * Turns a process identifier into a list of windows that can be told apart and moved.
 * WindowAccessibility supplies the elements, the filter and the frames, while titles and documents
 * are read directly from the same Accessibility object. Too many windows or too much time gives up
 * the list, whereas a window that fails the filter or has no usable frame is just left out.
 */
#include "windows/AppWindowReads.h"

#include "base/Unicode.h"
#include "base/Url.h"
#include "windows/AppPlacementGeometry.h"

namespace velmora {

namespace ax = platform::ax;

std::optional<std::vector<LiveAppWindow>> AppWindowReads::liveWindows(int32_t pid) {
  const platform::AXElement application = access_.applicationElement(pid, kMessagingTimeout);
  // Every window gets the application's timeout before anyone asks it anything.
  auto windows = access_.windows(application, kMessagingTimeout);
  if (!windows || windows->size() > kMaximumWindows) return std::nullopt;
  // The clock starts after the window list has arrived and is checked between windows, not during
  // one.
  const double deadline = dispatch_.now() + kBudget;
  std::vector<LiveAppWindow> live;
  for (const platform::AXElement& window : *windows) {
    // Out of time: no list at all, never part of one.
    if (!(dispatch_.now() < deadline)) return std::nullopt;
    if (!isRestorableWindow(window)) continue;
    auto frame = readWindowFrame(window);
    if (!frame) continue;
    LiveAppWindow entry{window, {}, *frame};
    // A title or document that does not read leaves its field empty; the window still counts.
    auto title = accessibility_.copyAttributeValue(window, ax::kTitle);
    if (title.succeeded() && title.value.string()) entry.identity.title = *title.value.string();
    auto document = accessibility_.copyAttributeValue(window, ax::kDocument);
    if (document.succeeded() && document.value.string())
      entry.identity.document = identityDocument(*document.value.string());
    live.push_back(std::move(entry));
  }
  return live;
}

bool AppWindowReads::isRestorableWindow(const platform::AXElement& window) {
  return access_.isAdjustableWindow(window);
}

std::optional<Rect> AppWindowReads::readWindowFrame(const platform::AXElement& window) {
  auto frame = access_.readFrame(window);
  if (!frame || !AppPlacementGeometry::isUsableRect(*frame)) return std::nullopt;
  return frame;
}

std::optional<std::string> AppWindowReads::identityDocument(const std::string& text) {
  // A character takes at least one byte.
  if (text.size() > RememberedAppWindowsFormat::kMaximumDocumentLength &&
      graphemeClusterCount(text) > RememberedAppWindowsFormat::kMaximumDocumentLength)
    return std::nullopt;
  auto url = Url::parse(text);
  if (!url || !url->isFileURL()) return std::nullopt;
  // Standardizing lets two spellings of one path, such as "/a/./b" and "/a/b", compare equal.
  return url->standardized().absoluteString();
}

}  // namespace velmora
