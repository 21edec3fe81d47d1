/*
 * Turns each decision into one count and one flushed line. The guarded variants also end in
 * check(), so passed plus failed equals the number of verdicts, even when a rule throws.
 */
#include "selftest/SelfTestReport.h"

namespace velmora::selftest {

void SelfTestReport::check(std::string_view sentence, bool decision) {
  ++(decision ? passed_ : failed_);
  out_ << (decision ? "PASS: " : "FAIL: ") << sentence << '\n' << std::flush;
}

void SelfTestReport::checkSucceeds(std::string_view sentence, const std::function<bool()>& decide) {
  bool decision = false;
  try {
    decision = decide();
  } catch (...) {
    decision = false;
  }
  check(sentence, decision);
}

void SelfTestReport::printSummary() {
  out_ << "Velmora self-test: " << passed_ << " passed, " << failed_ << " failed\n" << std::flush;
}

}  // namespace velmora::selftest
