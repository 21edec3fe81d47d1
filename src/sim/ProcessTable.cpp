/*
 * Keeps a map of simulated processes by pid and tells observers what happens to them. Each
 * operation changes the entry under the mutex, copies the changed application into a Change, and
 * calls notify once the lock is released, so observers and signal handlers can call back into the
 * table. Ended processes stay in the map, marked terminated, and operations on live processes pass
 * over them. The front process is not stored but worked out from the order of activation and the
 * hidden flags.
 */
#include "sim/ProcessTable.h"

#include <cerrno>
#include <csignal>

namespace velmora::sim {

namespace {
// deliverSignal refuses numbers above this one.
constexpr int kHighestSignal = 31;
}

ProcessTable::ProcessTable(int firstProcessIdentifier) : nextProcessIdentifier_(firstProcessIdentifier) {}

int ProcessTable::reserveProcessIdentifier() {
  std::lock_guard lock(mutex_);
  // No entry is made, so the pid is unknown to lookups and signals get ESRCH until launchReserved
  // fills it.
  return nextProcessIdentifier_++;
}

int ProcessTable::launch(platform::RunningApplication application, SignalHandler handler) {
  Change change{Change::Kind::launched, {}};
  // Copied before `application` is moved into add, which sets the pid and the terminated flag on
  // its own copy only; hence both are set again below.
  change.application = application;
  change.application.processIdentifier = add(std::move(application), std::move(handler));
  change.application.isTerminated = false;
  notify({change});
  return change.application.processIdentifier;
}

int ProcessTable::launchAlreadyRunning(platform::RunningApplication application) {
  return add(std::move(application), {});
}

int ProcessTable::add(platform::RunningApplication application, SignalHandler handler) {
  std::lock_guard lock(mutex_);
  const int pid = nextProcessIdentifier_++;
  application.processIdentifier = pid;
  application.isTerminated = false;
  // An empty handler becomes a null pointer, which deliverSignal reads as "the signal ends the
  // process".
  Entry entry{std::move(application),
              handler ? std::make_shared<SignalHandler>(std::move(handler)) : nullptr};
  entries_.emplace(pid, std::move(entry));
  ++changes_;
  return pid;
}

void ProcessTable::launchReserved(int processIdentifier, platform::RunningApplication application) {
  Change change{Change::Kind::launched, {}};
  {
    std::lock_guard lock(mutex_);
    // Accepts only a pid below the counter that has no entry yet. If 400 was reserved first, the
    // counter is 401: 400 is accepted once, a second 400 and 401 are ignored.
    if (entries_.contains(processIdentifier) || processIdentifier >= nextProcessIdentifier_) return;
    application.processIdentifier = processIdentifier;
    application.isTerminated = false;
    change.application = application;
    entries_.emplace(processIdentifier, Entry{std::move(application), nullptr});
    ++changes_;
  }
  notify({change});
}

void ProcessTable::setSignalHandler(int processIdentifier, SignalHandler handler) {
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(processIdentifier); it != entries_.end()) {
    it->second.handler = handler ? std::make_shared<SignalHandler>(std::move(handler)) : nullptr;
  }
}

void ProcessTable::terminate(int processIdentifier) {
  std::optional<Change> change;
  {
    std::lock_guard lock(mutex_);
    // Ending a process twice does nothing the second time, so observers hear of it once.
    if (auto it = entries_.find(processIdentifier);
        it != entries_.end() && !it->second.application.isTerminated) {
      it->second.application.isTerminated = true;
      ++changes_;
      // Keeps `activationOrder_` to live pids, so the front passes to the process activated
      // before.
      std::erase(activationOrder_, processIdentifier);
      change = Change{Change::Kind::terminated, it->second.application};
    }
  }
  if (change) notify({*change});
}

bool ProcessTable::setHidden(int processIdentifier, bool hidden) {
  std::optional<Change> change;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(processIdentifier);
    if (it == entries_.end() || it->second.application.isTerminated) return false;
    // Asking for the state it already has succeeds, but raises no count and tells no observer.
    if (it->second.application.isHidden != hidden) {
      // The pid keeps its place in `activationOrder_`. After activating 400 and then 401, hiding
      // 401 puts 400 in front, and unhiding it brings 401 back, reported as unhidden only.
      it->second.application.isHidden = hidden;
      ++changes_;
      change = Change{hidden ? Change::Kind::hidden : Change::Kind::unhidden, it->second.application};
    }
  }
  if (change) notify({*change});
  return true;
}

bool ProcessTable::activate(int processIdentifier) {
  std::vector<Change> changes;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(processIdentifier);
    if (it == entries_.end() || it->second.application.isTerminated) return false;
    if (it->second.application.isHidden) {
      it->second.application.isHidden = false;
      ++changes_;
      changes.push_back({Change::Kind::unhidden, it->second.application});
    }
    // Tested after the unhiding and before the order changes. A hidden process that was activated
    // last is in front again as soon as it is visible, so it is reported as unhidden without an
    // activated.
    if (frontmostLocked() != processIdentifier)
      changes.push_back({Change::Kind::activated, it->second.application});
    // Removed before it is added, so that a pid stands in the list at most once.
    std::erase(activationOrder_, processIdentifier);
    activationOrder_.push_back(processIdentifier);
  }
  notify(changes);
  return true;
}

