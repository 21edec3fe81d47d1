#include "selftest/SelfTestGroups.h"

namespace velmora::VelmoraTests {

void runWindowEntryBadgeChecks(SelfTestReport& /*report*/) {}

}  // namespace velmora::VelmoraTests
