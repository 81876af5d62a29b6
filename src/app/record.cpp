/*
 * Adds the record and replay subcommands to the command line and carries out a recording run.
 * run_record() first tests that the output may be written, then hands the scenario to a
 * ScenarioRunner whose before_first_scene callback creates the RunRecorder for the world. After
 * the run the recording is encoded and goes to disk through write_recording_file(), which writes a
 * staging file and commits it. The callback uses locals of run_record(), so they must stay alive
 * for the whole run.
 */
#include "app/record.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <memory>
#include <ostream>

#include "app/printable.h"
#include "app/run_recorder.h"
#include "runtime/world.h"

namespace app {

// CLI11 keeps references to the fields of `options` and fills them when the command line is
// parsed, so the struct must outlive the parse.
CLI::App* add_record_command(CLI::App& tool, RecordOptions& options) {
  CLI::App* record = tool.add_subcommand(
      "record", "play a scenario of input and write its recording for `haunted replay` (see docs/recording.md)");
  record->add_option("SCENARIO", options.scenario, "scenario file (input, waits and checks only)")
      ->required()
      ->check(CLI::Validator(CLI::ExistingFile).description(""))
      ->type_name("FILE");
  record->add_option("-o,--output", options.output, "the recording to write")->required()->type_name("FILE.hrec");
  record->add_option("--hash-every", options.hash_every, "frames between checkpoints of the state")
      ->check(CLI::Range(1, 100000))
      ->type_name("N");
  return record;
}

CLI::App* add_replay_command(CLI::App& tool, std::string& file) {
  CLI::App* replay = tool.add_subcommand(
      "replay", "replay a recording headlessly; stop at the first checkpoint whose state differs, naming it");
  replay->add_option("FILE", file, "recording")
      ->required()
      ->check(CLI::Validator(CLI::ExistingFile).description(""))
      ->type_name("FILE.hrec");
  return replay;
}

std::string write_recording_file(const std::filesystem::path& path, const std::string& bytes,
                                 const OutputGuard* guard) {
  SafeOutput file(path, guard != nullptr ? *guard : OutputGuard{});
  if (!file.problem().empty()) return file.problem();
  std::ofstream out(file.staging(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // One check after close() covers the open, the write and the final flush, since a stream that
  // has failed stays failed. Returning here skips commit().
  if (!out) return "writing " + in_quotes(file.staging().string()) + " failed; the output is left as it was";
  return file.commit();
}

int run_record(const RecordOptions& options, ScenarioSettings settings, std::ostream& out, std::ostream& err) {
  const std::string label = "haunted: record: -o " + in_quotes(options.output) + ": ";
  OutputGuard guard = run_inputs_guard(settings.content_dir, settings.preferences_path.value_or(":memory:"));
  guard.input_files.push_back({options.scenario, "the scenario file"});
  {
    // Checked before the run, so that a slip on the command line costs no run.
    const SafeOutput probe(options.output, guard);
    if (!probe.problem().empty()) {
      err << label << probe.problem() << '\n';
      return 2;
    }
  }
  // Declared before the runner, so it is destroyed after the runner that was given the callback
  // referring to it.
  std::unique_ptr<RunRecorder> recorder;
  settings.input_only = true;
  // Copied out because `settings` is moved into the runner below, while the callback still needs
  // the folder when it runs.
  const std::filesystem::path content = settings.content_dir;
  settings.before_first_scene = [&](runtime::World& world, const std::string& scene) {
    recorder = std::make_unique<RunRecorder>(world, content, options.hash_every);
    recorder->begin(scene);
  };
  ScenarioRunner runner(std::move(settings), out, err);
  const ScenarioOutcome outcome = runner.run_file(options.scenario);
  if (outcome.status == ScenarioOutcome::Status::bad_file) return 2;  // the runner has said why
  // The callback did not run, so there is nothing to encode.
  if (!recorder) {
    err << "haunted: record: " << in_quotes(options.scenario) << ": its first scene did not open\n";
    return 2;
  }
  const std::string bytes = encode_recording(recorder->recording());
  const std::uint64_t frames = recorder->frames();
  if (const std::string problem = write_recording_file(options.output, bytes, &guard); !problem.empty()) {
    err << label << problem << '\n';
    return 2;
  }
  out << "record: " << printable(options.output) << " (" << bytes.size() << " bytes): " << frames << " frames\n";
  return outcome.status == ScenarioOutcome::Status::passed ? 0 : 1;
}

}  // namespace app
