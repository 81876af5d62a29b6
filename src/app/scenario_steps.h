#pragma once
// Carrying out a scenario's steps in a live world, counting and reporting
// the expectations met and missed. What each step does is its row's
// (scenario_kinds.h); the session is what the rows share.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <utility>

#include "app/scenario_expectations.h"
#include "app/scenario_model.h"

namespace runtime {
class World;
}

namespace app::scenario_detail {

class Session {
 public:
  Session(runtime::World& world, std::string label, std::ostream& out)
      : world_(world), label_(std::move(label)), out_(out) {}

  /// Carries out the steps in order, stopping at the first that cannot be carried out.
  void run(const Scenario& scenario);

  int passed() const { return passed_; }
  int failed() const { return failed_; }

  /// Counts a failure that stopped the scenario before its first step.
  void fail_setup(const std::string& message);

  // For the steps' rows ----------------------------------------------------

  runtime::World& world() { return world_; }
  Marks& marks() { return marks_; }
  /// Prints "<file>: text".
  void note(const std::string& text);
  /// Counts an expectation met or missed.
  void count(bool met) { ++(met ? passed_ : failed_); }
  /// Prints "<file>: step N (what it is): message" for the step running.
  void report(const Step& step, const std::string& message);
  /// Counts and reports a step that could not be carried out; false, so a
  /// row can end with `return session.fail(step, why)`.
  bool fail(const Step& step, const std::string& message);

  /// The answer the headless ad service gives to a rewarded video: the
  /// service takes it as a pair, so a step that gives one half keeps the other.
  struct RewardedResult {
    bool completed = true;  // the headless service's defaults
    std::string advertiser = "HeadlessAds";
  };
  RewardedResult& rewarded_result() { return rewarded_; }

 private:
  runtime::World& world_;
  std::string label_;
  std::ostream& out_;
  std::size_t index_ = 0;  // of the step running
  Marks marks_;
  int passed_ = 0;
  int failed_ = 0;
  RewardedResult rewarded_;
};

}  // namespace app::scenario_detail
