#include "sim/SimAccessibility.h"

#include <algorithm>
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
  processes_.push_back(process);
}

void SimAccessibility::removeProcess(SimAccessibilityProcess* process) {
  std::lock_guard lock(mutex_);
  std::erase(processes_, process);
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
  std::lock_guard lock(mutex_);
  return callCount_;
}

void SimAccessibility::clearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
  callCount_ = 0;
  answering_ = {};
}

std::chrono::nanoseconds SimAccessibility::answeringTime() const {
  std::lock_guard lock(mutex_);
  return answering_;
}

void SimAccessibility::setCallLogEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  logEnabled_ = enabled;
}

void SimAccessibility::setCallHook(std::function<void(const SimAXCall&)> hook) {
  std::lock_guard lock(mutex_);
  hook_ = hook ? std::make_shared<const std::function<void(const SimAXCall&)>>(std::move(hook)) : nullptr;
}

void SimAccessibility::record(SimAXCall call) {
  std::shared_ptr<const std::function<void(const SimAXCall&)>> hook;
  {
    std::lock_guard lock(mutex_);
    ++callCount_;
    if (logEnabled_) calls_.push_back(call);
    hook = hook_;
  }
  if (hook) (*hook)(call);
}

std::shared_ptr<SimAccessibilityTree> SimAccessibility::treeOf(int32_t processIdentifier) {
  std::vector<SimAccessibilityProcess*> processes;
  {
    std::lock_guard lock(mutex_);
    processes = processes_;
  }
  // Asked outside the lock: a provider may bring its process up or down on the way.
  for (SimAccessibilityProcess* process : processes) {
    if (auto tree = process->accessibilityTree(processIdentifier)) return tree;
  }
  return nullptr;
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
  double now = dispatch_.now();
  record({Kind::isProcessTrusted, 0, 0, {}, 0, now, now, answer ? AXError::success : AXError::apiDisabled});
  return answer;
}

AXElement SimAccessibility::createApplication(int32_t processIdentifier) {
  auto object = SimAccessibilityTree::kApplicationObject;
  auto tree = treeOf(processIdentifier);
  AXElement element =
      tree ? tree->element(object)
           : AXElement(processIdentifier, object, AXElement::defaultHash(processIdentifier, object));
  double now = dispatch_.now();
  record({Kind::createApplication, processIdentifier, object, {}, 0, now, now, AXError::success});
  return element;
}

AXError SimAccessibility::setMessagingTimeout(const AXElement& element, double seconds) {
  AXError result = AXError::success;
  if (element.isNull() || !(seconds >= 0)) {
    result = AXError::illegalArgument;
  } else {
    element.storeMessagingTimeout(seconds);
  }
  double now = dispatch_.now();
  record({Kind::setMessagingTimeout,
          element.processIdentifier(),
          element.object(),
          {},
          seconds,
          now,
          now,
          result});
  return result;
}

template <typename Answer>
auto SimAccessibility::message(Kind kind, const AXElement& element, std::string_view name, Answer answer) {
  using Result = std::invoke_result_t<Answer&, SimAccessibilityTree&, SimAccessibilityTree::ObjectId>;
  const auto began = std::chrono::steady_clock::now();
  SimAXCall call{kind, element.processIdentifier(), element.object(), std::string(name)};
  bool isTrusted;
  {
    std::lock_guard lock(mutex_);
    isTrusted = trusted_;
    call.timeout = element.messagingTimeout() > 0 ? element.messagingTimeout() : systemTimeout_;
  }
  call.startedAt = dispatch_.now();

  auto finish = [&](Result result) {
    call.endedAt = dispatch_.now();
    call.result = errorOf(result);
    {
      std::lock_guard lock(mutex_);
      answering_ += std::chrono::steady_clock::now() - began;
    }
    record(std::move(call));
    return result;
  };

  if (element.isNull()) return finish(failure<Result>(AXError::illegalArgument));
  if (!isTrusted) return finish(failure<Result>(AXError::apiDisabled));
  auto tree = treeOf(element.processIdentifier());
  if (!tree || !tree->contains(element.object())) return finish(failure<Result>(AXError::invalidUIElement));

  double latency = tree->latency(element.object());
  if (latency > call.timeout) {
    dispatch_.sleepFor(call.timeout);
    return finish(failure<Result>(AXError::cannotComplete));
  }
  if (latency > 0) {
    dispatch_.sleepFor(latency);
    // The process may have gone away while the message was under way.
    if (treeOf(element.processIdentifier()) != tree)
      return finish(failure<Result>(AXError::invalidUIElement));
  }
  return finish(answer(*tree, element.object()));
}

AXResult<AXValue> SimAccessibility::copyAttributeValue(const AXElement& element, std::string_view attribute) {
  return message(Kind::copyAttributeValue, element, attribute, [&](SimAccessibilityTree& tree, auto object) {
    return tree.copyAttributeValue(object, attribute);
  });
}

AXResult<AXValue> SimAccessibility::copyAttributeNames(const AXElement& element) {
  return message(Kind::copyAttributeNames, element, {},
                 [](SimAccessibilityTree& tree, auto object) { return tree.copyAttributeNames(object); });
}

AXResult<AXValue> SimAccessibility::copyActionNames(const AXElement& element) {
  return message(Kind::copyActionNames, element, {},
                 [](SimAccessibilityTree& tree, auto object) { return tree.copyActionNames(object); });
}

AXResult<bool> SimAccessibility::isAttributeSettable(const AXElement& element, std::string_view attribute) {
  return message(Kind::isAttributeSettable, element, attribute, [&](SimAccessibilityTree& tree, auto object) {
    return tree.isAttributeSettable(object, attribute);
  });
}

AXError SimAccessibility::setAttributeValue(const AXElement& element, std::string_view attribute,
                                            const AXValue& value) {
  return message(Kind::setAttributeValue, element, attribute, [&](SimAccessibilityTree& tree, auto object) {
    return tree.setAttributeValue(object, attribute, value);
  });
}

AXError SimAccessibility::performAction(const AXElement& element, std::string_view action) {
  return message(Kind::performAction, element, action,
                 [&](SimAccessibilityTree& tree, auto object) { return tree.performAction(object, action); });
}

}  // namespace velmora::sim
