#include "selftest/SelfTestGroups.h"

namespace velmora::VelmoraTests {

void runDockMenuPathChecks(SelfTestReport& /*report*/) {}

}  // namespace velmora::VelmoraTests
