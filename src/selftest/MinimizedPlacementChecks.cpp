#include "selftest/SelfTestGroups.h"

namespace velmora::VelmoraTests {

void runMinimizedPlacementChecks(SelfTestReport& /*report*/) {}

}  // namespace velmora::VelmoraTests
