/*
 * Runs the command line entry point with string streams in place of the console.
 */
#include "support/tool_run.h"

#include <sstream>

#include "app/cli.h"

namespace support {

ToolRun run_tool(std::vector<std::string> args) {
  args.insert(args.begin(), "haunted");
  std::vector<char*> argv;
  // These pointers refer into the strings of args, which must stay unchanged until run_cli
  // returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream out;
  std::ostringstream err;
  ToolRun run;
  run.code = app::run_cli(static_cast<int>(args.size()), argv.data(), out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

}  // namespace support
