// haunted-play: the game in a window (see client_app.h).
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "client/desktop/client_app.h"
#include "runtime/sqlite_preference_store.h"

// Turns the command line into ClientOptions, then either shows a scenario file or runs the game
// until its window closes. Values that need converting or a default go through locals first and
// are copied into the options after parsing. The settings file and the display are checked before
// a window is opened. Failures after parsing print a reason and return 2; otherwise the exit code
// comes from the run itself.
int main(int argc, char** argv) {
  CLI::App cli{"Plays the game in a window: mouse, keyboard and touch.", "haunted-play"};
  client::ClientOptions options;
  options.content_dir = HAUNTED_DEFAULT_CONTENT;
  std::string content = options.content_dir.string();
  std::optional<std::string> prefs;
  // Optional, so that level 0 differs from no level given.
  std::optional<int> level;
  std::string playthrough;
  bool silent = false;
  cli.add_option("--content", content, "content folder holding scenes/");
  cli.add_option(
      "--prefs", prefs,
      "preference store file, or :memory: (default: " + runtime::SqlitePreferenceStore::default_path() + ")");
  cli.add_option("--scene", options.scene, "the first scene (default Splash)");
  cli.add_option("--level", level, "play this level (0-9) of GamePlay straight away")->check(CLI::Range(0, 9));
  cli.add_option("--playthrough", playthrough, "show this scenario file played in the window at real speed");
  cli.add_option("--width", options.window.width, "window width in pixels")->check(CLI::Range(160, 7680));
  cli.add_option("--height", options.window.height, "window height in pixels")->check(CLI::Range(120, 4320));
  cli.add_flag("--fullscreen", options.window.fullscreen, "start full screen (F11 toggles)");
  cli.add_flag("--silent", silent, "no sound");
  cli.add_option("--record", options.record_path,
                 "write the run's recording here when the window closes (F9 writes one beside the store)");
  std::optional<std::string> stick;
  cli.add_option("--stick", stick, "the on-screen stick under the left or right thumb (kept with the preferences)")
      ->check(CLI::IsMember({"left", "right"}));
  std::optional<bool> captions;
  cli.add_option("--captions", captions, "captions for the sounds, 1 or 0 (kept with the preferences)");
  cli.add_option("--max-fps", options.max_fps, "frames per second at most; 0 for no limit")->check(CLI::Range(0, 1000));
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Asking for help also arrives here as a ParseError; exit() prints the text and gives 0 for
    // it, and a nonzero code for real errors.
    return cli.exit(e);
  }
  options.content_dir = content;
  options.level = level;
  // Three outcomes: "right" gives true, "left" gives false, and no option leaves it empty, so the
  // stored preference stands.
  if (stick) options.stick_on_right = *stick == "right";
  options.captions = captions;
  options.window.audio = !silent;
  options.prefs_path = prefs.value_or(runtime::SqlitePreferenceStore::default_path());
  std::string error;
  // Read from the folder given by --content, so this must follow the assignment of content_dir
  // above.
  if (!options.settings.read(options.content_dir / "settings.json", &error)) {
    std::cerr << "haunted-play: " << error << '\n';
    return 2;
  }
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    std::cerr << "haunted-play: no display; on a machine without one run it under Xvfb:\n"
                 "  xvfb-run -a -s \"-screen 0 1280x720x24\" "
              << argv[0] << '\n';
    return 2;
  }
  try {
    // The playthrough returns its own code, where 2 can also mean a bad scenario file.
    if (!playthrough.empty()) return client::run_playthrough(options, playthrough);
    client::ClientApp app(options);
    return app.run();
  } catch (const std::exception& e) {
    std::cerr << "haunted-play: " << e.what() << '\n';
    return 2;
  }
}
