#pragma once
// The `haunted` tool run in-process, as a shell would run it, with what it
// printed kept apart by stream.
//
//   const support::ToolRun run = support::run_tool({"--content", dir, "check"});
//   EXPECT_EQ(run.code, 1) << run.err;

#include <string>
#include <vector>

namespace support {

struct ToolRun {
  int code = 0;
  std::string out;
  std::string err;
};

/// Runs the tool with `args` (without the program name).
ToolRun run_tool(std::vector<std::string> args);

}  // namespace support
