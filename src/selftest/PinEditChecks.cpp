#include "selftest/SelfTestGroups.h"

namespace velmora::VelmoraTests {

void runPinEditChecks(SelfTestReport& /*report*/) {}

}  // namespace velmora::VelmoraTests
