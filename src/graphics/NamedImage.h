#pragma once

#include <optional>
#include <string_view>

#include "graphics/Image.h"

namespace velmora::graphics {

// NSImage(named:) for the system's own named images that the program asks for: "NSTrashEmpty" and
// "NSTrashFull". Nothing for any other name. Each image is drawn once and then shared.
std::optional<Image> imageNamed(std::string_view name);

}  // namespace velmora::graphics
