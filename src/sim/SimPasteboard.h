#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Pasteboard.h"

namespace velmora::sim {

// A pasteboard of the simulated Mac, held in memory. URLs are read back from the items' file-URL or
// URL strings, as NSURL reads itself from a pasteboard; plain strings never read as URLs. A read
// failure can be injected.
class SimPasteboard final : public platform::Pasteboard {
 public:
  int changeCount() override;
  int clearContents() override;
  bool writeObjects(const std::vector<platform::PasteboardItem>& items) override;
  std::vector<platform::PasteboardItem> pasteboardItems() override;
  std::optional<std::string> stringForType(std::string_view type) override;
  std::optional<std::vector<Url>> readURLObjects(bool fileURLsOnly) override;

  // Every readURLObjects fails (answers nullopt) while this is set.
  void setURLReadsFail(bool fail);

 private:
  mutable std::mutex mutex_;
  int changeCount_ = 0;
  std::vector<platform::PasteboardItem> items_;
  bool urlReadsFail_ = false;
};

}  // namespace velmora::sim
