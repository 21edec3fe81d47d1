#include "selftest/SelfTestGroups.h"

namespace velmora::VelmoraTests {

void runPreferenceChecks(SelfTestReport& /*report*/) {}

}  // namespace velmora::VelmoraTests
