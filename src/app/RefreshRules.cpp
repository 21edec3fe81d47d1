/*
 * Turns the values gathered for a refresh into its decisions, without reading any setting or
 * screen itself. The guards come first, then the edge and the target screens; these feed the
 * signature, whose text changes when something the bars show has changed. The only state is the
 * memo, which the caller owns and passes in.
 */
#include "app/RefreshRules.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "app/Diagnostics.h"

namespace velmora {

bool shouldSkipRefresh(const RefreshGuards& guards) {
  return !guards.runtimeStarted || guards.barsHeld || guards.pressedMouseButtons != 0;
}

DockEdge effectiveEdge(const std::optional<std::string>& edgeOverride, DockEdge dockOrientation) {
  if (edgeOverride && *edgeOverride != "match") return parseDockEdge(*edgeOverride);
  return dockOrientation;
}

std::vector<std::size_t> targetScreenIndexes(const std::vector<DisplayChoice>& screens, bool preview,
                                             const std::optional<std::string>& targetDisplay) {
  std::vector<std::size_t> indexes;
  if (preview) {
    if (!screens.empty()) indexes.push_back(0);
    return indexes;
  }
  std::set<std::string> chosen;
  for (const auto& display : DockLayout::targetDisplays(screens, targetDisplay.value_or("auto")))
    chosen.insert(display.id);
  // Walking screens, not the chosen set, keeps the system's order: with screens A, B, C and the
  // choice {C, A} the result is 0, 2.
  for (std::size_t index = 0; index < screens.size(); ++index) {
    if (chosen.contains(screens[index].id)) indexes.push_back(index);
  }
  return indexes;
}

std::string refreshSignature(const RefreshSignatureParts& parts) {
  std::string signature = parts.preferencesSignature;

  for (std::size_t index = 0; index < parts.entries.size(); ++index) {
    if (index > 0) signature += ',';
    signature += parts.entries[index].id + ':' + parts.entries[index].title;
  }

  // Every copy counts: two instances of one app becoming one is a change.
  std::vector<std::string_view> running(parts.runningBundleIDs.begin(), parts.runningBundleIDs.end());
  // Sorted so that the order in which apps are listed does not count: y, x, x and x, y, x both
  // give "x,x,y". The views point into parts, which outlives them.
  std::sort(running.begin(), running.end());
  for (std::size_t index = 0; index < running.size(); ++index) {
    if (index > 0) signature += ',';
    signature += running[index];
  }

  signature += parts.frontmostBundleID.value_or("");
  signature += dockEdgeName(parts.edge);
  signature += parts.autoHide ? "true" : "false";
  signature += parts.targetDisplay.value_or("auto");

  for (std::size_t index = 0; index < parts.targetDisplays.size(); ++index) {
    if (index > 0) signature += ';';
    const SignatureDisplay& display = parts.targetDisplays[index];
    signature += display.id + frameText(display.frame) + frameText(display.visibleFrame);
  }
  return signature;
}

const std::string& refreshSignature(const RefreshSignatureParts& parts, RefreshSignatureMemo& memo) {
  if (memo.parts != parts) {
    // Cleared before the signature is replaced, so that a copy of the parts that throws leaves the
    // memo empty, never old parts beside a new signature. An empty memo differs from any parts,
    // which also makes the first call write. The returned reference changes with the next rewrite.
    memo.parts.reset();
    memo.signature = refreshSignature(parts);
    memo.parts = parts;
  }
  return memo.signature;
}

StatusButtonState statusButtonState(bool manuallyHidden, bool hasTargetScreens, std::size_t surfaceCount) {
  StatusButtonState state;
  state.appearsDisabled = manuallyHidden || !hasTargetScreens;
  // Hiding by hand greys the button but leaves the tooltip: two hidden bars still read "2
  // display(s)".
  state.toolTip = hasTargetScreens ? "Velmora — " + std::to_string(surfaceCount) + " display(s)"
                                   : "Velmora — waiting for an additional display";
  return state;
}

}  // namespace velmora
