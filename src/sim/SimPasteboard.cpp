/*
 * Keeps the written items and a change counter under one mutex, and works strings and URLs out of
 * the items at each read. Writing appends and leaves the counter alone, so a writer that means to
 * replace the contents calls clearContents first.
 */
#include "sim/SimPasteboard.h"

namespace velmora::sim {

int SimPasteboard::changeCount() {
  std::lock_guard lock(mutex_);
  return changeCount_;
}

int SimPasteboard::clearContents() {
  std::lock_guard lock(mutex_);
  items_.clear();
  return ++changeCount_;
}

bool SimPasteboard::writeObjects(const std::vector<platform::PasteboardItem>& items) {
  std::lock_guard lock(mutex_);
  items_.insert(items_.end(), items.begin(), items.end());
  return true;
}

std::vector<platform::PasteboardItem> SimPasteboard::pasteboardItems() {
  std::lock_guard lock(mutex_);
  return items_;
}

std::optional<std::string> SimPasteboard::stringForType(std::string_view type) {
  std::lock_guard lock(mutex_);
  std::optional<std::string> joined;
  for (const auto& item : items_) {
    // Items lacking the type are skipped: "a" and "b" join to "ab" without a separator, and
    // nullopt means no item had it.
    if (auto string = item.stringForType(type)) joined = joined.value_or("") + *string;
  }
  return joined;
}

std::optional<std::vector<Url>> SimPasteboard::readURLObjects(bool fileURLsOnly) {
  std::lock_guard lock(mutex_);
  // An injected failure answers nullopt, while a pasteboard without URLs answers an empty vector.
  if (urlReadsFail_) return std::nullopt;
  std::vector<Url> urls;
  for (const auto& item : items_) {
    auto text = item.stringForType(platform::pasteboardType::kFileURL);
    if (!text) text = item.stringForType(platform::pasteboardType::kURL);
    if (!text) continue;
    auto url = Url::parse(*text);
    if (!url || (fileURLsOnly && !url->isFileURL())) continue;
    urls.push_back(std::move(*url));
  }
  return urls;
}

void SimPasteboard::setURLReadsFail(bool fail) {
  std::lock_guard lock(mutex_);
  urlReadsFail_ = fail;
}

}  // namespace velmora::sim
