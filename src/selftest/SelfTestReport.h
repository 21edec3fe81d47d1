#pragma once

// Counts the self-test's verdicts and prints one line for each as soon as it is decided.

#include <cstdint>
#include <exception>
#include <functional>
#include <ostream>
#include <string_view>

namespace velmora::selftest {

class SelfTestReport {
 public:
  explicit SelfTestReport(std::ostream& out) : out_(out) {}

  // Counts and prints one verdict ("PASS: " or "FAIL: " and the sentence), flushed at once so that a
  // line is out before the next check starts.
  void check(std::string_view sentence, bool decision);

  // For a check that requires the rule to succeed: an exception from `decide` makes it FAIL.
  void checkSucceeds(std::string_view sentence, const std::function<bool()>& decide);

  // For a check that requires a refusal: passes only when `attempt` throws `Refusal` and `documented`
  // accepts it. Success, any other exception, or another refusal makes it FAIL. The error's text is never
  // printed.
  template <class Refusal>
  void checkRefuses(std::string_view sentence, const std::function<void()>& attempt,
                    const std::function<bool(const Refusal&)>& documented) {
    bool decision = false;
    try {
      attempt();
    } catch (const Refusal& refusal) {
      decision = documented(refusal);
    } catch (...) {
      decision = false;
    }
    check(sentence, decision);
  }

  // "Velmora self-test: N passed, M failed".
  void printSummary();

  std::int64_t passed() const { return passed_; }
  std::int64_t failed() const { return failed_; }

 private:
  std::ostream& out_;
  std::int64_t passed_ = 0;
  std::int64_t failed_ = 0;
};

}  // namespace velmora::selftest
