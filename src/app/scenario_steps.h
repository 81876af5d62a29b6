#pragma once
// Carrying out a scenario's steps in a live world, counting and reporting
// the expectations met and missed.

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

 private:
  void report(std::size_t index, const Step& step, const std::string& message);
  // Returns false when the scenario cannot go on.
  bool run_step(std::size_t index, const Step& step);
  bool perform(const Step& step, std::string& error);

  runtime::World& world_;
  std::string label_;
  std::ostream& out_;
  Marks marks_;
  int passed_ = 0;
  int failed_ = 0;
  bool rewarded_completed_ = true;  // the headless service's defaults
  std::string rewarded_advertiser_ = "HeadlessAds";
};

}  // namespace app::scenario_detail
