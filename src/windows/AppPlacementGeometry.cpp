/*
 * Carries a remembered window frame over to a display whose usable area may have changed since,
 * pairs live windows with remembered ones, and picks the display a frame is recorded against. A
 * restore pairs its windows with matchWindows and then asks restoredFrame for a target, while
 * framesMatch tells whether a window has stayed put or arrived; savingDisplay serves the recording
 * side. Nothing here keeps state, and callers skip a window that gets no answer.
 */
#include "windows/AppPlacementGeometry.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace AppPlacementGeometry {

namespace {

// Where the window stood between the edges of its usable area along one axis: 0 flush with the
// start, 1 flush with the end.
double relativePosition(double windowStart, double windowLength, double areaStart, double areaLength) {
  const double room = areaLength - windowLength;
  // Written as a negation so that NaN lands here too, along with a window as large as its area or
  // larger. It also keeps the divisor below above 1.
  if (!(room > 1)) return 0;
  return std::clamp((windowStart - areaStart) / room, 0.0, 1.0);
}

}  // namespace

bool isUsableRect(const Rect& rect) {
  return std::isfinite(rect.minX()) && std::isfinite(rect.minY()) && std::isfinite(rect.width()) &&
         std::isfinite(rect.height()) && rect.width() > 1 && rect.height() > 1;
}

std::optional<Rect> restoredFrame(const RememberedAppWindow& saved,
                                  const std::vector<PlacementDisplay>& displays) {
  if (!isUsableRect(saved.frame) || !isUsableRect(saved.usableFrame)) return std::nullopt;
  auto display = std::find_if(displays.begin(), displays.end(), [&](const PlacementDisplay& candidate) {
    return candidate.id == saved.displayID;
  });
  if (display == displays.end()) return std::nullopt;
  if (!isUsableRect(display->usableFrame) || !isUsableRect(display->frame)) return std::nullopt;
  const Rect area = display->usableFrame.intersection(display->frame);
  if (!isUsableRect(area)) return std::nullopt;

  // A window larger than today's area shrinks to it; the leftover room in the formulas below is
  // then 0 and the window starts at the area's edge.
  const double width = std::min(saved.frame.width(), area.width());
  const double height = std::min(saved.frame.height(), area.height());
  // Example: a window 200 wide at x 600 in an area from 0 to 1000 has 800 of room, so rx is 0.75.
  // In an area from 100 to 1700 it goes to 100 + 1400 * 0.75 = 1150.
  const double rx = relativePosition(saved.frame.minX(), saved.frame.width(), saved.usableFrame.minX(),
                                     saved.usableFrame.width());
  const double ry = relativePosition(saved.frame.minY(), saved.frame.height(), saved.usableFrame.minY(),
                                     saved.usableFrame.height());
  // std::round takes halves away from zero.
  const double x = std::round(area.minX() + (area.width() - width) * rx);
  const double y = std::round(area.minY() + (area.height() - height) * ry);
  return Rect(x, y, width, height);
}

std::map<std::size_t, std::size_t> matchWindows(const std::vector<PlacementWindowIdentity>& live,
                                                const std::vector<RememberedAppWindow>& saved) {
  // Titles and documents are not compared here, so a lone window is paired even when its title has
  // changed.
  if (live.size() == 1 && saved.size() == 1) return {{0, 0}};

  std::map<std::size_t, std::size_t> claims;
  std::map<std::size_t, int> claimants;  // saved index to the number of live windows claiming it
  for (std::size_t l = 0; l < live.size(); ++l) {
    const PlacementWindowIdentity& window = live[l];
    std::vector<std::size_t> candidates;
    if (window.document) {
      const auto sameDocument = std::count_if(
          live.begin(), live.end(),
          [&](const PlacementWindowIdentity& other) { return other.document == window.document; });
      // The count includes the window itself, so 1 means that no other live window shows this
      // document.
      if (sameDocument != 1) continue;
      for (std::size_t j = 0; j < saved.size(); ++j) {
        if (saved[j].document == window.document) candidates.push_back(j);
      }
    } else if (!window.title.empty()) {
      const auto sameTitle =
          std::count_if(live.begin(), live.end(), [&](const PlacementWindowIdentity& other) {
            // Windows with a document are left out on both sides, so one that happens to carry the
            // same title does not make this title ambiguous.
            return !other.document && other.title == window.title;
          });
      if (sameTitle != 1) continue;
      for (std::size_t j = 0; j < saved.size(); ++j) {
        if (!saved[j].document && saved[j].title == window.title) candidates.push_back(j);
      }
    }
    // A window with neither document nor title arrives here without candidates and stays unpaired.
    if (candidates.size() != 1) continue;
    claims[l] = candidates.front();
    ++claimants[candidates.front()];
  }
  // No remembered window is ever given to two live ones.
  std::erase_if(claims, [&](const auto& claim) { return claimants[claim.second] > 1; });
  return claims;
}

}  // namespace AppPlacementGeometry

bool framesMatch(const Rect& a, const Rect& b) {
  // The bound is inclusive and does not chain: 100 matches 102 and 102 matches 104, but 100 does
  // not match 104.
  auto near = [](double p, double q) { return std::abs(p - q) <= 2; };
  return near(a.minX(), b.minX()) && near(a.minY(), b.minY()) && near(a.width(), b.width()) &&
         near(a.height(), b.height());
}

std::optional<PlacementDisplay> savingDisplay(const Rect& frame,
                                              const std::vector<PlacementDisplay>& displays) {
  if (displays.empty()) return std::nullopt;
  auto overlap = [&](const PlacementDisplay& display) {
    const Rect shared = frame.intersection(display.frame);
    return shared.isNull() ? 0.0 : shared.width() * shared.height();
  };
  std::size_t best = 0;
  double bestOverlap = overlap(displays.front());
  for (std::size_t i = 1; i < displays.size(); ++i) {
    const double area = overlap(displays[i]);
    if (area > bestOverlap) {
      best = i;
      bestOverlap = area;
    }
  }
  // Example: a 1000 by 800 window with 450 of its width on one display and 350 on another has a
  // best overlap of 360000, under the 400000 needed, so it gets none.
  if (!(bestOverlap >= 0.5 * frame.width() * frame.height())) return std::nullopt;
  return displays[best];
}

}  // namespace velmora