std::optional<int> ProcessTable::frontmostProcessIdentifier() const {
  std::lock_guard lock(mutex_);
  return frontmostLocked();
}

std::optional<int> ProcessTable::frontmostLocked() const {
  // Walks from the latest activation back and takes the first visible one; hidden processes are
  // skipped, not removed.
  for (auto pid = activationOrder_.rbegin(); pid != activationOrder_.rend(); ++pid) {
    auto it = entries_.find(*pid);
    if (it != entries_.end() && !it->second.application.isTerminated && !it->second.application.isHidden)
      return *pid;
  }
  return std::nullopt;
}

bool ProcessTable::setActivationPolicy(int processIdentifier, platform::ActivationPolicy policy) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(processIdentifier);
  if (it == entries_.end() || it->second.application.isTerminated) return false;
  // Raises the change count but tells no observer, as Change has no kind for it.
  it->second.application.activationPolicy = policy;
  ++changes_;
  return true;
}

void ProcessTable::addObserver(Observer observer) {
  std::lock_guard lock(mutex_);
  observers_.push_back(std::make_shared<Observer>(std::move(observer)));
}

void ProcessTable::notify(const std::vector<Change>& changes) {
  if (changes.empty()) return;
  std::vector<std::shared_ptr<Observer>> observers;
  {
    std::lock_guard lock(mutex_);
    // The copied pointers keep the observers alive without the lock. One added during a
    // notification hears of the next, not of this one.
    observers = observers_;
  }
  // Every observer gets the first change before any gets the second, so an unhidden comes before
  // its activated for all of them.
  for (const auto& change : changes) {
    for (const auto& observer : observers) (*observer)(change);
  }
}

std::vector<platform::RunningApplication> ProcessTable::runningApplications() const {
  return runningApplicationsWith(std::nullopt);
}

std::vector<platform::RunningApplication> ProcessTable::runningApplications(
    std::string_view bundleIdentifier) const {
  return runningApplicationsWith(bundleIdentifier);
}

std::vector<platform::RunningApplication> ProcessTable::runningApplicationsWith(
    std::optional<std::string_view> bundleIdentifier) const {
  std::lock_guard lock(mutex_);
  std::vector<platform::RunningApplication> running;
  // Only the full list can come near the size of the map; a filtered one is left to grow.
  if (!bundleIdentifier) running.reserve(entries_.size());
  for (const auto& [pid, entry] : entries_) {
    if (entry.application.isTerminated) continue;
    if (bundleIdentifier && entry.application.bundleIdentifier != *bundleIdentifier) continue;
    running.push_back(entry.application);
  }
  return running;
}

std::uint64_t ProcessTable::changeCount() const {
  return changes_.load(std::memory_order_acquire);
}

std::optional<platform::RunningApplication> ProcessTable::application(int processIdentifier) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(processIdentifier);
  if (it == entries_.end()) return std::nullopt;
  return it->second.application;
}

int ProcessTable::deliverSignal(int processIdentifier, int signal) {
  std::shared_ptr<SignalHandler> handler;
  std::optional<Change> ended;
  int result = 0;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(processIdentifier);
    // The number is tested before the pid, so a bad signal gives EINVAL even for a process that is
    // gone. Signal 0 on a live process passes all branches and returns 0 without calling the
    // handler.
    if (signal < 0 || signal > kHighestSignal) {
      result = EINVAL;
    } else if (it == entries_.end() || it->second.application.isTerminated) {
      result = ESRCH;
    } else if (signal != 0) {
      handler = it->second.handler;
      if (!handler) {
        it->second.application.isTerminated = true;
        ++changes_;
        std::erase(activationOrder_, processIdentifier);
        ended = Change{Change::Kind::terminated, it->second.application};
      }
    }
    // A handled signal is logged later, when the handler's answer is known.
    if (result != 0 || !handler) signalLog_.push_back({processIdentifier, signal, result});
  }
  if (result != 0 || !handler) {
    if (ended) notify({*ended});
    return result;
  }
  // Runs unlocked, with the shared pointer keeping it alive if setSignalHandler replaces it
  // meanwhile. The process goes on living unless the handler ends it, and signals it sends itself
  // are logged before this one.
  result = (*handler)(signal);
  std::lock_guard lock(mutex_);
  signalLog_.push_back({processIdentifier, signal, result});
  return result;
}

std::vector<ProcessTable::SignalRecord> ProcessTable::signalLog() const {
  std::lock_guard lock(mutex_);
  return signalLog_.entries();
}

}  // namespace velmora::sim
