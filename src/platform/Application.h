#pragma once

// NSApplication as the program uses it: the shared application object of a normal run (and of the
// tool modes that need a run loop), its delegate's launch and termination callbacks, the activation
// policy and activation. Main thread only.

#include <memory>

#include "platform/Workspace.h"

namespace velmora::platform {

// NSApplicationDelegate: the callbacks the application object makes, on the main thread.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  // applicationDidFinishLaunching(_:): the application is ready; its run loop is about to run.
  virtual void applicationDidFinishLaunching() {}
  // applicationWillTerminate(_:): the last call before `run` returns.
  virtual void applicationWillTerminate() {}
  // applicationShouldHandleReopen(_:hasVisibleWindows:): the user opened the running application
  // again (from Finder, for instance); true lets the application do its default reopen.
  virtual bool applicationShouldHandleReopen(bool /*hasVisibleWindows*/) { return true; }
};

class Application {
 public:
  virtual ~Application() = default;

  // NSApplication.delegate. The application refers to its delegate weakly: whoever sets it keeps it
  // alive. An expired or absent delegate is simply not called.
  virtual void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) = 0;

  // NSApplication.run(): finishes launching (the delegate's applicationDidFinishLaunching), then
  // services the main run loop until `terminate`; returns after applicationWillTerminate. Runs once.
  virtual void run() = 0;
  // NSApplication.terminate(_:): calls applicationWillTerminate once and makes `run` return; called
  // before `run`, that `run` returns at once without launching.
  virtual void terminate() = 0;
  // Whether `run` is servicing the run loop (launching finished and no terminate yet).
  virtual bool isRunning() = 0;

  // NSApplication.setActivationPolicy(_:): false when the policy cannot be taken.
  virtual bool setActivationPolicy(ActivationPolicy policy) = 0;
  virtual ActivationPolicy activationPolicy() = 0;

  // NSApplication.activate(ignoringOtherApps:): makes this application the frontmost one.
  virtual void activate(bool ignoringOtherApps) = 0;
  // NSApplication.isActive.
  virtual bool isActive() = 0;
};

}  // namespace velmora::platform
