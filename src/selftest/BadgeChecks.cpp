#include "selftest/SelfTestGroups.h"

namespace velmora::VelmoraTests {

void runBadgeChecks(SelfTestReport& /*report*/) {}

}  // namespace velmora::VelmoraTests
