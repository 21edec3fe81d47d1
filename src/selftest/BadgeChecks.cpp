/*
 * Checks the two steps from a Dock status read to a shown badge: turning the read value and its
 * success flag into a DockBadgeValue, then finding the value for an entry in a snapshot.
 * Throughout, "no badge" (none) and "not known" (unavailable) are kept apart, and text is expected
 * back character for character.
 */
#include <string>
#include <vector>

#include "live/DockBadgeReader.h"
#include "selftest/EntryFixtures.h"
#include "selftest/SelfTestGroups.h"

namespace velmora::selftest {

void runBadgeChecks(SelfTestReport& report, const SelfTestHost& host) {
  platform::Files& files = host.files;
  auto readGives = [&](std::string_view sentence, const platform::AXValue& value, bool succeeded,
                       const DockBadgeValue& expected) {
    report.checkSucceeds(sentence, [&] { return badgeValueFromStatusRead(value, succeeded) == expected; });
  };
  using Badge = DockBadgeValue;
  readGives("badge text preserves ten exactly", "10", true, Badge::text("10"));
  readGives("badge text preserves eleven exactly", "11", true, Badge::text("11"));
  readGives("a cleared native badge becomes none", platform::AXValue(), true, Badge::none());
  // The flag outweighs the value: the same "10" that gives text above gives unavailable here.
  readGives("a failed read is not reported as a zero or clear", "10", false, Badge::unavailable());
  readGives("empty status text does not invent a dot", "", true, Badge::none());
  readGives("explicit zero badge remains visible", "0", true, Badge::text("0"));
  readGives("native localized count text is not reformatted", "1.234", true, Badge::text("1.234"));
  readGives("native nonnumeric badge text is preserved", "!", true, Badge::text("!"));
  readGives("native capped count text is preserved", "99+", true, Badge::text("99+"));
  // A number is not turned into the text "11"; a badge has to arrive as a string.
  readGives("unsupported badge data is unavailable", platform::AXValue::number(11), true,
            Badge::unavailable());
  readGives("unexpected huge badge labels are bounded", std::string(1000, '9'), true, Badge::unavailable());

  // A snapshot made for alpha's entry with the badge "11", built anew inside each check that calls
  // it.
  auto fixture = [&] { return alphaBadgeSnapshot(Badge::text("11"), files); };
  report.checkSucceeds(
      "badge state follows increase decrease clear and read failure without stale counts", [&] {
        const std::vector<Badge> sequence{Badge::text("10"), Badge::text("11"), Badge::text("2"),
                                          Badge::none(), Badge::unavailable()};
        std::vector<Badge> shown;
        for (const Badge& value : sequence) shown.push_back(badgeForFixtureEntry(value, files));
        return shown == sequence;
      });
  report.checkSucceeds("apps with equal display names cannot inherit each other's badge", [&] {
    // Beta shares alpha's title, so a lookup by name would wrongly give "11".
    return badgeValueForEntry(badgeBetaEntry(), fixture(), files) == Badge::unavailable();
  });
  report.checkSucceeds("missing badge identities do not reuse a previous value", [&] {
    return badgeValueForEntry(badgeAlphaEntry(), notReadBadgeSnapshot(), files) == Badge::unavailable();
  });
  report.checkSucceeds("app badges are never attached to folders", [&] {
    // A folder gives none, whereas the app without a match above gives unavailable.
    return badgeValueForEntry(badgeFolderEntry(), fixture(), files) == Badge::none();
  });
}

}  // namespace velmora::selftest
