#pragma once

// The window-spacing checks against a given frame rule, so that a test can hand them a faulty one.

#include <functional>
#include <optional>
#include <vector>

#include "base/Geometry.h"
#include "selftest/SelfTestReport.h"
#include "windows/WindowSpaceGeometry.h"

namespace velmora::selftest {

using AdjustedFrameRule = std::function<std::optional<Rect>(
    const Rect& window, const std::vector<ReservedStrip>& strips, bool moving)>;

void runWindowSpacingChecks(SelfTestReport& report, const AdjustedFrameRule& adjustedFrame);

}  // namespace velmora::selftest
