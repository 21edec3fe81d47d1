/*
 * Answers accessibility calls on behalf of the simulated processes and keeps a count, an optional
 * log and a hook for them. Calls on an element go through `message`, which checks the handle,
 * trust, process and latency in that order, lets the tree answer, and then passes the outcome to
 * `record`. Calls needing no answer from a tree go through `recordInstant` instead. The state read
 * on the way is atomic, while the log, the hook and the prompt count are guarded by `mutex_`. No
 * tree lock and no `mutex_` is held while a hook runs, so a hook may call back in here.
 */
#include "sim/SimAccessibility.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace velmora::sim {

using platform::AXElement;
using platform::AXError;
using platform::AXResult;
using platform::AXValue;
using Kind = SimAXCall::Kind;

namespace {

// The two overloads let `message` log an error the same way whether a call returns a bare error or
// a result with a value.
platform::AXError errorOf(AXError error) {
  return error;
}
template <typename T>
platform::AXError errorOf(const AXResult<T>& result) {
  return result.error;
}

// Builds the failed form of either return type, so the early exits in `message` need only one
// spelling; a result type gets an empty value beside the error.
template <typename Result>
Result failure(AXError error) {
  if constexpr (std::is_same_v<Result, AXError>) {
    return error;
  } else {
    return Result{error, {}};
  }
}

}  // namespace

SimAccessibility::SimAccessibility(platform::Dispatch& dispatch) : dispatch_(dispatch) {}

// Takes the lowest empty slot, so slots left by `removeProcess` are used again. With slots 0 and 1
// filled and 0 then removed, the next provider lands in slot 0 and the slot count stays 2.
void SimAccessibility::addProcess(SimAccessibilityProcess* process) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < providers_.size(); ++i) {
    if (providers_[i].load(std::memory_order_relaxed)) continue;
    providers_[i].store(process, std::memory_order_release);
    // The count is raised only after the pointer is stored, and it never shrinks: `treeOf` scans
    // without a lock and must tolerate empty slots below it.
    if (i >= providerSlots_.load(std::memory_order_relaxed))
      providerSlots_.store(i + 1, std::memory_order_release);
    return;
  }
  throw std::length_error("too many simulated accessibility processes");
}

// Goes through all slots without stopping at the first match, so a provider registered twice is
// gone after one call.
void SimAccessibility::removeProcess(SimAccessibilityProcess* process) {
  std::lock_guard lock(mutex_);
  for (auto& slot : providers_) {
    if (slot.load(std::memory_order_relaxed) == process) slot.store(nullptr, std::memory_order_release);
  }
}

void SimAccessibility::setTrusted(bool trusted) {
  trusted_.store(trusted, std::memory_order_release);
}

bool SimAccessibility::trusted() const {
  return trusted_.load(std::memory_order_acquire);
}

std::size_t SimAccessibility::promptCount() const {
  std::lock_guard lock(mutex_);
  return prompts_;
}

void SimAccessibility::setSystemMessagingTimeout(double seconds) {
  systemTimeout_.store(seconds, std::memory_order_relaxed);
}

double SimAccessibility::systemMessagingTimeout() const {
  return systemTimeout_.load(std::memory_order_relaxed);
}

std::vector<SimAXCall> SimAccessibility::calls() const {
  std::lock_guard lock(mutex_);
  return calls_.entries();
}

std::size_t SimAccessibility::callCount() const {
  return callCount_.load(std::memory_order_relaxed);
}

// Log, count and answering time restart together; the prompt count is kept.
void SimAccessibility::clearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
  callCount_.store(0, std::memory_order_relaxed);
  answeringNanos_.store(0, std::memory_order_relaxed);
}

std::chrono::nanoseconds SimAccessibility::answeringTime() const {
  return std::chrono::nanoseconds(answeringNanos_.load(std::memory_order_relaxed));
}

void SimAccessibility::setAnsweringTimed(bool timed) {
  answeringTimed_.store(timed, std::memory_order_relaxed);
}

void SimAccessibility::setCallLogEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  logEnabled_ = enabled;
  updateRecordingLocked();
}

