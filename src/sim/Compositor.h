#pragma once

// A picture of what the simulated Mac's displays show: the desktop, other processes' windows as
// plain shapes and our own windows' contents, in window-stack order at each display's scale. For
// looking at a run, not for pixel-exact captures.

#include <cstddef>
#include <filesystem>
#include <optional>

#include "kit/Image.h"

namespace velmora::sim {

class SimulatedMac;

// One display, pixel for pixel at its scale; nothing when there is no display at that index.
std::optional<kit::Image> renderDisplay(SimulatedMac& mac, std::size_t displayIndex);

// Writes "display-<n>.png" (n from 1) into `folder` for every display; false when a picture could
// not be made or written.
bool renderAllDisplays(SimulatedMac& mac, const std::filesystem::path& folder);

}  // namespace velmora::sim
