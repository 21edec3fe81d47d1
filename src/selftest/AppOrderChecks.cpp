#include "selftest/SelfTestGroups.h"

namespace velmora::VelmoraTests {

void runAppOrderChecks(SelfTestReport& /*report*/) {}

}  // namespace velmora::VelmoraTests
