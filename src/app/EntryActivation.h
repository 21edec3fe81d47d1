#pragma once

// The application delegate's activateEntry: the routing of EntryActivationRouting.h carried out over
// the workspace and the presses in Apple's Dock, with the route and target it records for the
// diagnostics file; and showMessage, the one alert for failures the user should hear of.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/EntryActivationRouting.h"
#include "base/DiagnosticsKeys.h"
#include "live/NativeDockActivation.h"
#include "model/DockEntry.h"
#include "platform/Services.h"

namespace velmora {

// Shows `text` in one modal alert titled "Velmora", after bringing this application forward. Always
// later, on the main queue, whatever thread calls it; `services` must outlive that.
void showMessage(platform::Services& services, std::string text);

// The alert texts of activation failures.
namespace ActivationMessage {
inline constexpr const char* appUnconfirmed =
    "macOS did not confirm that the app opened. Check its windows before clicking again.";
inline constexpr const char* windowUnavailable =
    "That minimized window is no longer available in Apple's Dock. Refresh Velmora and try again.";
inline constexpr const char* windowUnconfirmed =
    "macOS did not confirm that the window was restored. Check its current state before clicking again.";
inline constexpr const char* handoffUnavailable = "This Handoff item is no longer available in Apple's Dock.";
inline constexpr const char* handoffUnconfirmed =
    "macOS did not confirm the Handoff action. Check the app before trying again.";
}  // namespace ActivationMessage

// "Could not open <title>. It may have moved or be unavailable."
std::string couldNotOpenMessage(const DockEntry& entry);

// Main thread only. The completions it hands out hold it weakly and do nothing once it is gone.
class EntryActivation {
 public:
  using PressCompletion = std::function<void(NativeDockActivationResult)>;
  using Press = std::function<void(const DockEntry&, PressCompletion)>;

  // What the activation asks of the rest of the application. A press that is not given reports
  // `unavailable` at once.
  struct Hooks {
    // NSEvent.modifierFlags: the keys held now.
    std::function<platform::ModifierFlags()> modifierFlags;
    // Whether some bar has a tile for the folder entry (stackAnchorSurface), and the toggle there:
    // close the open stack, or open this entry's at that tile for its bar's edge.
    std::function<bool(const DockEntry&)> hasStackAnchor;
    std::function<void(const DockEntry&)> toggleStack;
    // activateThroughNativeDock of the badge reader, activateNativeWindow of the window provider,
    // activateNativeItem of the item provider.
    Press activateThroughNativeDock;
    Press activateNativeWindow;
    Press activateNativeItem;
    // After a window restore reported and its route was recorded: a fresh minimized-window read (when
    // the runtime runs) and the diagnostics write.
    std::function<void()> windowRestoreReported;
  };

  EntryActivation(platform::Services& services, Hooks hooks);
  ~EntryActivation();
  EntryActivation(const EntryActivation&) = delete;
  EntryActivation& operator=(const EntryActivation&) = delete;

  void activateEntry(const DockEntry& entry, bool honoringModifiers);

  // The results of the three presses.
  void handleActivationResult(NativeDockActivationResult result, const DockEntry& entry);
  void handleWindowRestoreResult(NativeDockActivationResult result);
  void handleHandoffResult(NativeDockActivationResult result);
  // Opens an app entry through the workspace and brings it forward, unhiding it first.
  void openApplicationFallback(const DockEntry& entry);

  // "none" until an app or window activation reports; a route word afterwards.
  const std::string& lastActivationRoute() const;
  // The canonical path of the last app activated, or the id of the last window restored.
  const std::optional<std::string>& lastActivationTarget() const;
  // "lastActivationRoute" and "lastActivationTarget" (the empty string when there is none) of the
  // diagnostics file.
  void addDiagnostics(DiagnosticsKeys& keys) const;

 private:
  struct State;
  void perform(ActivationStep step, const DockEntry& entry);

  std::shared_ptr<State> state_;
};

}  // namespace velmora
