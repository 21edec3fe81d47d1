/*
 * Takes the simulated program through a single life: its process enters the process table, the
 * delegate is told, the main loop is serviced and the process leaves the table. The flags ran_,
 * launched_, running_ and terminated_ decide which calls still have an effect. terminate only
 * raises its flag, tells the listeners and stops the loop; run then returns from the loop and
 * removes the process itself.
 */
#include "sim/SimApplication.h"

#include <algorithm>

#include "sim/RealDispatch.h"
#include "sim/VirtualDispatch.h"

namespace velmora::sim {

SimApplication::SimApplication(platform::Dispatch& dispatch, ProcessTable& processes,
                               int ownProcessIdentifier, SimMainBundle& bundle)
    : dispatch_(dispatch),
      processes_(processes),
      ownProcessIdentifier_(ownProcessIdentifier),
      bundle_(bundle) {}

SimApplication::~SimApplication() = default;

void SimApplication::setDelegate(std::weak_ptr<platform::ApplicationDelegate> delegate) {
  ++calls_;
  delegate_ = std::move(delegate);
}

void SimApplication::setRunLoopDriver(RunLoopDriver driver) {
  driver_ = std::move(driver);
}

void SimApplication::run() {
  ++calls_;
  if (ran_) return;
  ran_ = true;
  // A terminate that came before run leaves nothing to start: the process never enters the table
  // and the delegate hears of no launch.
  if (terminated_) return;

  platform::RunningApplication own;
  own.bundleIdentifier = bundle_.bundleIdentifier();
  own.bundleURL = Url::fileURL(bundle_.bundlePath(), true);
  auto name = bundle_.objectForInfoDictionaryKey("CFBundleName");
  own.localizedName =
      name && name->isString() ? *name->string() : own.bundleURL->deletingPathExtension().lastPathComponent();
  own.activationPolicy = policy_;
  own.launchDate = dispatch_.wallNow();
  // The policy stored so far goes in with the launch. Until launched_ is set, setActivationPolicy
  // only stores its value, since the table has no entry to change.
  processes_.launchReserved(ownProcessIdentifier_, std::move(own));
  launched_ = true;

  if (auto delegate = delegate_.lock()) delegate->applicationDidFinishLaunching();
  // The delegate may terminate while it finishes launching. running_ is still false then, so
  // terminate stops no loop, and none may be entered here.
  if (!terminated_) {
    running_ = true;
    runLoop();
    running_ = false;
  }
  processes_.terminate(ownProcessIdentifier_);
}

void SimApplication::runLoop() {
  if (driver_.run) {
    driver_.run();
    return;
  }
  if (auto* real = dynamic_cast<RealDispatch*>(&dispatch_)) {
    real->run();
    return;
  }
  auto* virtualClock = dynamic_cast<VirtualDispatch*>(&dispatch_);
  if (!virtualClock) return;
  const double end = virtualClock->now() + virtualRunLimit_;
  while (!terminated_) {
    auto next = virtualClock->nextDueTime();
    // With the clock at 100 and the limit at 3600, a block due at 3700 still runs and one due at
    // 3701 ends the loop.
    if (!next || *next > end) break;
    // An overdue block gives a negative difference, which becomes an advance of zero.
    virtualClock->advance(std::max(0.0, *next - virtualClock->now()));
  }
}

void SimApplication::terminate() {
  ++calls_;
  // The exchange lets one caller through, so the observer and the delegate hear of termination
  // once.
  if (terminated_.exchange(true)) return;
  if (terminating_) terminating_();
  if (auto delegate = delegate_.lock()) delegate->applicationWillTerminate();
  if (!running_) return;
  if (driver_.stop) {
    driver_.stop();
  } else if (auto* real = dynamic_cast<RealDispatch*>(&dispatch_)) {
    real->stop();
  }
}

bool SimApplication::setActivationPolicy(platform::ActivationPolicy policy) {
  ++calls_;
  policy_ = policy;
  if (launched_) processes_.setActivationPolicy(ownProcessIdentifier_, policy);
  return true;
}

void SimApplication::activate(bool /*ignoringOtherApps*/) {
  ++calls_;
  // Before launching there is no process to bring forward; after termination there is none left.
  if (launched_ && !terminated_) processes_.activate(ownProcessIdentifier_);
}

bool SimApplication::isActive() {
  ++calls_;
  return processes_.frontmostProcessIdentifier() == ownProcessIdentifier_;
}

void SimApplication::reopen() {
  dispatch_.mainQueue().async([this, alive = std::weak_ptr(alive_)] {
    if (!alive.lock() || !running_) return;
    if (auto delegate = delegate_.lock()) delegate->applicationShouldHandleReopen(false);
  });
}

}  // namespace velmora::sim
