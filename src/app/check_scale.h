#pragma once
// `haunted check`'s scale rules: the numbers the game fixes in code (the
// enemy's eye height, the reach at which a patrol moves on, the attack
// distance, the gaze's length, the death camera's aim above its target)
// mean what they say only in a house built to fit them. These rules measure
// the loaded scene against them.

#include <filesystem>
#include <string>
#include <vector>

#include "app/check.h"
#include "runtime/scene_loader.h"

namespace app {

/// Adds a problem for each relation of `scene` that breaks: the enemy's eye
/// outside its body or above the player's, walls and doors no higher than
/// the eye, bodies too wide to come within the attack distance, the death
/// camera outside the house or aiming past the killer, a ceiling within the
/// gaze's reach, and patrols that never move on or cannot be walked on the
/// navigation mesh of `content_dir`.
void check_scale(const std::filesystem::path& content_dir, const std::string& scene, const runtime::SceneData& data,
                 std::vector<CheckProblem>& out);

/// The patrol part of check_scale: every level's waypoints of `enemy`.
void check_patrols(const std::filesystem::path& content_dir, const std::string& scene,
                   const platform::GameObject& enemy, std::vector<CheckProblem>& out);

}  // namespace app
