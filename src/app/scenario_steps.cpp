#include "app/scenario_steps.h"

#include <ostream>

#include "app/scenario_kinds.h"

namespace app::scenario_detail {

void Session::run(const Scenario& scenario) {
  for (index_ = 0; index_ < scenario.steps.size(); ++index_) {
    const Step& step = scenario.steps[index_];
    if (!step.kind->perform(*this, step)) {
      const std::size_t left = scenario.steps.size() - index_ - 1;
      if (left > 0) {
        out_ << label_ << ": stopped at step " << index_ << "; " << left << (left == 1 ? " later step" : " later steps")
             << " not run\n";
      }
      return;
    }
  }
}

void Session::fail_setup(const std::string& message) {
  out_ << label_ << ": " << message << '\n';
  ++failed_;
}

void Session::note(const std::string& text) { out_ << label_ << ": " << text << '\n'; }

void Session::report(const Step& step, const std::string& message) {
  out_ << label_ << ": step " << index_ << " (" << step.describe() << "): " << message << '\n';
}

bool Session::fail(const Step& step, const std::string& message) {
  ++failed_;
  report(step, message);
  return false;
}

}  // namespace app::scenario_detail
