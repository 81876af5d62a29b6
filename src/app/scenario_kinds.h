#pragma once
// Every kind of step and of expectation a scenario can hold, one table row
// each: its key in the file, how it is read and checked, how reports name
// it, and what it does. A new kind is a new row (and a line in
// docs/scenarios.md, which a test holds to the tables).

#include <span>
#include <string>
#include <string_view>

#include "app/scenario_expectations.h"
#include "app/scenario_model.h"

namespace runtime {
class World;
}

namespace app::scenario_detail {

class ScenarioReader;
class Session;

/// A step or expectation object being read: the object, where it is, and the
/// value under its kind's key.
struct Entry {
  const json& j;
  const std::string& at;
  std::string_view key;  // the kind's key
  const json& v;         // j[key]
  std::string kat;       // at + "/" + key
  std::string what;      // how messages name it: "a 'click' step", "a text expectation"

  std::string member(std::string_view k) const { return at + "/" + std::string(k); }
};

struct ExpectationKind {
  std::string_view name;
  /// Checks the entry and fills in the expectation; throws BadScenario.
  void (*read)(ScenarioReader&, const Entry&, Expectation&);
  std::string (*describe)(const Expectation&);
  Verdict (*evaluate)(runtime::World&, const Marks&, const Expectation&);
};

struct StepKind {
  std::string_view name;
  void (*read)(ScenarioReader&, const Entry&, Step&);
  std::string (*describe)(const Step&);
  /// Carries the step out; false stops the scenario (after Session::fail).
  bool (*perform)(Session&, const Step&);
  /// What the step does beyond what a player's fingers can, for the tour
  /// ("calls an operation"); empty for input, waiting and checking.
  std::string_view beyond_input;
};

/// The rows, in the order messages list them.
std::span<const StepKind> step_kinds();
std::span<const ExpectationKind> expectation_kinds();

/// "a, b, c": the names of the rows, for messages.
std::string step_kind_names();
std::string expectation_kind_names();

}  // namespace app::scenario_detail
