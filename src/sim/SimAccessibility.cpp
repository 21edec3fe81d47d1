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

platform::AXError errorOf(AXError error) {
  return error;
}
template <typename T>
platform::AXError errorOf(const AXResult<T>& result) {
  return result.error;
}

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

void SimAccessibility::addProcess(SimAccessibilityProcess* process) {
  std::lock_guard lock(mutex_);
  if (processes_.count == processes_.providers.size())
    throw std::length_error("too many simulated accessibility processes");
  processes_.providers[processes_.count++] = process;
}

void SimAccessibility::removeProcess(SimAccessibilityProcess* process) {
  std::lock_guard lock(mutex_);
  auto begin = processes_.providers.begin();
  auto end = std::remove(begin, begin + static_cast<std::ptrdiff_t>(processes_.count), process);
  std::fill(end, processes_.providers.end(), nullptr);
  processes_.count = static_cast<std::size_t>(end - begin);
}

void SimAccessibility::setTrusted(bool trusted) {
  std::lock_guard lock(mutex_);
  trusted_ = trusted;
}

bool SimAccessibility::trusted() const {
  std::lock_guard lock(mutex_);
  return trusted_;
}

std::size_t SimAccessibility::promptCount() const {
  std::lock_guard lock(mutex_);
  return prompts_;
}

void SimAccessibility::setSystemMessagingTimeout(double seconds) {
  std::lock_guard lock(mutex_);
  systemTimeout_ = seconds;
}

double SimAccessibility::systemMessagingTimeout() const {
  std::lock_guard lock(mutex_);
  return systemTimeout_;
}

std::vector<SimAXCall> SimAccessibility::calls() const {
  std::lock_guard lock(mutex_);
  return calls_.entries();
}

std::size_t SimAccessibility::callCount() const {
  return callCount_.load(std::memory_order_relaxed);
}

void SimAccessibility::clearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
  callCount_.store(0, std::memory_order_relaxed);
  answeringNanos_.store(0, std::memory_order_relaxed);
}

std::chrono::nanoseconds SimAccessibility::answeringTime() const {
  return std::chrono::nanoseconds(answeringNanos_.load(std::memory_order_relaxed));
}

void SimAccessibility::setCallLogEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  logEnabled_ = enabled;
  updateRecordingLocked();
}

void SimAccessibility::setCallHook(std::function<void(const SimAXCall&)> hook) {
  std::lock_guard lock(mutex_);
  hook_ = hook ? std::make_shared<const std::function<void(const SimAXCall&)>>(std::move(hook)) : nullptr;
  updateRecordingLocked();
}

void SimAccessibility::updateRecordingLocked() {
  recording_.store(logEnabled_ || hook_ != nullptr, std::memory_order_relaxed);
}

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
  if (hook) (*hook)(call);
}

std::shared_ptr<SimAccessibilityTree> SimAccessibility::treeOf(const Processes& processes,
                                                               int32_t processIdentifier) {
  // Asked outside the lock: a provider may bring its process up or down on the way.
  for (std::size_t i = 0; i < processes.count; ++i) {
    if (auto tree = processes.providers[i]->accessibilityTree(processIdentifier)) return tree;
  }
  return nullptr;
}

std::shared_ptr<SimAccessibilityTree> SimAccessibility::treeOf(int32_t processIdentifier) {
  Processes processes;
  {
    std::lock_guard lock(mutex_);
    processes = processes_;
  }
  return treeOf(processes, processIdentifier);
}

bool SimAccessibility::isProcessTrusted() {
  return isProcessTrustedWithOptions(false);
}

bool SimAccessibility::isProcessTrustedWithOptions(bool prompt) {
  bool answer;
  {
    std::lock_guard lock(mutex_);
    answer = trusted_;
    if (prompt && !trusted_) ++prompts_;
  }
  record(recording_.load(std::memory_order_relaxed), [&] {
    double now = dispatch_.now();
    return SimAXCall{
        Kind::isProcessTrusted, 0, 0, {}, 0, now, now, answer ? AXError::success : AXError::apiDisabled};
  });
  return answer;
}

