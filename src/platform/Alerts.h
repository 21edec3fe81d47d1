#pragma once

// NSAlert run as an application-modal alert. Main thread only.

#include <string>
#include <vector>

namespace velmora::platform {

// NSApplication.ModalResponse of an alert: the first button answers 1000, the second 1001, and so on.
using ModalResponse = int;
inline constexpr ModalResponse kAlertFirstButtonReturn = 1000;
inline constexpr ModalResponse kAlertSecondButtonReturn = 1001;
inline constexpr ModalResponse kAlertThirdButtonReturn = 1002;

struct AlertContent {
  std::string messageText;
  std::string informativeText;
  // In the order they were added; none gives the platform's single "OK" button.
  std::vector<std::string> buttonTitles;

  friend bool operator==(const AlertContent&, const AlertContent&) = default;
};

class Alerts {
 public:
  virtual ~Alerts() = default;
  // NSAlert.runModal(): shows the alert and returns the button the user chose, after it has closed.
  virtual ModalResponse runModal(const AlertContent& alert) = 0;
};

}  // namespace velmora::platform
