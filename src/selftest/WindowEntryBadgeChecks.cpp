/*
 * Runs a single check: against a snapshot built with the badge text "11", the window entry must
 * yield no badge at all, and an exception counts as a failure.
 */
#include "live/DockBadgeReader.h"
#include "selftest/EntryFixtures.h"
#include "selftest/SelfTestGroups.h"

namespace velmora::selftest {

void runWindowEntryBadgeChecks(SelfTestReport& report, const SelfTestHost& host) {
  platform::Files& files = host.files;
  report.checkSucceeds("window entries without URLs remain separate from application badges", [&] {
    const DockBadgeSnapshot fixture = alphaBadgeSnapshot(DockBadgeValue::text("11"), files);
    return badgeValueForEntry(nativeWindowOneEntry(), fixture, files) == DockBadgeValue::none();
  });
}

}  // namespace velmora::selftest
