#pragma once
// `haunted monkey --scene S --level N --seconds T --seed K`: the game played
// at random by plausible hands (app/monkey_hands.h) for T seconds of game
// time, watched for faults: a hang, a non-finite transform, a
// missing-reference line the allowlist does not expect, memory that grows,
// a damaged preference store or an unlocked level that goes down. Prints
// what it played and what it found; exit 0 when nothing was found, 1 on a
// finding, 2 for bad options. See docs/monkey.md.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace app {

struct ScenarioSettings;

struct MonkeyOptions {
  std::string scene = "GamePlay";
  std::optional<int> level;
  double seconds = 30.0;
  std::string allowlist;     // the allowed log lines (default: the tree's tests/monkey/allowed_log_lines.json)
  double frame_budget = 10;  // wall seconds a frame may take before it counts as a hang
  double memory_mib = 0;     // resident growth allowed; 0: the default for the build
  double restarts_per_minute = 1.0;
};

/// Whether `name` is one of the subcommand's options (their values are no secrets, so messages may show them).
bool is_monkey_option(std::string_view name);

/// Declares the subcommand on `tool`; `options` receives what it parses.
CLI::App* add_monkey_command(CLI::App& tool, MonkeyOptions& options);

/// Runs it with the world settings of the global options (content, store, seed, frame time, settings).
int run_monkey(const MonkeyOptions& options, const ScenarioSettings& world, std::ostream& out, std::ostream& err);

}  // namespace app
