#pragma once

#include <string>
#include <string_view>

#include "graphics/Color.h"
#include "graphics/Image.h"

namespace velmora::sim {

// The icon the simulated Mac shows for an app bundle that ships no icon image of its own: a rounded
// square in a colour taken from the bundle identifier, with the app's initial in white. The same
// inputs give the same pixels on every run and every machine. `pixelSize` is the side in pixels
// (and in points); nothing is drawn for a size below 1, which gives the empty image.
graphics::Image generatedAppIcon(std::string_view bundleIdentifier, std::string_view name, int pixelSize);

// The square's colour for a bundle identifier.
graphics::Color generatedIconColor(std::string_view bundleIdentifier);

// The letter shown: the name's first character, upper-cased; empty for an empty name.
std::string generatedIconInitial(std::string_view name);

}  // namespace velmora::sim
