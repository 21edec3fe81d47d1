#pragma once

#include <string>

namespace velmora {

// A fresh random UUID as uppercase 8-4-4-4-12 text.
std::string newUuidString();

}  // namespace velmora
