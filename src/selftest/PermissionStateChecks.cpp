#include "selftest/SelfTestGroups.h"

namespace velmora::VelmoraTests {

void runPermissionStateChecks(SelfTestReport& /*report*/) {}

}  // namespace velmora::VelmoraTests
