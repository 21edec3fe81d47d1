#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Workspace.h"
#include "sim/BoundedLog.h"

namespace velmora::sim {

// The simulated Mac's processes. Process identifiers are handed out in rising order and never reused,
// so a relaunched app always has a new one. The workspace lists the live entries, and signals sent
// through the Process port reach the entry's handler; no real process is ever signalled.
class ProcessTable {
 public:
  // Answers a signal for one process: 0 when it was delivered, or the errno value kill reports (EPERM
  // to refuse it). Called outside the table's lock, so it may terminate or launch processes.
  using SignalHandler = std::function<int(int signal)>;

  // One change of a process, as the workspace reports it to its observers.
  struct Change {
    enum class Kind { launched, terminated, activated, hidden, unhidden };
    Kind kind = Kind::launched;
    platform::RunningApplication application;  // as it stands after the change
  };
  // Runs on the thread that made the change, outside the table's lock, once per change in order.
  using Observer = std::function<void(const Change&)>;

  struct SignalRecord {
    int processIdentifier = 0;
    int signal = 0;
    int result = 0;
    friend bool operator==(const SignalRecord&, const SignalRecord&) = default;
  };

  explicit ProcessTable(int firstProcessIdentifier = 400);

  // A new pid that belongs to no listed application (this program's own, for instance).
  int reserveProcessIdentifier();

  // Starts a process described by `application` (its pid and terminated flag are set here) and
  // returns the new pid. Without a handler, a signal other than 0 ends the process, as the default
  // action of the signals this program sends does.
  int launch(platform::RunningApplication application, SignalHandler handler = {});
  // The same for a process that was already running when the Mac came up: nobody is told of it, as
  // an app that starts later hears of no launch that came before it.
  int launchAlreadyRunning(platform::RunningApplication application);
  // Starts a process under a pid that reserveProcessIdentifier gave out (this program's own entry).
  void launchReserved(int processIdentifier, platform::RunningApplication application);
  void setSignalHandler(int processIdentifier, SignalHandler handler);
  // Marks the process terminated; it leaves the list of running applications.
  void terminate(int processIdentifier);

  // NSRunningApplication.hide / unhide: false for a process that is not live. Hiding the frontmost
  // process hands the front to the one activated before it.
  bool setHidden(int processIdentifier, bool hidden);
  // NSRunningApplication.activate: unhides the process and makes it frontmost. False when not live.
  bool activate(int processIdentifier);
  // NSWorkspace.frontmostApplication's pid: the live, visible process activated last; none before any
  // activation.
  std::optional<int> frontmostProcessIdentifier() const;
  bool setActivationPolicy(int processIdentifier, platform::ActivationPolicy policy);

  void addObserver(Observer observer);

  // Live processes in launch order.
  std::vector<platform::RunningApplication> runningApplications() const;
  // Only those with the bundle identifier.
  std::vector<platform::RunningApplication> runningApplications(std::string_view bundleIdentifier) const;
  // Rises with every change to the processes, so that a reader can tell cheaply that nothing changed.
  std::uint64_t changeCount() const;
  // Any process ever launched, terminated ones included.
  std::optional<platform::RunningApplication> application(int processIdentifier) const;

  // kill(2) on the table: ESRCH for a pid that is not live, EINVAL for a signal number out of range.
  int deliverSignal(int processIdentifier, int signal);
  std::vector<SignalRecord> signalLog() const;

 private:
  struct Entry {
    platform::RunningApplication application;
    std::shared_ptr<SignalHandler> handler;
  };

  // The live processes, only those with the bundle identifier when one is given.
  std::vector<platform::RunningApplication> runningApplicationsWith(
      std::optional<std::string_view> bundleIdentifier) const;

  mutable std::mutex mutex_;
  int nextProcessIdentifier_;
  void notify(const std::vector<Change>& changes);
  int add(platform::RunningApplication application, SignalHandler handler);
  std::optional<int> frontmostLocked() const;

  std::map<int, Entry> entries_;  // pids rise with launch order, so the map keeps that order
  // Written under mutex_; read without it, as every Accessibility message to the Dock asks for it.
  std::atomic<std::uint64_t> changes_{0};
  BoundedLog<SignalRecord> signalLog_;
  std::vector<int> activationOrder_;  // live pids, most recently activated last
  std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace velmora::sim