// An empty function becomes a null pointer, so that it does not count as a hook when `recording_`
// is worked out. The shared pointer keeps a hook alive for a call that is still running it while
// another one is set.
void SimAccessibility::setCallHook(std::function<void(const SimAXCall&)> hook) {
  std::lock_guard lock(mutex_);
  hook_ = hook ? std::make_shared<const std::function<void(const SimAXCall&)>>(std::move(hook)) : nullptr;
  updateRecordingLocked();
}

void SimAccessibility::updateRecordingLocked() {
  recording_.store(logEnabled_ || hook_ != nullptr, std::memory_order_relaxed);
}

// `recording` is the caller's reading from the start of the call, so a log switched on midway does
// not store a call without a start time. If the log was switched off midway, the second look at
// `logEnabled_` keeps the call out.
template <typename Make>
void SimAccessibility::record(bool recording, Make make) {
  callCount_.fetch_add(1, std::memory_order_relaxed);
  if (!recording) return;
  const SimAXCall call = make();
  std::shared_ptr<const std::function<void(const SimAXCall&)>> hook;
  {
    std::lock_guard lock(mutex_);
    if (logEnabled_) calls_.push_back(call);
    hook = hook_;
  }
  // Runs on a copy taken under the lock: calling it with `mutex_` held would deadlock as soon as
  // the hook used `calls` or `setCallHook`.
  if (hook) (*hook)(call);
}

void SimAccessibility::recordInstant(Kind kind, int32_t processIdentifier,
                                     SimAccessibilityTree::ObjectId object, double timeout, AXError result) {
  record(recording_.load(std::memory_order_relaxed), [&] {
    // One clock reading serves as both start and end, so these calls show no duration.
    const double now = dispatch_.now();
    return SimAXCall{kind, processIdentifier, object, {}, timeout, now, now, result};
  });
}

// The first provider in slot order that returns a tree wins; a null result means that no
// registered provider has this process.
std::shared_ptr<SimAccessibilityTree> SimAccessibility::treeOf(int32_t processIdentifier) {
  // Asked without any lock: a provider may bring its process up or down on the way.
  const std::size_t slots = providerSlots_.load(std::memory_order_acquire);
  for (std::size_t i = 0; i < slots; ++i) {
    SimAccessibilityProcess* provider = providers_[i].load(std::memory_order_acquire);
    if (!provider) continue;
    if (auto tree = provider->accessibilityTree(processIdentifier)) return tree;
  }
  return nullptr;
}

bool SimAccessibility::isProcessTrusted() {
  return isProcessTrustedWithOptions(false);
}

bool SimAccessibility::isProcessTrustedWithOptions(bool prompt) {
  bool answer;
  {
    // The lock is for `prompts_`. It ends before the call is recorded, because recording takes the
    // same lock and may run a hook.
    std::lock_guard lock(mutex_);
    answer = trusted_.load(std::memory_order_relaxed);
    if (prompt && !answer) ++prompts_;
  }
  recordInstant(Kind::isProcessTrusted, 0, 0, 0, answer ? AXError::success : AXError::apiDisabled);
  return answer;
}

// Succeeds even when no process has this identifier, with the hash computed from the identifiers
// alone. The missing process shows up at the first message to the handle, as `invalidUIElement`.
AXElement SimAccessibility::createApplication(int32_t processIdentifier) {
  auto object = SimAccessibilityTree::kApplicationObject;
  auto tree = treeOf(processIdentifier);
  AXElement element =
      tree ? tree->element(object)
           : AXElement(processIdentifier, object, AXElement::defaultHash(processIdentifier, object));
  recordInstant(Kind::createApplication, processIdentifier, object, 0, AXError::success);
  return element;
}

AXError SimAccessibility::setMessagingTimeout(const AXElement& element, double seconds) {
  AXError result = AXError::success;
  // Written as a negation so that NaN is refused along with negative numbers. Zero is accepted and
  // puts the handle back on the system-wide timeout.
  if (element.isNull() || !(seconds >= 0)) {
    result = AXError::illegalArgument;
  } else {
    element.storeMessagingTimeout(seconds);
  }
  recordInstant(Kind::setMessagingTimeout, element.processIdentifier(), element.object(), seconds, result);
  return result;
}

