#pragma once

#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Workspace.h"

namespace velmora::sim {

// The simulated Mac's processes. Process identifiers are handed out in rising order and never reused,
// so a relaunched app always has a new one. The workspace lists the live entries, and signals sent
// through the Process port reach the entry's handler; no real process is ever signalled.
class ProcessTable {
 public:
  // Answers a signal for one process: 0 when it was delivered, or the errno value kill reports (EPERM
  // to refuse it). Called outside the table's lock, so it may terminate or launch processes.
  using SignalHandler = std::function<int(int signal)>;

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
  void setSignalHandler(int processIdentifier, SignalHandler handler);
  // Marks the process terminated; it leaves the list of running applications.
  void terminate(int processIdentifier);

  // Live processes in launch order.
  std::vector<platform::RunningApplication> runningApplications() const;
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

  mutable std::mutex mutex_;
  int nextProcessIdentifier_;
  std::map<int, Entry> entries_;  // pids rise with launch order, so the map keeps that order
  std::vector<SignalRecord> signalLog_;
};

}  // namespace velmora::sim
