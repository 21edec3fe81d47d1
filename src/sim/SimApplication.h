#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/Application.h"
#include "platform/Dispatch.h"
#include "sim/ProcessTable.h"
#include "sim/SimMainBundle.h"

namespace velmora::sim {

// The application object of the program on the simulated Mac. `run` puts the program's own process
// into the process table (so the workspace lists it, with its activation policy, and it can become
// frontmost), finishes launching and services the main run loop until `terminate`; the process then
// leaves the table again.
//
// How the run loop is serviced depends on the Dispatch: a RealDispatch runs until terminate; on a
// VirtualDispatch `run` advances the clock from one due block or tick to the next until terminate,
// until nothing is left to run, or until the virtual run limit has passed (a test schedules what the
// user does as blocks on the main queue before it calls run). Other dispatches need a driver.
class SimApplication final : public platform::Application {
 public:
  struct RunLoopDriver {
    std::function<void()> run;   // returns once stop was called
    std::function<void()> stop;  // from the main thread, inside a block
  };

  SimApplication(platform::Dispatch& dispatch, ProcessTable& processes, int ownProcessIdentifier,
                 SimMainBundle& bundle);
  ~SimApplication() override;

  void setDelegate(std::weak_ptr<platform::ApplicationDelegate> delegate) override;
  void run() override;
  void terminate() override;
  bool isRunning() override {
    ++calls_;
    return running_;
  }
  bool setActivationPolicy(platform::ActivationPolicy policy) override;
  platform::ActivationPolicy activationPolicy() override {
    ++calls_;
    return policy_;
  }
  void activate(bool ignoringOtherApps) override;
  bool isActive() override;

  void setRunLoopDriver(RunLoopDriver driver);
  // Runs when the application is asked to terminate, before its delegate hears of it: its windows are
  // still as they last showed.
  void setTerminationObserver(std::function<void()> observer) { terminating_ = std::move(observer); }
  // Seconds of virtual time a `run` on a VirtualDispatch lasts at most (default one hour).
  void setVirtualRunLimit(double seconds) { virtualRunLimit_ = seconds; }

  // The user opens the running application again (a double-click in Finder): the delegate is asked
  // applicationShouldHandleReopen on the main queue.
  void reopen();

  bool hasFinishedLaunching() const { return launched_; }
  bool hasTerminated() const { return terminated_; }
  int ownProcessIdentifier() const { return ownProcessIdentifier_; }
  // Calls through the Application port, of any kind.
  std::size_t callCount() const { return calls_; }

 private:
  void runLoop();

  platform::Dispatch& dispatch_;
  ProcessTable& processes_;
  const int ownProcessIdentifier_;
  SimMainBundle& bundle_;
  std::weak_ptr<platform::ApplicationDelegate> delegate_;
  RunLoopDriver driver_;
  std::function<void()> terminating_;
  double virtualRunLimit_ = 3600;
  platform::ActivationPolicy policy_ = platform::ActivationPolicy::regular;
  bool ran_ = false;
  std::atomic<bool> launched_ = false;
  std::atomic<bool> running_ = false;
  std::atomic<bool> terminated_ = false;
  std::atomic<std::size_t> calls_ = 0;
  // Blocks queued for later hold this weakly, so they do nothing once the application object is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace velmora::sim
