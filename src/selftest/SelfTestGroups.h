#pragma once

// The self-test's check groups, each in its own file, run by runSelfTest in the order below (the
// numbers are the checks' positions in the run).

#include "selftest/SelfTestReport.h"

namespace velmora::VelmoraTests {

void runPinEditChecks(SelfTestReport& report);             // 1-18
void runPreferenceChecks(SelfTestReport& report);          // 19-46
void runDisplayChecks(SelfTestReport& report);             // 47-62
void runWindowSpacingChecks(SelfTestReport& report);       // 63-77
void runDockMenuOwnershipChecks(SelfTestReport& report);   // 78-89
void runBadgeChecks(SelfTestReport& report);               // 90-104
void runDockMenuPathChecks(SelfTestReport& report);        // 105-116
void runPermissionStateChecks(SelfTestReport& report);     // 117-122
void runMinimizedPlacementChecks(SelfTestReport& report);  // 123-126
void runWindowEntryBadgeChecks(SelfTestReport& report);    // 127
void runAppOrderChecks(SelfTestReport& report);            // 128-137
void runWindowMemoryChecks(SelfTestReport& report);        // 138-147

}  // namespace velmora::VelmoraTests
