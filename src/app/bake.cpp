/*
 * Turns a list of scene names, or the scenes found on disk, into navigation mesh files, or
 * compares the files there with their scenes. run_bake first settles what refuses the whole run (a
 * missing scenes folder, a bad name) and then takes the scenes one at a time, so that one that
 * fails is reported and the next still gets its turn. A mesh goes to a staging path and reaches
 * its own name at the commit, the last step that can fail. The exit status never falls from one
 * scene to the next.
 */
#include "app/bake.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <system_error>
#include <utility>

#include "app/printable.h"
#include "app/safe_output.h"
#include "platform/navigation_agent.h"
#include "runtime/navmesh_asset.h"
#include "runtime/scene_loader.h"

namespace app {

namespace {

// Depth first, the object before its children; the search ends at the first agent found.
bool holds_agent(const platform::GameObject& o) {
  if (o.get_component<platform::NavigationAgent>() != nullptr) return true;
  for (std::size_t i = 0; i < o.child_count(); ++i) {
    if (holds_agent(o.child(static_cast<std::ptrdiff_t>(i)))) return true;
  }
  return false;
}

}  // namespace

CLI::App* add_bake_command(CLI::App& tool, BakeOptions& options) {
  // CLI11 binds the options below by reference and fills them while it parses, so `options` must
  // outlive the parse.
  CLI::App* bake =
      tool.add_subcommand("bake", "bake the navigation mesh of scenes (default: every scene with a mesh or an agent)");
  bake->add_option("SCENE", options.scenes, "scene names (content/scenes/<SCENE>.json)")->type_name("SCENE");
  bake->add_flag("--check", options.check, "write nothing; fail when a mesh is missing or stale");
  return bake;
}

std::vector<std::string> scenes_with_navigation(const std::filesystem::path& content_dir) {
  std::vector<std::string> out;
  std::error_code ec;
  // With an error code passed in, a folder that cannot be opened gives an iterator already at its
  // end, and so an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(content_dir / "scenes", ec)) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().stem().string();
    if (!runtime::is_safe_scene_name(name)) continue;
    // A mesh file on disk is reason enough and spares loading the scene. A scene that has lost its
    // last agent is therefore still picked as long as its mesh lies there.
    bool wanted = std::filesystem::exists(runtime::navmesh_file(content_dir, name), ec);
    if (!wanted) {
      runtime::SceneLoadResult loaded = runtime::load_scene(content_dir, name);
      // A scene that neither has a mesh nor loads is left out here without a report.
      if (loaded.ok()) {
        wanted = std::any_of(loaded.scene->roots.begin(), loaded.scene->roots.end(),
                             [](const auto& root) { return holds_agent(*root); });
      }
    }
    if (wanted) out.push_back(name);
  }
  // The directory gives its entries in no promised order.
  std::sort(out.begin(), out.end());
  return out;
}

int run_bake(const std::filesystem::path& content_dir, const BakeOptions& options, std::ostream& out,
             std::ostream& err) {
  // A --content one level off would otherwise find nothing to bake and pass.
  const auto scenes_dir = content_dir / "scenes";
  std::error_code ec;
  if (!std::filesystem::is_directory(scenes_dir, ec)) {
    err << "haunted bake: " << in_quotes(scenes_dir.string())
        << ": no scenes folder (is --content the game's content folder?)\n";
    return 2;
  }
  std::vector<std::string> scenes = options.scenes;
  // The names are all checked before the first scene is baked, so a bad one at the end of the list
  // does not leave half of them done.
  for (const auto& name : scenes) {
    if (!runtime::is_safe_scene_name(name)) {
      err << "haunted bake: " << in_quotes(name) << " is not a scene name (letters, digits, '_', '-', ' ')\n";
      return 2;
    }
  }
  // The folder is searched only when no name was given; finding nothing there counts as success.
  if (scenes.empty()) scenes = scenes_with_navigation(content_dir);
  if (scenes.empty()) {
    out << "no scene has a navigation mesh or an agent; name the scenes to bake\n";
    return 0;
  }
  int status = 0;
  for (const auto& name : scenes) {
    std::string error;
    if (options.check) {
      if (runtime::navmesh_is_current(content_dir, name, error)) {
        out << name << ": current\n";
      } else {
        err << name << ": " << printable(error) << '\n';
        status = std::max(status, 1);
      }
      continue;
    }
    const auto path = runtime::navmesh_file(content_dir, name);
    // The mesh file is the bake's own: a link at its name is not followed.
    OutputGuard guard;
    guard.follow_links = false;
    // Opened before the scene is loaded, so a path that may not be replaced is refused before the
    // costly work of the bake.
    SafeOutput output(path, std::move(guard));
    // 2 is the highest status, so it is set outright, while the failures worth 1 go through
    // std::max and cannot lower it.
    auto refuse = [&](const std::string& problem) {
      err << name << ": not written: " << in_quotes(path.string()) << ": " << problem << '\n';
      status = 2;
    };
    if (!output.problem().empty()) {
      refuse(output.problem());
      continue;
    }
    runtime::SceneLoadResult loaded = runtime::load_scene(content_dir, name);
    if (!loaded.ok()) {
      err << name << ": " << printable(loaded.error_text()) << '\n';
      status = std::max(status, 1);
      continue;
    }
    const runtime::NavBakeSettings& settings = loaded.scene->navigation;
    const runtime::NavGeometry geometry = runtime::collect_nav_geometry(loaded.scene->roots, settings);
    runtime::NavMeshBake bake;
    // The file is written only after a successful bake, and both steps explain themselves in the
    // same `error`. Leaving here skips the commit.
    if (!runtime::bake_navmesh(geometry, settings, bake, error) ||
        !runtime::write_navmesh_file(output.staging(), bake, error)) {
      err << name << ": not baked: " << printable(error) << '\n';
      status = std::max(status, 1);
      continue;
    }
    // An empty string means that the mesh is in place.
    if (const std::string problem = output.commit(); !problem.empty()) {
      refuse(problem);
      continue;
    }
    char line[256];
    // Three entries of `triangles` make one triangle: 36 of them print as 12. The header is added
    // because bake.data does not hold it. The path is streamed after the buffer, so a long one is
    // not cut at 255 characters.
    std::snprintf(line, sizeof line, "%s: %d polygons from %zu colliders (%zu triangles) in %.1f ms, %zu bytes -> ",
                  name.c_str(), bake.polygons, geometry.colliders, geometry.triangles.size() / 3, bake.milliseconds,
                  bake.data.size() + runtime::navmesh_header_size);
    out << line << printable(path.string()) << '\n';
  }
  return status;
}

}  // namespace app
