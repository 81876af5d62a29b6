/*
 * Evaluates an expectation by calling its kind's own function; e.kind must be set.
 */
#include "app/scenario_expectations.h"

#include "app/scenario_kinds.h"

namespace app::scenario_detail {

Verdict evaluate(runtime::World& world, const Marks& marks, const Expectation& e) {
  return e.kind->evaluate(world, marks, e);
}

}  // namespace app::scenario_detail
