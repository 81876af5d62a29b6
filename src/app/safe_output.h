#pragma once
// Writing a file the tool makes (a drawing, a navigation mesh) without
// harming what stands at its name or what the run reads.
//
// Only a new name or an existing regular file is replaced, never a FIFO, a
// device, a socket or a folder (nor a link to one of those), and never one
// of the run's inputs. The file is written in a folder of its own made
// beside the output, where nobody else can have put anything, and renamed
// into place when complete: a run that fails leaves the old file as it was,
// and no link lying in wait at a temporary name is followed.
//
//   app::OutputGuard guard;
//   guard.input_files.push_back({scenario, "the scenario file"});
//   app::SafeOutput output(path, guard);
//   if (!output.problem().empty()) ...refuse...
//   std::ofstream(output.staging()) << ...;
//   if (const std::string problem = output.commit(); !problem.empty()) ...

#include <filesystem>
#include <string>
#include <vector>

namespace app {

/// What an output must not replace.
struct OutputGuard {
  struct Input {
    std::filesystem::path path;  // need not exist yet (a store's journal)
    std::string what;            // how a message names it: "the scenario file"
  };
  std::vector<Input> input_files;
  /// Folders the run reads from: nothing inside them is written.
  std::vector<Input> input_folders;
  /// Whether a symbolic link at the output's name is followed to the regular
  /// file it leads to (which is then replaced, the link kept); when not, a
  /// link is refused.
  bool follow_links = true;
};

/// What a run reads and its output must not replace: every file of the
/// content folder (scenes, meshes, settings, animator controllers) and the
/// store with the files SQLite keeps beside it (none for ":memory:").
OutputGuard run_inputs_guard(const std::filesystem::path& content_dir, const std::string& preferences_path);

class SafeOutput {
 public:
  /// Checks `target` against `guard` and makes the staging folder beside
  /// the file to be replaced. problem() says why when either fails.
  SafeOutput(const std::filesystem::path& target, OutputGuard guard);
  /// Removes the staging folder and whatever was written in it.
  ~SafeOutput();
  SafeOutput(const SafeOutput&) = delete;
  SafeOutput& operator=(const SafeOutput&) = delete;

  /// Why the output may not be written ("is a FIFO (named pipe), not a
  /// regular file"), without the output's name; empty when it may.
  const std::string& problem() const { return problem_; }
  /// Where to write the output: a fresh name in a folder only this run made.
  const std::filesystem::path& staging() const { return staging_; }
  /// Checks the output again (the run may have taken a while) and renames
  /// the staged file into its place. Returns why it did not, or "".
  std::string commit();

 private:
  std::filesystem::path target_;
  OutputGuard guard_;
  std::filesystem::path replaced_;  // target_, or where its link leads
  std::filesystem::path folder_;    // the staging folder; empty when none was made
  std::filesystem::path staging_;
  std::string problem_;
};

}  // namespace app
