#include "sim/ProcessTable.h"

#include <cerrno>
#include <csignal>

namespace velmora::sim {

namespace {
constexpr int kHighestSignal = 31;
}

ProcessTable::ProcessTable(int firstProcessIdentifier) : nextProcessIdentifier_(firstProcessIdentifier) {}

int ProcessTable::reserveProcessIdentifier() {
  std::lock_guard lock(mutex_);
  return nextProcessIdentifier_++;
}

int ProcessTable::launch(platform::RunningApplication application, SignalHandler handler) {
  std::lock_guard lock(mutex_);
  int pid = nextProcessIdentifier_++;
  application.processIdentifier = pid;
  application.isTerminated = false;
  Entry entry{std::move(application), handler ? std::make_shared<SignalHandler>(std::move(handler)) : nullptr};
  entries_.emplace(pid, std::move(entry));
  return pid;
}

void ProcessTable::setSignalHandler(int processIdentifier, SignalHandler handler) {
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(processIdentifier); it != entries_.end()) {
    it->second.handler = handler ? std::make_shared<SignalHandler>(std::move(handler)) : nullptr;
  }
}

void ProcessTable::terminate(int processIdentifier) {
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(processIdentifier); it != entries_.end()) {
    it->second.application.isTerminated = true;
  }
}

std::vector<platform::RunningApplication> ProcessTable::runningApplications() const {
  std::lock_guard lock(mutex_);
  std::vector<platform::RunningApplication> running;
  for (const auto& [pid, entry] : entries_) {
    if (!entry.application.isTerminated) running.push_back(entry.application);
  }
  return running;
}

std::optional<platform::RunningApplication> ProcessTable::application(int processIdentifier) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(processIdentifier);
  if (it == entries_.end()) return std::nullopt;
  return it->second.application;
}

int ProcessTable::deliverSignal(int processIdentifier, int signal) {
  std::shared_ptr<SignalHandler> handler;
  int result = 0;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(processIdentifier);
    if (signal < 0 || signal > kHighestSignal) {
      result = EINVAL;
    } else if (it == entries_.end() || it->second.application.isTerminated) {
      result = ESRCH;
    } else if (signal != 0) {
      handler = it->second.handler;
      if (!handler) it->second.application.isTerminated = true;
    }
    if (result != 0 || !handler) {
      signalLog_.push_back({processIdentifier, signal, result});
      return result;
    }
  }
  result = (*handler)(signal);
  std::lock_guard lock(mutex_);
  signalLog_.push_back({processIdentifier, signal, result});
  return result;
}

std::vector<ProcessTable::SignalRecord> ProcessTable::signalLog() const {
  std::lock_guard lock(mutex_);
  return signalLog_;
}

}  // namespace velmora::sim
