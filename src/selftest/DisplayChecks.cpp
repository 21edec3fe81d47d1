#include "selftest/SelfTestGroups.h"

namespace velmora::VelmoraTests {

void runDisplayChecks(SelfTestReport& /*report*/) {}

}  // namespace velmora::VelmoraTests