// `answer` is called with the tree, its held lock and the object, and its return type becomes that
// of the whole call. It may release the lock, so nothing after it may rely on the tree being
// locked.
template <typename Answer>
auto SimAccessibility::message(Kind kind, const AXElement& element, std::string_view name, Answer answer) {
  using Tree = SimAccessibilityTree;
  using Result = std::invoke_result_t<Answer&, Tree&, Tree::Lock&, Tree::ObjectId>;
  const bool timed = answeringTimed_.load(std::memory_order_relaxed);
  const auto began = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
  const bool recording = recording_.load(std::memory_order_relaxed);
  // The clock is read for the record only.
  const double startedAt = recording ? dispatch_.now() : 0;
  const double timeout = element.messagingTimeout() > 0 ? element.messagingTimeout()
                                                        : systemTimeout_.load(std::memory_order_relaxed);

  Result result = [&]() -> Result {
    // The order decides which error wins: a null handle gives `illegalArgument` even when trust is
    // off.
    if (element.isNull()) return failure<Result>(AXError::illegalArgument);
    if (!trusted_.load(std::memory_order_acquire)) return failure<Result>(AXError::apiDisabled);
    auto tree = treeOf(element.processIdentifier());
    if (!tree) return failure<Result>(AXError::invalidUIElement);
    // One hold of the tree's lock for the existence check, the latency and the answer, let go while a
    // message that takes time is under way. It ends before the record: a hook may call into the tree.
    Tree::Lock held = tree->lock();
    const std::optional<double> latency = tree->latency(held, element.object());
    if (!latency) return failure<Result>(AXError::invalidUIElement);
    // With a timeout of 6, a latency of 7 sleeps 6 seconds and fails, while a latency of exactly 6
    // sleeps in full and is still answered.
    if (*latency > timeout) {
      held.unlock();
      dispatch_.sleepFor(timeout);
      return failure<Result>(AXError::cannotComplete);
    }
    if (*latency > 0) {
      held.unlock();
      dispatch_.sleepFor(*latency);
      // The process may have gone away while the message was under way.
      if (treeOf(element.processIdentifier()) != tree) return failure<Result>(AXError::invalidUIElement);
      // The object may have been removed during the sleep as well; the tree's methods look it up
      // again and report that themselves.
      held.lock();
    }
    return answer(*tree, held, element.object());
  }();

  if (timed)
    answeringNanos_.fetch_add((std::chrono::steady_clock::now() - began).count(), std::memory_order_relaxed);
  // Comes after the time is added up, so the time a hook takes is not counted as answering time.
  record(recording, [&] {
    return SimAXCall{kind,
                     element.processIdentifier(),
                     element.object(),
                     std::string(name),
                     timeout,
                     startedAt,
                     dispatch_.now(),
                     errorOf(result)};
  });
  return result;
}

AXResult<AXValue> SimAccessibility::copyAttributeValue(const AXElement& element, std::string_view attribute) {
  // Capturing `attribute` by reference is enough here and below, since `message` runs the lambda
  // before it returns.
  return message(Kind::copyAttributeValue, element, attribute, [&](auto& tree, auto& held, auto object) {
    return tree.copyAttributeValue(held, object, attribute);
  });
}

AXResult<AXValue> SimAccessibility::copyAttributeNames(const AXElement& element) {
  return message(Kind::copyAttributeNames, element, {},
                 [](auto& tree, auto& held, auto object) { return tree.copyAttributeNames(held, object); });
}

AXResult<AXValue> SimAccessibility::copyActionNames(const AXElement& element) {
  return message(Kind::copyActionNames, element, {},
                 [](auto& tree, auto& held, auto object) { return tree.copyActionNames(held, object); });
}

AXResult<bool> SimAccessibility::isAttributeSettable(const AXElement& element, std::string_view attribute) {
  return message(Kind::isAttributeSettable, element, attribute, [&](auto& tree, auto& held, auto object) {
    return tree.isAttributeSettable(held, object, attribute);
  });
}

AXError SimAccessibility::setAttributeValue(const AXElement& element, std::string_view attribute,
                                            const AXValue& value) {
  return message(Kind::setAttributeValue, element, attribute, [&](auto& tree, auto& held, auto object) {
    return tree.setAttributeValue(held, object, attribute, value);
  });
}

AXError SimAccessibility::performAction(const AXElement& element, std::string_view action) {
  // A handler runs inside `message`, so its time counts as answering time and its error is the one
  // logged.
  return message(Kind::performAction, element, action, [&](auto& tree, auto& held, auto object) {
    return tree.performAction(held, object, action);
  });
}

}  // namespace velmora::sim
