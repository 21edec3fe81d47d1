#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/Alerts.h"
#include "platform/Dispatch.h"

namespace velmora::sim {

// Alerts on the simulated Mac: each one is recorded and answered at once, the run loop standing in
// the modal-panel mode while it is up. The answer is, in this order of precedence: the next scripted
// answer, the responder's, or the first button.
class SimAlerts final : public platform::Alerts {
 public:
  struct Shown {
    platform::AlertContent alert;  // with the "OK" button filled in when none was added
    platform::ModalResponse response = platform::kAlertFirstButtonReturn;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  using Responder = std::function<platform::ModalResponse(const platform::AlertContent&)>;

  explicit SimAlerts(platform::Dispatch& dispatch);

  platform::ModalResponse runModal(const platform::AlertContent& alert) override;

  // The user's next answers, one per alert, in order.
  void scriptAnswers(std::vector<platform::ModalResponse> responses);
  void setResponder(Responder responder);
  std::vector<Shown> shown() const;
  void clear();

 private:
  platform::Dispatch& dispatch_;
  mutable std::mutex mutex_;
  std::deque<platform::ModalResponse> scripted_;
  Responder responder_;
  std::vector<Shown> shown_;
};

}  // namespace velmora::sim
