#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/bake.h"
#include "app/check.h"
#include "app/classes.h"
#include "app/game_components.h"
#include "app/monkey.h"
#include "app/printable.h"
#include "app/record.h"
#include "app/replay.h"
#include "app/scenario.h"
#include "app/tour.h"
#include "app/tour_playthroughs.h"
#include "app/trace.h"
#include "runtime/settings_file.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"

#ifndef HAUNTED_DEFAULT_CONTENT
#define HAUNTED_DEFAULT_CONTENT "content"
#endif

namespace app {
namespace {

/// A bad value on the command line: printed as one line, exit code 2.
struct UsageError {
  std::string message;
};

// The content folder of the build tree while developing; next to an
// installed binary, the installed one (<prefix>/share/haunted/content).
std::string default_content_dir() {
  std::error_code ec;
  if (std::filesystem::is_directory(HAUNTED_DEFAULT_CONTENT, ec)) return HAUNTED_DEFAULT_CONTENT;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto installed = exe.parent_path().parent_path() / "share" / "haunted" / "content";
    if (std::filesystem::is_directory(installed, ec)) return installed.string();
  }
  return HAUNTED_DEFAULT_CONTENT;
}

// The global options may stand before or after the subcommand, so each is
// declared on the tool and on every subcommand; these collect all of them.
struct GlobalOptions {
  std::string content = default_content_dir();
  std::optional<std::string> prefs;
  std::optional<std::string> seed;
  std::optional<std::string> frame_time;
  // One list per place the option can stand: each place keeps its own, and
  // the tool's come before the subcommand's.
  std::array<std::vector<std::string>, 2> settings;

  void declare(CLI::App& app, std::size_t place) {
    app.add_option("--content", content, "content folder (scenes/, settings.json)")
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""))
        ->type_name("DIR");
    app.add_option_function<std::string>(
           "--prefs", [this](const std::string& v) { prefs = v; },
           "preference store file, or :memory: (default: " + runtime::SqlitePreferenceStore::default_path() +
               "; scenarios use a fresh in-memory store unless given)")
        ->type_name("PATH");
    app.add_option_function<std::string>(
           "--seed", [this](const std::string& v) { seed = v; }, "random seed (default 1, or the scenario's)")
        ->type_name("N");
    app.add_option_function<std::string>(
           "--frame-time", [this](const std::string& v) { frame_time = v; },
           "seconds per frame, 0.001 to 1 (default 0.02, or the scenario's)")
        ->type_name("S");
    app.add_option("--setting", settings.at(place), "overrides a setting of <content>/settings.json (repeatable)")
        ->allow_extra_args(false)
        ->delimiter('\0')
        ->type_name("KEY=VALUE");
  }

  std::optional<std::uint64_t> parsed_seed() const {
    if (!seed) return std::nullopt;
    std::uint64_t value = 0;
    const char* end = seed->data() + seed->size();
    const auto [ptr, ec] = std::from_chars(seed->data(), end, value);
    if (seed->empty() || ec != std::errc() || ptr != end) {
      throw UsageError{"--seed " + in_quotes(*seed) + ": expected a whole number from 0 to 18446744073709551615"};
    }
    return value;
  }

  std::optional<double> parsed_frame_time() const {
    if (!frame_time) return std::nullopt;
    double value = 0.0;
    const char* end = frame_time->data() + frame_time->size();
    const auto [ptr, ec] = std::from_chars(frame_time->data(), end, value);
    if (frame_time->empty() || ec != std::errc() || ptr != end || !(value >= min_frame_time) ||
        !(value <= max_frame_time)) {
      char range[64];
      std::snprintf(range, sizeof range, "expected seconds from %g to %g", min_frame_time, max_frame_time);
      throw UsageError{"--frame-time " + in_quotes(*frame_time) + ": " + range};
    }
    return value;
  }

  /// The store sets a damaged file aside and starts afresh, which is right
  /// for its own file but not for whatever a slip on the command line names
  /// (a scenario, a settings file, another program's database): a file that
  /// is not an SQLite database at all, or one without our table, is refused
  /// and left as it is.
  void check_prefs() const {
    if (!prefs || *prefs == ":memory:") return;
    std::error_code ec;
    const auto status = std::filesystem::status(*prefs, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
      // SQLite would read a device as an empty database and write a journal beside it.
      throw UsageError{"--prefs " + in_quotes(*prefs) + ": not a regular file, so it is left alone"};
    }
    if (!std::filesystem::is_regular_file(status) || std::filesystem::file_size(*prefs, ec) == 0) return;
    static constexpr char header[] = "SQLite format 3";  // with its NUL: the first 16 bytes of every database
    char head[sizeof header] = {};
    std::ifstream in(*prefs, std::ios::binary);
    if (!in) return;  // unreadable: the store reports it and runs in memory
    in.read(head, sizeof head);
    if (in.gcount() != static_cast<std::streamsize>(sizeof head) ||
        !std::equal(std::begin(header), std::end(header), std::begin(head))) {
      throw UsageError{"--prefs " + in_quotes(*prefs) +
                       ": not a preference store (an SQLite file), so it is left alone"};
    }
    if (runtime::SqlitePreferenceStore::is_other_programs_database(*prefs)) {
      throw UsageError{"--prefs " + in_quotes(*prefs) +
                       ": another program's database, not a preference store, so it is left alone"};
    }
  }

  /// The --setting options as key and value, the tool's before the subcommand's.
  std::vector<std::pair<std::string, std::string>> setting_overrides() const {
    std::vector<std::pair<std::string, std::string>> overrides;
    for (const auto& list : settings) {
      for (const auto& s : list) {
        const auto eq = s.find('=');
        if (eq == std::string::npos) {
          // No '=' to tell the key from the value (a colon typed for it, say): none of it is shown.
          throw UsageError{"--setting: expected KEY=VALUE, found no '=' (the argument is not shown)"};
        }
        // Values may be secrets (the app signature): never echoed.
        if (eq == 0) throw UsageError{"--setting '=...': expected KEY=VALUE, the key is empty"};
        overrides.emplace_back(s.substr(0, eq), s.substr(eq + 1));
      }
    }
    return overrides;
  }

  runtime::SettingsFile read_settings() const {
    runtime::SettingsFile file;
    std::string error;
    if (!file.read(std::filesystem::path(content) / "settings.json", &error)) throw UsageError{error};
    for (const auto& [key, value] : setting_overrides()) file.set(key, value);
    return file;
  }

  /// Every option checked the same way whatever the subcommand, and before
  /// it runs: a check or a bake that let `--seed nan` pass would hide a typo,
  /// and a typo never touches the store.
  void validate() const {
    parsed_seed();
    parsed_frame_time();
    setting_overrides();
    check_prefs();
  }
};

