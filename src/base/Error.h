#pragma once

#include <string>

namespace velmora {

// An error as a value: where it came from, its code there, and a readable description.
struct Error {
  std::string domain;
  int code = 0;
  std::string description;

  friend bool operator==(const Error&, const Error&) = default;
};

}  // namespace velmora
