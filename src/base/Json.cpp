#include "base/Json.h"

namespace velmora {

std::string toJsonText(const Json&, bool) { return {}; }

}  // namespace velmora
