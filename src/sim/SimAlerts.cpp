/*
 * Picks the answer under the lock, lets go of it while the responder runs, then takes it again to
 * record the alert with its answer. A scripted answer is used up by the alert that takes it, and
 * the responder is then not called.
 */
#include "sim/SimAlerts.h"

#include <optional>

namespace velmora::sim {

SimAlerts::SimAlerts(platform::Dispatch& dispatch) : dispatch_(dispatch) {}

platform::ModalResponse SimAlerts::runModal(const platform::AlertContent& alert) {
  platform::AlertContent content = alert;
  if (content.buttonTitles.empty()) content.buttonTitles.push_back("OK");

  std::optional<platform::ModalResponse> scripted;
  Responder responder;
  {
    std::lock_guard lock(mutex_);
    if (!scripted_.empty()) {
      scripted = scripted_.front();
      scripted_.pop_front();
    }
    // Copied, so that the responder runs without the lock and may call back into this object, even
    // to replace itself.
    responder = responder_;
  }
  auto previousMode = dispatch_.currentRunLoopMode();
  dispatch_.setCurrentRunLoopMode(platform::RunLoopMode::modalPanel);
  platform::ModalResponse response = platform::kAlertFirstButtonReturn;
  if (scripted) {
    response = *scripted;
  } else if (responder) {
    response = responder(content);
  }
  // Back to the saved mode, not a fixed one: an alert run from within a responder returns to the
  // outer alert's mode.
  dispatch_.setCurrentRunLoopMode(previousMode);

  std::lock_guard lock(mutex_);
  shown_.push_back({std::move(content), response});
  return response;
}

void SimAlerts::scriptAnswers(std::vector<platform::ModalResponse> responses) {
  std::lock_guard lock(mutex_);
  scripted_.insert(scripted_.end(), responses.begin(), responses.end());
}

void SimAlerts::setResponder(Responder responder) {
  std::lock_guard lock(mutex_);
  responder_ = std::move(responder);
}

std::vector<SimAlerts::Shown> SimAlerts::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

void SimAlerts::clear() {
  std::lock_guard lock(mutex_);
  shown_.clear();
  scripted_.clear();
}

}  // namespace velmora::sim
