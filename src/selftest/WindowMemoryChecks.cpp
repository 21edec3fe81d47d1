#include "selftest/SelfTestGroups.h"

namespace velmora::VelmoraTests {

void runWindowMemoryChecks(SelfTestReport& /*report*/) {}

}  // namespace velmora::VelmoraTests
