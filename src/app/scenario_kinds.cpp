// The tables of step and expectation kinds, gathered from the files that
// hold each family's rows, in the order messages and docs list them.

#include "app/scenario_kinds.h"

#include <vector>

namespace app::scenario_detail {

// Each family's rows, in its own file.
std::span<const StepKind> world_step_kinds();
std::span<const StepKind> input_step_kinds();
std::span<const ExpectationKind> world_expectation_kinds();
std::span<const ExpectationKind> object_expectation_kinds();

namespace {

template <class Kind>
std::vector<Kind> joined(std::span<const Kind> a, std::span<const Kind> b) {
  std::vector<Kind> all(a.begin(), a.end());
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

template <class Kind>
std::string names_of(std::span<const Kind> kinds) {
  std::string out;
  for (const Kind& kind : kinds) out += (out.empty() ? "" : ", ") + std::string(kind.name);
  return out;
}

}  // namespace

std::span<const StepKind> step_kinds() {
  static const std::vector<StepKind> all = joined(world_step_kinds(), input_step_kinds());
  return all;
}

std::span<const ExpectationKind> expectation_kinds() {
  static const std::vector<ExpectationKind> all = joined(world_expectation_kinds(), object_expectation_kinds());
  return all;
}

std::string step_kind_names() { return names_of(step_kinds()); }
std::string expectation_kind_names() { return names_of(expectation_kinds()); }

}  // namespace app::scenario_detail
