#include "selftest/SelfTestGroups.h"

namespace velmora::VelmoraTests {

void runDockMenuOwnershipChecks(SelfTestReport& /*report*/) {}

}  // namespace velmora::VelmoraTests