AXElement SimAccessibility::createApplication(int32_t processIdentifier) {
  auto object = SimAccessibilityTree::kApplicationObject;
  auto tree = treeOf(processIdentifier);
  AXElement element =
      tree ? tree->element(object)
           : AXElement(processIdentifier, object, AXElement::defaultHash(processIdentifier, object));
  record(recording_.load(std::memory_order_relaxed), [&] {
    double now = dispatch_.now();
    return SimAXCall{Kind::createApplication, processIdentifier, object, {}, 0, now, now, AXError::success};
  });
  return element;
}

AXError SimAccessibility::setMessagingTimeout(const AXElement& element, double seconds) {
  AXError result = AXError::success;
  if (element.isNull() || !(seconds >= 0)) {
    result = AXError::illegalArgument;
  } else {
    element.storeMessagingTimeout(seconds);
  }
  record(recording_.load(std::memory_order_relaxed), [&] {
    double now = dispatch_.now();
    return SimAXCall{Kind::setMessagingTimeout,
                     element.processIdentifier(),
                     element.object(),
                     {},
                     seconds,
                     now,
                     now,
                     result};
  });
  return result;
}

template <typename Answer>
auto SimAccessibility::message(Kind kind, const AXElement& element, std::string_view name, Answer answer) {
  using Tree = SimAccessibilityTree;
  using Result = std::invoke_result_t<Answer&, Tree&, Tree::Lock&, Tree::ObjectId>;
  const auto began = std::chrono::steady_clock::now();
  bool isTrusted;
  double timeout;
  bool recording;
  Processes processes;
  {
    std::lock_guard lock(mutex_);
    isTrusted = trusted_;
    timeout = element.messagingTimeout() > 0 ? element.messagingTimeout() : systemTimeout_;
    recording = recording_.load(std::memory_order_relaxed);
    processes = processes_;
  }
  // The clock is read for the record only.
  const double startedAt = recording ? dispatch_.now() : 0;

  auto finish = [&](Result result) {
    answeringNanos_.fetch_add((std::chrono::steady_clock::now() - began).count(), std::memory_order_relaxed);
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
  };

  if (element.isNull()) return finish(failure<Result>(AXError::illegalArgument));
  if (!isTrusted) return finish(failure<Result>(AXError::apiDisabled));
  auto tree = treeOf(processes, element.processIdentifier());
  if (!tree) return finish(failure<Result>(AXError::invalidUIElement));

  // One hold of the tree's lock for the existence check, the latency and the answer, unless the
  // message takes time: then the lock is let go while it is under way.
  Tree::Lock held = tree->lock();
  const std::optional<double> latency = tree->latency(held, element.object());
  if (!latency) {
    held.unlock();
    return finish(failure<Result>(AXError::invalidUIElement));
  }
  if (*latency > timeout) {
    held.unlock();
    dispatch_.sleepFor(timeout);
    return finish(failure<Result>(AXError::cannotComplete));
  }
  if (*latency > 0) {
    held.unlock();
    dispatch_.sleepFor(*latency);
    // The process may have gone away while the message was under way (and a provider with it).
    if (treeOf(element.processIdentifier()) != tree)
      return finish(failure<Result>(AXError::invalidUIElement));
    held.lock();
  }
  Result result = answer(*tree, held, element.object());
  // The hook, run by finish, may call into the tree.
  if (held.owns_lock()) held.unlock();
  return finish(std::move(result));
}

AXResult<AXValue> SimAccessibility::copyAttributeValue(const AXElement& element, std::string_view attribute) {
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
  return message(Kind::performAction, element, action, [&](auto& tree, auto& held, auto object) {
    return tree.performAction(held, object, action);
  });
}

}  // namespace velmora::sim
