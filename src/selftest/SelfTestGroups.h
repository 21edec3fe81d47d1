#pragma once

// The self-test's check groups, each in its own file, run by runSelfTest in the order below (the
// numbers are the checks' positions in the run).

#include "selftest/SelfTest.h"
#include "selftest/SelfTestReport.h"

namespace velmora::selftest {

// The groups given the host reach its files and workspace through the rules they check.
void runPinEditChecks(SelfTestReport& report, const SelfTestHost& host);             // 1-18
void runPreferenceChecks(SelfTestReport& report, const SelfTestHost& host);          // 19-46
void runDisplayChecks(SelfTestReport& report);                                       // 47-62
void runWindowSpacingChecks(SelfTestReport& report);                                 // 63-77
void runDockMenuOwnershipChecks(SelfTestReport& report);                             // 78-89
void runBadgeChecks(SelfTestReport& report, const SelfTestHost& host);               // 90-104
void runDockMenuPathChecks(SelfTestReport& report);                                  // 105-116
void runPermissionStateChecks(SelfTestReport& report);                               // 117-122
void runMinimizedPlacementChecks(SelfTestReport& report, const SelfTestHost& host);  // 123-126
void runWindowEntryBadgeChecks(SelfTestReport& report, const SelfTestHost& host);    // 127
void runAppOrderChecks(SelfTestReport& report, const SelfTestHost& host);            // 128-137
void runWindowMemoryChecks(SelfTestReport& report);                                  // 138-147

}  // namespace velmora::selftest
