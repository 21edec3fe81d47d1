#pragma once

// A picture of what the simulated Mac's displays show: the desktop, other processes' windows as
// plain shapes and our own windows' contents, in window-stack order at each display's scale. For
// looking at a run, not for pixel-exact captures.

#include <cstddef>
#include <filesystem>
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

// An alert panel: the application's symbol, the message, the informative text and the buttons (the
// first is the default one); "OK" when the alert has none.
std::optional<graphics::Image> renderAlert(const platform::AlertContent& alert);

}  // namespace velmora::sim
