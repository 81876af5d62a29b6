#pragma once
// `haunted bake [SCENE...]`: bakes the navigation mesh of each scene from its
// static solid colliders and writes it beside the scene file
// (content/scenes/<Name>.navmesh), replacing only a regular file there (never
// a FIFO, a device, a folder or what a link leads to), through a temporary
// file of its own. Without names it bakes every scene that has a navigation
// mesh already or holds a NavigationAgent. With --check it writes nothing
// and reports every mesh that is not current.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace app {

struct BakeOptions {
  std::vector<std::string> scenes;
  bool check = false;
};

/// Declares the subcommand on `tool`; `options` receives what it parses.
CLI::App* add_bake_command(CLI::App& tool, BakeOptions& options);

/// Runs it: 0 when every scene baked (or, with check, is current), 1 when one
/// failed, 2 for a bad scene name, a content folder without scenes/ or a
/// mesh file that may not be replaced.
int run_bake(const std::filesystem::path& content_dir, const BakeOptions& options, std::ostream& out,
             std::ostream& err);

/// The scenes a bare `haunted bake` bakes, in name order.
std::vector<std::string> scenes_with_navigation(const std::filesystem::path& content_dir);

}  // namespace app
