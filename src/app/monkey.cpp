/*
 * Turns the parsed options and the global world settings into one plan, has play_monkey carry it
 * out, and reports the result. Declaring the subcommand binds its options to a MonkeyOptions,
 * which run_monkey reads after parsing. Input refused here returns 2 before a store is deleted or
 * the game starts; a finding returns 1 and keeps the store; a run without one returns 0. The
 * summary goes to the output stream, refusals and findings to the error stream. A hang leaves
 * through a callback that ends the process, so no summary follows it.
 */
#include "app/monkey.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "app/monkey_checks.h"
#include "app/monkey_run.h"
#include "app/printable.h"
#include "app/scenario.h"
#include "app/scenario_values.h"

#ifndef HAUNTED_DEFAULT_MONKEY_ALLOWLIST
// A relative path, so it resolves against the working directory unless the build defines another.
#define HAUNTED_DEFAULT_MONKEY_ALLOWLIST "tests/monkey/allowed_log_lines.json"
#endif

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, Clang through __has_feature, so both are
// asked.
#define HAUNTED_MONKEY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HAUNTED_MONKEY_SANITIZED 1
#endif
#endif

namespace app {

namespace {

// The sanitizer keeps freed memory aside on purpose, so resident size says
// nothing there; the optimised build is where it is measured.
#ifdef HAUNTED_MONKEY_SANITIZED
constexpr bool kMeasureMemory = false;
#else
constexpr bool kMeasureMemory = true;
#endif
// Used when --memory-mib is left out or given as 0.
constexpr double kDefaultMemoryMib = 8.0;
constexpr int kLastLevel = 9;

// The format must consume exactly one double. snprintf cuts the text at 31 characters rather than
// overrun the buffer.
std::string number(double v, const char* format = "%.1f") {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

// Pads to 16 digits so that digests line up and compare as text: 255 gives 00000000000000ff.
std::string hex(std::uint64_t v) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
  return buffer;
}

// A store of the run's own beside the other temporary files, so that a run
// never touches a person's store unless told to.
std::filesystem::path temporary_store(std::uint64_t seed) {
  // The process id keeps runs going on at the same time from sharing a file, even with equal
  // seeds.
  return std::filesystem::temp_directory_path() /
         ("haunted-monkey-" + std::to_string(::getpid()) + "-" + std::to_string(seed) + ".sqlite");
}

// SQLite may keep -wal and -shm files beside the database, and they must go with it. The error
// code is ignored, so an absent file is no failure.
void remove_store(const std::filesystem::path& store) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store.string() + suffix, ec);
}

void print_summary(const MonkeyPlan& plan, const MonkeyResult& r, std::ostream& out) {
  std::string scenes;
  for (const std::string& s : r.scenes) scenes += (scenes.empty() ? "" : ", ") + s;
  out << "monkey: " << plan.scene << (plan.level ? " level " + std::to_string(*plan.level) : std::string()) << ", seed "
      << plan.seed << ": " << number(r.game_seconds) << " s of game time in " << r.frames << " frames, " << r.restarts
      << " restarts, " << r.scene_changes << " scene changes (" << scenes << ")\n";
  out << "monkey: hands: " << r.tally.taps << " taps (" << r.tally.taken_back << " taken back), " << r.tally.stick_holds
      << " stick holds, " << r.tally.drags << " drags, " << r.tally.rests << " rests, " << r.tally.double_taps
      << " double taps, " << r.tally.stray << " stray taps, " << r.tally.interruptions
      << " interruptions; input digest " << hex(r.digest) << "\n";
  out << "monkey: " << ProgressWatch::key << " " << (r.unlocked_first ? std::to_string(*r.unlocked_first) : "-")
      << " -> " << (r.unlocked_last ? std::to_string(*r.unlocked_last) : "-") << "; longest frame "
      << number(std::chrono::duration<double, std::milli>(r.longest_frame).count()) << " ms (" << r.longest_frame_was
      << "); wall " << number(r.wall_seconds) << " s\n";
  // A zero baseline means no sample was taken after warming up, so there is nothing to measure
  // growth from.
  if (plan.memory_limit && r.memory_baseline == 0) {
    out << "monkey: resident " << mib_text(r.memory_first) << " at the start, " << mib_text(r.memory_last)
        << " at the end (too short a run to warm up: growth not judged)\n";
  } else if (plan.memory_limit) {
    out << "monkey: resident " << mib_text(r.memory_first) << " at the start, " << mib_text(r.memory_baseline)
        << " after warming up, " << mib_text(r.memory_last) << " at the end (peak " << mib_text(r.memory_peak)
        << ", growth allowed " << mib_text(*plan.memory_limit) << ")\n";
  } else {
    out << "monkey: resident size not checked (a sanitizer build keeps freed memory aside)\n";
  }
}

