#pragma once

// `--render-badge-fixtures`: the eight sample badges drawn into a PNG file, for a look at the badge
// drawing without a Dock. No application object is made.

#include <iosfwd>
#include <string>

#include "ui/DockBadgePainter.h"

namespace velmora {

// Draws the fixtures and writes them to `imagePath` (a relative path is taken from the working
// directory). 0 when written; otherwise one line naming the file and the error's description goes to
// `errors` and the status is 1.
int renderBadgeFixturesMode(const std::string& imagePath, const DockBadgePainter::FixtureHost& host,
                            std::ostream& errors);

}  // namespace velmora
