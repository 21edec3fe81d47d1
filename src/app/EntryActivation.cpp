/*
 * An activation gathers the facts of the moment, has planEntryActivation turn them into steps, and
 * performs these in order through the workspace or the hooks. A press in the Dock reports through
 * a completion, which may come after activateEntry has returned, and its handler records the route
 * and shows any alert. An app press that reports unavailable goes on to open the app through the
 * workspace. Route and target live in a shared state that the completions hold weakly.
 */
#include "app/EntryActivation.h"

#include <algorithm>

#include "app/DisplayedEntries.h"
#include "model/CanonicalPath.h"
#include "platform/LaunchServices.h"

namespace velmora {

void showMessage(platform::Services& services, std::string text) {
  // The modal alert runs from the queue, so the caller returns first and is not held up until the
  // alert closes. The text is moved into the closure because the parameter is gone by then.
  services.dispatch.mainQueue().async([&services, text = std::move(text)] {
    services.application.activate(true);
    services.alerts.runModal({"Velmora", text, {}});
  });
}

std::string couldNotOpenMessage(const DockEntry& entry) {
  return "Could not open " + entry.title + ". It may have moved or be unavailable.";
}

// Owned by the one EntryActivation through a shared pointer, so that a weak pointer to it tells a
// late completion whether that object still exists.
struct EntryActivation::State {
  platform::Services& services;
  Hooks hooks;
  std::string lastActivationRoute = ActivationRoute::none;
  std::optional<std::string> lastActivationTarget;
};

namespace {

// The first match in the workspace's order wins when several instances share an identifier. The
// result is a copy, a snapshot that does not follow later changes of the app.
std::optional<platform::RunningApplication> firstRunningWithBundleID(platform::Workspace& workspace,
                                                                     const std::string& bundleID) {
  for (const auto& app : workspace.runningApplications()) {
    if (app.bundleIdentifier == bundleID) return app;
  }
  return std::nullopt;
}

}  // namespace

EntryActivation::EntryActivation(platform::Services& services, Hooks hooks)
    : state_(std::make_shared<State>(State{services, std::move(hooks)})) {}

EntryActivation::~EntryActivation() = default;

const std::string& EntryActivation::lastActivationRoute() const {
  return state_->lastActivationRoute;
}
const std::optional<std::string>& EntryActivation::lastActivationTarget() const {
  return state_->lastActivationTarget;
}

void EntryActivation::addDiagnostics(DiagnosticsKeys& keys) const {
  keys.set("lastActivationRoute", lastActivationRoute());
  keys.set("lastActivationTarget", lastActivationTarget().value_or(""));
}

void EntryActivation::activateEntry(const DockEntry& entry, bool honoringModifiers) {
  const Hooks& hooks = state_->hooks;
  ActivationFacts facts;
  facts.honoringModifiers = honoringModifiers;
  // Without honoringModifiers the flags stay 0 and the hook is not asked.
  if (honoringModifiers && hooks.modifierFlags) facts.modifierFlags = hooks.modifierFlags();
  if (entry.kind == DockEntryKind::folder && hooks.hasStackAnchor)
    facts.stackAnchorFound = hooks.hasStackAnchor(entry);
  if (entry.kind == DockEntryKind::app && entry.bundleID) {
    if (auto app = firstRunningWithBundleID(state_->services.workspace, *entry.bundleID)) {
      // Left as nullopt when no app matches, which the plan keeps apart from false: only a
      // running, visible app can be hidden by an Option-click.
      facts.runningAppHidden = app->isHidden;
    }
  }
  // Steps are started one after another without waiting for a press to report. A Command-Option
  // click thus hides the other apps first and then presses the entry's tile.
  for (ActivationStep step : planEntryActivation(entry, facts)) perform(step, entry);
}

// The steps dereference the entry's URL or bundle identifier unchecked; planEntryActivation emits
// such a step only after testing that the field is set.
void EntryActivation::perform(ActivationStep step, const DockEntry& entry) {
  platform::Services& services = state_->services;
  const Hooks& hooks = state_->hooks;
  std::weak_ptr<State> weak = state_;
  switch (step) {
    case ActivationStep::pressHandoffItem: {
      // The closure captures a raw `this`, so it must see the state alive before calling the
      // handler. The state dies with this object, and both are used on the main thread only.
      auto done = [this, weak](NativeDockActivationResult result) {
        if (weak.lock()) handleHandoffResult(result);
      };
      if (hooks.activateNativeItem) return hooks.activateNativeItem(entry, done);
      return done(NativeDockActivationResult::unavailable);
    }
    case ActivationStep::toggleStack:
      if (hooks.toggleStack) hooks.toggleStack(entry);
      return;
    case ActivationStep::revealInFinder:
      services.workspace.activateFileViewerSelecting({*entry.url});
      return;
    case ActivationStep::hideOtherApps:
      for (const auto& app : regularRunningApplications(services.workspace.runningApplications(),
                                                        services.mainBundle.bundleIdentifier())) {
        // Both sides are optionals: an app without an identifier differs from an entry that has
        // one, and is hidden too.
        if (app.bundleIdentifier != entry.bundleID) services.workspace.hide(app.processIdentifier);
      }
      return;
    case ActivationStep::hideApp:
      if (auto app = firstRunningWithBundleID(services.workspace, *entry.bundleID)) {
        services.workspace.hide(app->processIdentifier);
      }
      return;
    case ActivationStep::restoreWindow: {
      // The target is set before the press and the route only when the press reports, so in
      // between the route is still that of the previous activation.
      state_->lastActivationTarget = entry.id;
      auto done = [this, weak](NativeDockActivationResult result) {
        if (weak.lock()) handleWindowRestoreResult(result);
      };
      if (hooks.activateNativeWindow) return hooks.activateNativeWindow(entry, done);
      return done(NativeDockActivationResult::unavailable);
    }
    case ActivationStep::activateThroughDock: {
      state_->lastActivationTarget = canonicalPath(*entry.url, services.files);
      // The entry is captured by value because the caller's reference may have ended when the
      // press reports, and the fallback still needs its URL and bundle identifier.
      auto done = [this, weak, entry](NativeDockActivationResult result) {
        if (weak.lock()) handleActivationResult(result, entry);
      };
      if (hooks.activateThroughNativeDock) return hooks.activateThroughNativeDock(entry, done);
      return done(NativeDockActivationResult::unavailable);
    }
    case ActivationStep::openURL:
      // Only an open refused at once is reported here, by the returned bool.
      if (!services.workspace.open(*entry.url)) showMessage(services, couldNotOpenMessage(entry));
      return;
  }
}

void EntryActivation::handleActivationResult(NativeDockActivationResult result, const DockEntry& entry) {
  switch (result) {
    case NativeDockActivationResult::activated:
      state_->lastActivationRoute = ActivationRoute::nativeDock;
      return;
    case NativeDockActivationResult::unavailable:
      state_->lastActivationRoute = ActivationRoute::workspaceFallback;
      openApplicationFallback(entry);
      return;
    // The press may have taken effect, so the app is not opened a second time through the
    // workspace; the user is told to look first.
    case NativeDockActivationResult::unconfirmed:
      state_->lastActivationRoute = ActivationRoute::nativeUnconfirmed;
      showMessage(state_->services, ActivationMessage::appUnconfirmed);
      return;
  }
}

void EntryActivation::handleWindowRestoreResult(NativeDockActivationResult result) {
  switch (result) {
    case NativeDockActivationResult::activated:
      state_->lastActivationRoute = ActivationRoute::nativeWindowDock;
      break;
    case NativeDockActivationResult::unavailable:
      state_->lastActivationRoute = ActivationRoute::nativeWindowUnavailable;
      showMessage(state_->services, ActivationMessage::windowUnavailable);
      break;
    case NativeDockActivationResult::unconfirmed:
      state_->lastActivationRoute = ActivationRoute::nativeWindowUnconfirmed;
      showMessage(state_->services, ActivationMessage::windowUnconfirmed);
      break;
  }
  // Called for all three results, and last, so that whatever it writes already contains the new
  // route.
  if (state_->hooks.windowRestoreReported) state_->hooks.windowRestoreReported();
}

// Handoff presses leave route and target untouched; success is silent.
void EntryActivation::handleHandoffResult(NativeDockActivationResult result) {
  if (result == NativeDockActivationResult::unavailable) {
    showMessage(state_->services, ActivationMessage::handoffUnavailable);
  } else if (result == NativeDockActivationResult::unconfirmed) {
    showMessage(state_->services, ActivationMessage::handoffUnconfirmed);
  }
}

void EntryActivation::openApplicationFallback(const DockEntry& entry) {
  if (!entry.url) return;
  platform::Services& services = state_->services;
  std::optional<platform::RunningApplication> running;
  if (entry.bundleID) running = firstRunningWithBundleID(services.workspace, *entry.bundleID);
  // The bundle's location is the second way to find the running app, for an entry without an
  // identifier or one that matches nothing. Both URLs are standardized, so that differences in
  // spelling such as a "." component do not prevent a match.
  if (!running) {
    const Url wanted = entry.url->standardized();
    for (const auto& app : services.workspace.runningApplications()) {
      if (app.bundleURL && app.bundleURL->standardized() == wanted) {
        running = app;
        break;
      }
    }
  }
  // Unhiding comes before the open request and needs a running process; an app that is not running
  // is simply launched below.
  if (running) services.workspace.unhide(running->processIdentifier);

  platform::OpenConfiguration configuration;
  configuration.activates = true;
  // The answer may come on any queue; showMessage takes it to the main one.
  services.workspace.openApplication(*entry.url, configuration,
                                     [weak = std::weak_ptr<State>(state_)](auto, std::optional<Error> error) {
                                       // The locked pointer keeps the state, and with it the
                                       // reference to the services, valid while the message is
                                       // queued.
                                       auto state = weak.lock();
                                       if (state && error) showMessage(state->services, error->description);
                                     });
}

}  // namespace velmora
