/*
 * Checks the two halves of window memory: where a remembered window goes on the displays present
 * now, and which live window belongs to which remembered one. The displays and remembered windows
 * are built once and shared read-only by the checks. In both halves an empty result is a required
 * answer, meaning that the window is left alone when the display, the geometry or the identity is
 * not certain.
 */
#include <cstddef>
#include <map>

#include "selftest/SelfTestGroups.h"
#include "windows/AppPlacementGeometry.h"

namespace velmora::selftest {

namespace {

using WindowMap = std::map<std::size_t, std::size_t>;

// Inside `area`, edges touching it included.
bool within(const Rect& frame, const Rect& area) {
  return frame.origin.x >= area.origin.x && frame.origin.y >= area.origin.y &&
         frame.origin.x + frame.size.width <= area.origin.x + area.size.width &&
         frame.origin.y + frame.size.height <= area.origin.y + area.size.height;
}

}  // namespace

void runWindowMemoryChecks(SelfTestReport& report) {
  using AppPlacementGeometry::matchWindows;
  using AppPlacementGeometry::restoredFrame;

  const PlacementDisplay primary{"primary", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 795)};
  const PlacementDisplay external{"external", Rect(1440, -100, 1920, 1080), Rect(1440, -75, 1920, 1055)};
  // The external display after it was moved left of the primary one and turned to portrait, and
  // after its resolution was lowered.
  const PlacementDisplay externalMoved{"external", Rect(-1080, 0, 1080, 1920), Rect(-1080, 25, 1080, 1895)};
  // Usable area of 640 by 405, smaller than the saved 800 by 600 in both directions, so neither
  // saved dimension can survive.
  const PlacementDisplay externalSmall{"external", Rect(0, 0, 640, 480), Rect(0, 25, 640, 405)};

  // Each remembered window is tied to the "external" identifier and to that display's original
  // usable frame, whatever displays a check later offers.
  auto remembered = [&](std::string title, std::optional<std::string> document, Rect frame) {
    return RememberedAppWindow{std::move(title), std::move(document), "external", frame,
                               external.usableFrame};
  };
  // Lies wholly inside the external usable frame, 192 right of its left edge and 211 below its
  // top, so an unchanged display needs no correction.
  const Rect savedFrame(1632, 136, 800, 600);
  const RememberedAppWindow one = remembered("One", std::nullopt, savedFrame);
  const RememberedAppWindow invalid = remembered("Invalid", std::nullopt, Rect(0, 0, -1, 500));
  const RememberedAppWindow two = remembered("Two", std::nullopt, savedFrame);
  const RememberedAppWindow firstDocument = remembered("One", "file:///tmp/first.txt", savedFrame);
  const RememberedAppWindow secondDocument = remembered("One", "file:///tmp/second.txt", savedFrame);

  report.checkSucceeds("saved app returns to the same external display and exact usable position", [&] {
    auto frame = restoredFrame(one, {primary, external});
    return frame && frame->origin == savedFrame.origin && frame->size == savedFrame.size;
  });
  report.checkSucceeds("a disconnected saved monitor never redirects a window to an arbitrary display",
                       [&] { return !restoredFrame(one, {primary}); });
  report.checkSucceeds("display movement and rotation keep the restored window inside that same monitor",
                       [&] {
                         // The saved x of 1632 is far outside the moved display, which now spans
                         // -1080 to 0, so returning the saved frame unchanged would fail. The 800
                         // by 600 size still fits; only containment is required, not one exact
                         // position.
                         auto frame = restoredFrame(one, {primary, externalMoved});
                         return frame && within(*frame, externalMoved.usableFrame);
                       });
  report.checkSucceeds(
      "a lower-resolution monitor constrains an oversized remembered window to its usable area", [&] {
        auto frame = restoredFrame(one, {externalSmall});
        return frame && frame->size == Size{640, 405};
      });
  report.checkSucceeds("corrupted saved geometry cannot resize a window",
                       [&] { return !restoredFrame(invalid, {external}); });

  // `expected` pairs positions in `live` with positions in `saved`, and the whole map is compared,
  // so an extra pair fails as surely as a missing one. The reference captures are sound because
  // checkSucceeds runs the lambda before it returns.
  auto matches = [&](std::string_view sentence, const std::vector<PlacementWindowIdentity>& live,
                     const std::vector<RememberedAppWindow>& saved, const WindowMap& expected) {
    report.checkSucceeds(sentence, [&] { return matchWindows(live, saved) == expected; });
  };
  matches("reordered unique windows map to their saved identities instead of ordinal positions",
          {{"Two", std::nullopt}, {"One", std::nullopt}}, {one, two}, {{0, 1}, {1, 0}});
  // Neither window may be paired here; a partial map with one guessed pair would fail too.
  matches("same-title multi-window ambiguity never chooses a window arbitrarily",
          {{"One", std::nullopt}, {"One", std::nullopt}}, {one, one}, {});
  matches("same-title documents are matched by their distinct exact document URLs",
          {{"One", "file:///tmp/second.txt"}, {"One", "file:///tmp/first.txt"}},
          {firstDocument, secondDocument}, {{0, 1}, {1, 0}});
  // With one window on each side the pairing holds although "New document" and "One" differ.
  matches("a single new app window can remember the app location after its title changes",
          {{"New document", std::nullopt}}, {one}, {{0, 0}});
  matches("one unnamed startup window cannot select arbitrarily among several saved windows",
          {{"", std::nullopt}}, {one, two}, {});
}

}  // namespace velmora::selftest
