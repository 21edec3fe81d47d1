#pragma once

// A picture of what the simulated Mac's displays show: the desktop, other processes' windows as
// plain shapes and our own windows' contents, in window-stack order at each display's scale. For
// looking at a run, not for pixel-exact captures.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "graphics/Image.h"
#include "platform/Alerts.h"

namespace velmora::sim {

class SimulatedMac;

// One display, pixel for pixel at its scale; nothing when there is no display at that index.
std::optional<graphics::Image> renderDisplay(SimulatedMac& mac, std::size_t displayIndex);

// Writes "display-<n>.png" (n from 1) into `folder` for every display. nullopt when every picture was
// written; otherwise the first that was not, and why ("display-1.png: No space left on device").
std::optional<std::string> renderAllDisplays(SimulatedMac& mac, const std::filesystem::path& folder);

// Pictures of every display written to a folder as renderAllDisplays writes them, whenever what the
// displays show changed, at most once every kInterval seconds of the main queue's clock, and once more
// when the application terminates. Nothing is drawn while nothing changes. A folder that cannot be
// made or written is reported once.
class DisplayPictures {
 public:
  static constexpr double kInterval = 0.25;

  DisplayPictures(SimulatedMac& mac, std::filesystem::path folder,
                  std::function<void(const std::string&)> report);
  ~DisplayPictures();
  DisplayPictures(const DisplayPictures&) = delete;
  DisplayPictures& operator=(const DisplayPictures&) = delete;

  // What hands the windows' waiting contents to the window server before each picture; empty once the
  // windows are gone.
  void setDraw(std::function<void()> draw);
  // Something a display shows changed; from any thread.
  void changed();
  // Writes the pictures now when anything changed since the last ones.
  void writeIfChanged();
  int writes() const;

 private:
  SimulatedMac& mac_;
  const std::filesystem::path folder_;
  const std::function<void(const std::string&)> report_;
  bool reported_ = false;
  mutable std::mutex mutex_;
  std::function<void()> draw_;
  bool changed_ = true;
  bool scheduled_ = false;
  int writes_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// An alert panel: the application's symbol, the message, the informative text and the buttons (the
// first is the default one); "OK" when the alert has none.
std::optional<graphics::Image> renderAlert(const platform::AlertContent& alert);

}  // namespace velmora::sim
