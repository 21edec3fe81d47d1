/*
 * Runs the check groups one after another on a single report, then turns its totals into a summary
 * and an exit status.
 */
#include "selftest/SelfTest.h"

#include "platform/Services.h"
#include "selftest/SelfTestGroups.h"

namespace velmora::selftest {

bool runSelfTest(const SelfTestHost& host, std::ostream& out) {
  SelfTestReport report(out);
  runPinEditChecks(report, host);
  runPreferenceChecks(report, host);
  runDisplayChecks(report);
  runWindowSpacingChecks(report);
  runDockMenuOwnershipChecks(report);
  runBadgeChecks(report, host);
  runDockMenuPathChecks(report);
  runPermissionStateChecks(report);
  runMinimizedPlacementChecks(report, host);
  runWindowEntryBadgeChecks(report, host);
  runAppOrderChecks(report, host);
  runWindowMemoryChecks(report);
  // Has to follow the last group, because the report prints the totals as they stand at this
  // moment.
  report.printSummary();
  return report.failed() != 0;
}

int selfTestMode(platform::Services& services, std::ostream& out) {
  return runSelfTest({services.files, services.workspace, services.launchServices}, out) ? 1 : 0;
}

}  // namespace velmora::selftest
