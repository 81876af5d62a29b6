// How steps, expectations and object references are named in reports.

#include "app/scenario_model.h"

#include "app/scenario_kinds.h"

namespace app::scenario_detail {

std::string ObjectRef::describe() const {
  std::string out = component.empty() ? path : component + "." + field;
  if (index) out += "[" + std::to_string(*index) + "]";
  for (std::size_t c : children) out += "/#" + std::to_string(c);
  return out;
}

bool Expectation::is(std::string_view name) const { return kind != nullptr && kind->name == name; }
std::string Expectation::describe() const { return kind->describe(*this); }

bool Step::is(std::string_view name) const { return kind != nullptr && kind->name == name; }
std::string Step::describe() const { return kind->describe(*this); }

}  // namespace app::scenario_detail
