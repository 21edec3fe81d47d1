#include "selftest/SelfTest.h"

#include "selftest/SelfTestGroups.h"

namespace velmora::VelmoraTests {

bool runSelfTest(std::ostream& out) {
  SelfTestReport report(out);
  runPinEditChecks(report);
  runPreferenceChecks(report);
  runDisplayChecks(report);
  runWindowSpacingChecks(report);
  runDockMenuOwnershipChecks(report);
  runBadgeChecks(report);
  runDockMenuPathChecks(report);
  runPermissionStateChecks(report);
  runMinimizedPlacementChecks(report);
  runWindowEntryBadgeChecks(report);
  runAppOrderChecks(report);
  runWindowMemoryChecks(report);
  report.printSummary();
  return report.failed() != 0;
}

}  // namespace velmora::VelmoraTests