// A message as one printable line: a value echoed in it keeps its line
// breaks and escape sequences out of the terminal.
std::string one_line(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return printable(text);
}

// What CLI11 did not expect, without showing anything that may be a
// setting's value (a misspelt --setting leaves KEY=VALUE unexpected): an
// option's name up to its '=', other words only counted.
std::string unexpected_arguments(const std::vector<std::string>& extras) {
  std::string names;
  std::size_t hidden = 0;
  for (const std::string& word : extras) {
    if (word.size() < 2 || word[0] != '-') {
      ++hidden;
      continue;
    }
    const auto eq = word.find('=');
    if (!names.empty()) names += ", ";
    names += eq == std::string::npos ? word : word.substr(0, eq) + "=...";
  }
  const std::string values = std::to_string(hidden) + (hidden == 1 ? " value" : " values");
  if (names.empty()) return "unexpected arguments: " + values + " (not shown)";
  if (hidden == 0) return "unexpected arguments: " + names;
  return "unexpected arguments: " + names + " and " + values + " (not shown)";
}

// Hides from a parser message every word of the command line that may hold
// a setting's value: the value of --setting, the words after an option the
// tool does not know (a misspelt --setting), and whatever follows an '='.
std::string without_setting_values(std::string message, int argc, char** argv) {
  static constexpr std::string_view known[] = {"--content", "--prefs",    "--seed", "--frame-time",
                                               "--setting", "--echo-log", "--help", "-h"};
  std::vector<std::string> hidden;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    const auto eq = word.find('=');
    const std::string_view name = word.substr(0, eq);
    const bool option = word.size() > 1 && word[0] == '-';
    // The values of the other options are no secrets, and name what was wrong.
    const bool secret =
        !option || name == "--setting" ||
        (std::find(std::begin(known), std::end(known), name) == std::end(known) && !is_monkey_option(name));
    if (!secret) continue;
    if (eq != std::string_view::npos) hidden.emplace_back(option ? word.substr(eq + 1) : word);
    if (option && eq == std::string_view::npos && i + 1 < argc) hidden.emplace_back(argv[i + 1]);
  }
  // Longest first, so that a shorter word inside a longer one leaves no piece of it.
  std::sort(hidden.begin(), hidden.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  for (const std::string& value : hidden) {
    if (value.empty()) continue;
    for (auto at = message.find(value); at != std::string::npos; at = message.find(value, at + 3)) {
      message.replace(at, value.size(), "...");
    }
  }
  return message;
}

int run_tour(const GlobalOptions& options, const std::string& playthroughs, std::ostream& out, std::ostream& err) {
  runtime::WorldConfig config;
  config.content_dir = options.content;
  config.seed = options.parsed_seed().value_or(1);
  config.frame_time = options.parsed_frame_time().value_or(0.02);
  config.settings = options.read_settings();
  std::string report;
  config.preferences = runtime::SqlitePreferenceStore::open(
      options.prefs.value_or(runtime::SqlitePreferenceStore::default_path()), &report);
  if (!report.empty()) err << one_line(report) << '\n';
  runtime::World world(std::move(config));
  Tour tour(world, out);
  return tour.run(default_tour(find_playthroughs(playthroughs)));
}

