#pragma once

// The simulated Mac's Accessibility API. It answers calls from the trees of the simulated processes
// (the Dock, apps), which register as providers. Every message to an element takes its tree's latency
// on the Dispatch clock; a latency past the handle's messaging timeout (the system-wide default when
// the handle has none) uses up that timeout and answers "cannot complete". With trust switched off
// every call answers "API disabled". Every call is logged. Thread-safe.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Dispatch.h"
#include "sim/BoundedLog.h"
#include "sim/SimAccessibilityTree.h"

namespace velmora::sim {

// A simulated process that has an Accessibility tree.
class SimAccessibilityProcess {
 public:
  virtual ~SimAccessibilityProcess() = default;
  // The tree of the live process with this identifier, or nullptr when this provider runs none.
  virtual std::shared_ptr<SimAccessibilityTree> accessibilityTree(int32_t processIdentifier) = 0;
};

// One call as the log keeps it.
struct SimAXCall {
  enum class Kind {
    isProcessTrusted,
    createApplication,
    setMessagingTimeout,
    copyAttributeValue,
    copyAttributeNames,
    copyActionNames,
    isAttributeSettable,
    setAttributeValue,
    performAction,
  };
  Kind kind;
  int32_t processIdentifier = 0;
  uint64_t object = 0;
  std::string name;      // attribute or action; empty for the others
  double timeout = 0;    // the timeout the call ran under (handle's or system-wide)
  double startedAt = 0;  // Dispatch clock
  double endedAt = 0;
  platform::AXError result = platform::AXError::success;
};

class SimAccessibility final : public platform::Accessibility {
 public:
  static constexpr double kDefaultSystemTimeout = 6.0;

  // How many providers can register at once: the simulated Mac has two.
  static constexpr std::size_t kMaximumProcesses = 8;

  explicit SimAccessibility(platform::Dispatch& dispatch);

  // Providers are not owned and must outlive their registration. More than kMaximumProcesses at once
  // throw std::length_error.
  void addProcess(SimAccessibilityProcess* process);
  void removeProcess(SimAccessibilityProcess* process);

  // Trust can change at any moment, also from a call hook.
  void setTrusted(bool trusted);
  bool trusted() const;
  // How often the trust test asked for the system prompt.
  std::size_t promptCount() const;

  void setSystemMessagingTimeout(double seconds);
  double systemMessagingTimeout() const;

  std::vector<SimAXCall> calls() const;
  // Calls made since the last clearCalls, also while the log is off.
  std::size_t callCount() const;
  void clearCalls();
  // Keeping every call costs memory in long runs (benchmarks); off, only the count goes on.
  void setCallLogEnabled(bool enabled);
  // Real time spent answering messages since the last clearCalls, latency sleeps included: what
  // benchmarks subtract to leave the caller's own work.
  std::chrono::nanoseconds answeringTime() const;
  // On by default; off, no message reads the clock for answeringTime, which then stays where it is.
  void setAnsweringTimed(bool timed);
  // Runs after each call is logged, outside every lock (it may restart the Dock or revoke trust).
  void setCallHook(std::function<void(const SimAXCall&)> hook);

  bool isProcessTrusted() override;
  bool isProcessTrustedWithOptions(bool prompt) override;
  platform::AXElement createApplication(int32_t processIdentifier) override;
  platform::AXError setMessagingTimeout(const platform::AXElement& element, double seconds) override;
  platform::AXResult<platform::AXValue> copyAttributeValue(const platform::AXElement& element,
                                                           std::string_view attribute) override;
  platform::AXResult<platform::AXValue> copyAttributeNames(const platform::AXElement& element) override;
  platform::AXResult<platform::AXValue> copyActionNames(const platform::AXElement& element) override;
  platform::AXResult<bool> isAttributeSettable(const platform::AXElement& element,
                                               std::string_view attribute) override;
  platform::AXError setAttributeValue(const platform::AXElement& element, std::string_view attribute,
                                      const platform::AXValue& value) override;
  platform::AXError performAction(const platform::AXElement& element, std::string_view action) override;

 private:
  std::shared_ptr<SimAccessibilityTree> treeOf(int32_t processIdentifier);
  // One message: trust, the process, the latency against the timeout, then `answer` on the tree.
  template <typename Answer>
  auto message(SimAXCall::Kind kind, const platform::AXElement& element, std::string_view name,
               Answer answer);
  // Counts a call, and builds it with `make` only when the log or a hook wants it: `recording` says
  // whether one did when the call began.
  template <typename Make>
  void record(bool recording, Make make);
  // The record of a call answered at once, with no attribute name.
  void recordInstant(SimAXCall::Kind kind, int32_t processIdentifier, SimAccessibilityTree::ObjectId object,
                     double timeout, platform::AXError result);
  // Under mutex_, after the log or the hook changed.
  void updateRecordingLocked();

  platform::Dispatch& dispatch_;
  // A message takes no lock of its own unless the log or a hook keeps it: what it reads is atomic,
  // changed under the lock.
  mutable std::mutex mutex_;
  // Registered providers in the slots below providerSlots_; a removed one leaves its slot empty.
  std::array<std::atomic<SimAccessibilityProcess*>, kMaximumProcesses> providers_{};
  std::atomic<std::size_t> providerSlots_{0};
  std::atomic<bool> trusted_{true};
  std::size_t prompts_ = 0;
  std::atomic<double> systemTimeout_{kDefaultSystemTimeout};
  BoundedLog<SimAXCall> calls_;
  std::atomic<std::size_t> callCount_{0};
  std::atomic<std::chrono::nanoseconds::rep> answeringNanos_{0};
  std::atomic<bool> answeringTimed_{true};
  bool logEnabled_ = true;
  std::shared_ptr<const std::function<void(const SimAXCall&)>> hook_;
  // The log is on or a hook is set: only then are calls built with their names and times.
  std::atomic<bool> recording_{true};
};

}  // namespace velmora::sim
