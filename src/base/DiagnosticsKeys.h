#pragma once

// The keys of the diagnostics file, as its sources fill them. Each service fills its own keys (an
// `addDiagnostics(DiagnosticsKeys&)` in its own file, whatever its layer); the application's builder
// hands one object to every source in turn, so that no key can have two owners.

#include <stdexcept>
#include <string>
#include <utility>

#include "base/Json.h"

namespace velmora {

class DiagnosticsKeys {
 public:
  // Throws std::logic_error when another source wrote `key` already: a key with two owners would
  // silently show only one of them.
  void set(const std::string& key, Json value) {
    if (object_.contains(key)) throw std::logic_error("diagnostics key written twice: " + key);
    object_[key] = std::move(value);
  }
  const Json& object() const { return object_; }
  Json take() && { return std::move(object_); }

 private:
  Json object_ = Json::object();
};

}  // namespace velmora