int run(int argc, char** argv, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Runs the game headlessly: scripted scenarios, a tour of the game, a scenario's trace, a run's record and "
      "replay, and a monkey soak of random input; checks the content, bakes navigation meshes and lists the "
      "classes scenes can name.",
      "haunted"};
  GlobalOptions options;
  options.declare(app, 0);
  app.require_subcommand(1);

  CLI::App* scenario = app.add_subcommand("scenario", "run scenario files (see docs/scenarios.md)");
  std::vector<std::string> files;
  bool echo_log = false;
  scenario->add_option("FILE", files, "scenario files")
      ->required()
      ->check(CLI::Validator(CLI::ExistingFile).description(""))
      ->type_name("FILE");
  scenario->add_flag("--echo-log", echo_log, "copy the world's log to stderr");
  options.declare(*scenario, 1);

  CLI::App* trace =
      app.add_subcommand("trace", "run one scenario and draw it on the floor plan as an SVG (see docs/trace.md)");
  std::string trace_scenario;
  std::string trace_output;
  trace->add_option("SCENARIO", trace_scenario, "scenario file")
      ->required()
      ->check(CLI::Validator(CLI::ExistingFile).description(""))
      ->type_name("FILE");
  trace->add_option("-o,--output", trace_output, "the SVG file to write")->required()->type_name("FILE.svg");
  trace->add_flag("--echo-log", echo_log, "copy the world's log to stderr");
  options.declare(*trace, 1);

  CLI::App* tour = app.add_subcommand("tour", "play the game headlessly from the splash scene and print a timeline");
  std::string playthroughs = default_playthrough_dir();
  tour->add_option("--playthroughs", playthroughs, "folder of the playthrough scenarios the tour plays levels by")
      ->type_name("DIR");
  options.declare(*tour, 1);

  BakeOptions bake_options;
  CLI::App* bake = add_bake_command(app, bake_options);
  options.declare(*bake, 1);

  RecordOptions record_options;
  CLI::App* record = add_record_command(app, record_options);
  options.declare(*record, 1);
  std::string replay_file;
  CLI::App* replay = add_replay_command(app, replay_file);
  options.declare(*replay, 1);

  CLI::App* check =
      app.add_subcommand("check", "check every scene of the content folder against what the game relies on");
  options.declare(*check, 1);

  MonkeyOptions monkey_options;
  CLI::App* monkey = add_monkey_command(app, monkey_options);
  options.declare(*monkey, 1);

  CLI::App* classes = app.add_subcommand("classes", "list the registered classes, their fields and operations");
  std::string class_name;
  bool markdown = false;
  classes->add_option("NAME", class_name, "only this class")->type_name("NAME");
  classes->add_flag("--markdown", markdown,
                    "print docs/classes.md (make classes-doc writes it); with NAME, its section");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e, out, err);
    std::string message = dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr
                              ? unexpected_arguments(app.remaining(true))
                              : without_setting_values(e.what(), argc, argv);
    message = one_line(message);
    if (message.rfind("haunted", 0) != 0) message = "haunted: " + message;
    err << message << " (see haunted --help)\n";
    return 2;
  }

  try {
    options.validate();
    register_all_components();
    if (classes->parsed()) {
      return print_classes(out, err, class_name, markdown ? ClassListFormat::markdown : ClassListFormat::text) ? 0 : 2;
    }
    auto scenario_settings = [&] {
      ScenarioSettings settings;
      settings.content_dir = options.content;
      settings.preferences_path = options.prefs;
      settings.seed = options.parsed_seed();
      settings.frame_time = options.parsed_frame_time();
      settings.settings = options.read_settings();
      settings.echo_log = echo_log;
      return settings;
    };
    if (scenario->parsed()) {
      std::vector<std::filesystem::path> paths(files.begin(), files.end());
      return run_scenarios(paths, scenario_settings(), out, err);
    }
    if (trace->parsed()) return run_trace(trace_scenario, trace_output, scenario_settings(), out, err);
    if (record->parsed()) return run_record(record_options, scenario_settings(), out, err);
    if (replay->parsed())
      return run_replay(replay_file, {options.content, options.read_settings(), echo_log}, out, err);
    if (check->parsed()) return run_check(options.content, out, err);
    if (bake->parsed()) return run_bake(options.content, bake_options, out, err);
    if (monkey->parsed()) return run_monkey(monkey_options, scenario_settings(), out, err);
    return run_tour(options, playthroughs, out, err);
  } catch (const UsageError& e) {
    err << "haunted: " << one_line(e.message) << '\n';
    return 2;
  }
}

}  // namespace

int run_cli(int argc, char** argv) { return run_cli(argc, argv, std::cout, std::cerr); }

int run_cli(int argc, char** argv, std::ostream& out, std::ostream& err) {
  try {
    return run(argc, argv, out, err);
  } catch (const std::exception& e) {
    err << "haunted: " << one_line(e.what()) << '\n';
  } catch (...) {
    err << "haunted: unexpected error\n";
  }
  return 2;
}

}  // namespace app