// A number from `low` to `high` (with `whole`, a whole one), said in the tool's words.
CLI::Validator number_between(double low, double high, bool whole = false) {
  return CLI::Validator(
      [low, high, whole](const std::string& text) -> std::string {
        double value = 0;
        const char* end = text.data() + text.size();
        // from_chars ignores the locale and skips no leading space. Comparing ptr with end refuses
        // trailing text, so "5x" fails although 5 was read.
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        // The range test is negated as a whole so that "nan", which from_chars accepts, is refused
        // too: every comparison with it is false. With `whole`, 2.5 fails because its floor is 2.
        if (text.empty() || ec != std::errc() || ptr != end || !(value >= low && value <= high) ||
            (whole && value != std::floor(value)))
          return in_quotes(text) + ": expected " + (whole ? "a whole number" : "a number") + " from " +
                 scenario_detail::format_number(low) + " to " + scenario_detail::format_number(high);
        // CLI11 takes an empty string as accepted and other text as the error message.
        return {};
      },
      "");
}

}  // namespace

// The match is exact, dashes included. The list repeats the names declared in add_monkey_command,
// so an option added there must be added here as well.
bool is_monkey_option(std::string_view name) {
  static constexpr std::string_view names[] = {
      "--scene", "--level", "--seconds", "--allow", "--frame-budget", "--memory-mib", "--restarts-per-minute"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// CLI11 keeps references to the fields of `options` and writes them while parsing, so the struct
// must outlive `tool`'s parse. Options not given keep the struct's defaults.
CLI::App* add_monkey_command(CLI::App& tool, MonkeyOptions& options) {
  CLI::App* monkey = tool.add_subcommand(
      "monkey", "play the game with random but plausible input and fail on what it finds (see docs/monkey.md)");
  monkey->add_option("--scene", options.scene, "the first scene (default GamePlay)")->type_name("NAME");
  monkey->add_option("--level", options.level, "the level played in GamePlay, 0 to 9 (default 0)")
      ->check(number_between(0, kLastLevel, true))
      ->type_name("N");
  monkey->add_option("--seconds", options.seconds, "game seconds to play (default 30)")
      ->check(number_between(0.02, 86400))
      ->type_name("T");
  monkey->add_option("--allow", options.allowlist, "the file of log lines the content makes expected")
      ->type_name("FILE");
  monkey->add_option("--frame-budget", options.frame_budget, "wall seconds a frame may take (default 10)")
      ->check(number_between(0.01, 3600))
      ->type_name("S");
  monkey->add_option("--memory-mib", options.memory_mib, "resident growth allowed after warming up (default 8)")
      ->check(number_between(0, 1e6))
      ->type_name("MIB");
  monkey
      ->add_option("--restarts-per-minute", options.restarts_per_minute,
                   "how often the game is closed and opened again on the same store (default 1)")
      ->check(number_between(0, 600))
      ->type_name("R");
  return monkey;
}

int run_monkey(const MonkeyOptions& options, const ScenarioSettings& world, std::ostream& out, std::ostream& err) {
  MonkeyPlan plan;
  plan.content_dir = world.content_dir;
  plan.settings = world.settings;
  plan.scene = options.scene;
  plan.level = options.level;
  // Only GamePlay gets a level by default; other scenes keep it unset unless --level was given.
  if (!plan.level && plan.scene == "GamePlay") plan.level = 0;
  plan.seconds = options.seconds;
  // Without a global seed the run uses 1, so repeating the command repeats the seed instead of
  // drawing a new one.
  plan.seed = world.seed.value_or(1);
  plan.frame_time = world.frame_time.value_or(0.02);
  // Rounded to whole milliseconds; the smallest budget the option accepts, 0.01 s, becomes 10 ms.
  plan.frame_budget = std::chrono::milliseconds(std::llround(options.frame_budget * 1000.0));
  plan.restarts_per_minute = options.restarts_per_minute;
  // A sanitized build leaves memory_limit unset, which also selects the "not checked" line of the
  // summary. Otherwise MiB become bytes: the default 8 gives 8388608.
  if (kMeasureMemory) {
    const double limit = options.memory_mib > 0 ? options.memory_mib : kDefaultMemoryMib;
    plan.memory_limit = static_cast<std::size_t>(limit * 1024.0 * 1024.0);
  }
  std::string error;
  const std::string allowlist = options.allowlist.empty() ? HAUNTED_DEFAULT_MONKEY_ALLOWLIST : options.allowlist;
  auto allowed = Allowlist::read(allowlist, error);
  if (!allowed) {
    err << "haunted: --allow: " << error << '\n';
    return 2;
  }
  plan.allowed = std::move(*allowed);
  // The name is joined into a path below, so a separator could lead out of the scenes folder.
  if (plan.scene.empty() || plan.scene.find_first_of("/\\") != std::string::npos) {
    err << "haunted: --scene " << in_quotes(plan.scene) << ": expected the name of a scene, not a path\n";
    return 2;
  }
  const std::filesystem::path scene_file = world.content_dir / "scenes" / (plan.scene + ".json");
  if (!std::filesystem::is_regular_file(scene_file)) {
    err << "haunted: --scene " << in_quotes(plan.scene) << ": no scene file " << scene_file.string() << '\n';
    return 2;
  }
  // The in-memory name has no file behind it for a later open or check to find.
  if (world.preferences_path && *world.preferences_path == ":memory:") {
    err << "haunted: --prefs :memory:: the monkey checks a real store file; name one, or leave --prefs out\n";
    return 2;
  }
  // Only a store made for this run is ever deleted; one named by the user stays, whatever the
  // result.
  const bool own_store = !world.preferences_path;
  plan.store = own_store ? temporary_store(plan.seed) : std::filesystem::path(*world.preferences_path);
  // Process ids are reused, so a store kept by an earlier run could bear this name and bring its
  // old progress along.
  if (own_store) remove_store(plan.store);
  // Captures `plan` and `err` by reference, which holds because both outlive the play_monkey call.
  // std::endl matters here: _Exit does not flush streams, and the message could be lost.
  plan.on_hang = [&plan, &err](const std::string& line) {
    err << "monkey: FOUND " << line << "; seed " << plan.seed << ", store kept at " << plan.store.string() << std::endl;
    std::_Exit(1);  // the frame is stuck inside the game: nothing can unwind it
  };

  const MonkeyResult result = play_monkey(plan);
  print_summary(plan, result, out);
  if (result.finding.empty()) {
    if (own_store) remove_store(plan.store);
    out << "monkey: nothing found\n";
    return 0;
  }
  // The seed and the store are named together because both are needed to look into the finding;
  // the store is left on disk.
  err << "monkey: FOUND " << result.finding << (result.where.empty() ? "" : " (at " + result.where + ")") << "; seed "
      << plan.seed << ", store kept at " << plan.store.string() << '\n';
  return 1;
}

}  // namespace app
