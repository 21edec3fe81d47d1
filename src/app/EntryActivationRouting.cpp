/*
 * The plan is built by elimination: cases that stand alone return at once, while the rest collect
 * steps that may combine. No call leaves these functions with a side effect, so the caller
 * performs the steps.
 */
#include "app/EntryActivationRouting.h"

namespace velmora {

std::vector<ActivationStep> planEntryActivation(const DockEntry& entry, const ActivationFacts& facts) {
  if (entry.kind == DockEntryKind::handoff) return {ActivationStep::pressHandoffItem};

  const bool command =
      facts.honoringModifiers && (facts.modifierFlags & platform::ModifierFlag::command) != 0;
  const bool option = facts.honoringModifiers && (facts.modifierFlags & platform::ModifierFlag::option) != 0;

  // Command-click opens the folder itself; otherwise a folder toggles its stack where a bar shows it.
  if (entry.kind == DockEntryKind::folder && !command && facts.stackAnchorFound)
    return {ActivationStep::toggleStack};

  std::vector<ActivationStep> steps;
  if (entry.kind == DockEntryKind::app) {
    if (command && !option && entry.url) return {ActivationStep::revealInFinder};
    // Added without returning, so an app with a URL yields hideOtherApps and then
    // activateThroughDock; without a URL, only the hiding remains.
    if (option && command && entry.bundleID) steps.push_back(ActivationStep::hideOtherApps);
    // Comparing with false excludes nullopt, so an app that is not running falls through and is
    // opened.
    if (option && !command && entry.bundleID && facts.runningAppHidden == false)
      return {ActivationStep::hideApp};
  }

  // Tested before the URL, since a window entry is restored even without one.
  if (entry.kind == DockEntryKind::window) {
    steps.push_back(ActivationStep::restoreWindow);
  } else if (!entry.url) {
    // Spacers, separators and anything else without a URL: nothing to open.
  } else if (entry.kind == DockEntryKind::app) {
    steps.push_back(ActivationStep::activateThroughDock);
  } else {
    steps.push_back(ActivationStep::openURL);
  }
  return steps;
}

std::optional<std::size_t> stackAnchorSurface(const std::vector<StackAnchorCandidate>& surfaces,
                                              Point pointer) {
  for (std::size_t index = 0; index < surfaces.size(); ++index) {
    if (surfaces[index].showsEntry && surfaces[index].panelFrame.contains(pointer)) return index;
  }
  // Covers a pointer away from every bar showing the entry, as with keyboard activation.
  for (std::size_t index = 0; index < surfaces.size(); ++index) {
    if (surfaces[index].showsEntry) return index;
  }
  return std::nullopt;
}

}  // namespace velmora
