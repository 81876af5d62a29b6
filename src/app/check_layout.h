#pragma once
// `haunted check`'s screen-layout rules: every widget has a place on its
// canvas, inside it, and what takes pointers can be touched.

#include <string>
#include <vector>

#include "app/check.h"
#include "runtime/scene_loader.h"

namespace app {

/// Adds a problem for each widget of `scene` without a RectTransform, lying
/// outside its canvas at the reference resolution, or taking pointers while
/// zero-sized; for each widget component outside any canvas; and for each
/// canvas with a bad reference resolution.
void check_layout(const std::string& scene, const runtime::SceneData& data, std::vector<CheckProblem>& out);

}  // namespace app
