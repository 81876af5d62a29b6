#pragma once
// The command-line tool `haunted`: global options for the world every run
// builds (content folder, preference store, seed, frame time, settings), then
// one subcommand: `scenario FILE...`, `trace FILE -o SVG`, `tour`, `bake`, `check` or `classes`.
//
// Exit codes: 0 success; 1 a scenario expectation or the tour failed; 2 a bad
// option, a missing or bad file, or a value out of range.

#include <iosfwd>

namespace app {

int run_cli(int argc, char** argv);
/// As above, printing to `out` and `err` (for tests).
int run_cli(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace app
