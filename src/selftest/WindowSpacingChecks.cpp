#include "selftest/SelfTestGroups.h"

namespace velmora::VelmoraTests {

void runWindowSpacingChecks(SelfTestReport& /*report*/) {}

}  // namespace velmora::VelmoraTests
