/*
 * Checks a screenshot against what the client's own data predicts, and answers with a verdict and
 * a message for the test log. The panel probe works from the HUD layout, the gaze probe casts a
 * ray and shades the surface it hits on the CPU, and the door probe projects a point and compares
 * two shots around it. They read layout, snapshot and world as they stand at the call, so a probe
 * has to run before the next frame.
 */
#include "tests/window/probes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>

#include "client/render/scene_renderer.h"
#include "platform/colliders.h"
#include "platform/game_object.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/services.h"
#include "platform/widgets.h"
#include "runtime/world.h"

namespace window_test {

namespace {

using platform::Color;
using platform::Vec2;
using platform::Vec3;

std::string text_of(Color c) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "(%.3f, %.3f, %.3f)", c.r, c.g, c.b);
  return buffer;
}

// The largest difference in one channel, not a mean, so a single wrong channel can fail a match.
// Alpha is left out.
float channel_error(Color a, Color b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Whether a HUD item drawn after item `after` covers `p`.
// Text is wrapped within 96% of its rectangle's width, centred: the outer
// edges of a text's rectangle never hold a letter.
bool covered_later(const client::HudLayout& hud, std::size_t after, Vec2 p) {
  // The items stand in drawing order, so only those past `after` can lie on top. A transparent
  // item counts as cover too.
  for (std::size_t i = after + 1; i < hud.items().size(); ++i) {
    platform::ScreenRect r = hud.items()[i].rect;
    if (hud.items()[i].kind == client::HudItem::Kind::text) {
      // A text 200 pixels wide loses 3 on each side, so a panel spot at 1% of the width stays
      // usable under a text with the same rectangle.
      const float margin = r.size().x * 0.015f;
      r.min.x += margin;
      r.max.x -= margin;
    }
    if (r.contains(p)) return true;
  }
  return false;
}

// The renderer's shading of a surface, in the same terms (scene_renderer.cpp).
Color shade(const client::SceneSnapshot& s, const platform::Material& m, Vec3 point, Vec3 normal) {
  const Vec3 to_eye = s.camera.position - point;
  if (glm::dot(normal, to_eye) < 0) normal = -normal;
  std::vector<client::LightItem> lights = s.lights;
  const auto score = [&](const client::LightItem& l) {
    // The lowest scores get the kMaxLights places. Directional lights come first; others rank by
    // distance less range, so a light 10 away with range 8 (score 2) beats one 5 away with range 1
    // (score 4).
    return l.type == platform::LightType::directional ? -1e9f : glm::length(l.position - s.camera.position) - l.range;
  };
  const std::size_t n = std::min<std::size_t>(lights.size(), client::kMaxLights);
  std::partial_sort(lights.begin(), lights.begin() + static_cast<std::ptrdiff_t>(n), lights.end(),
                    [&](const auto& a, const auto& b) { return score(a) < score(b); });
  Vec3 light(s.lighting.ambient);
  for (std::size_t i = 0; i < n; ++i) {
    const client::LightItem& l = lights[i];
    Vec3 dir;
    float fade = 1;
    if (l.type == platform::LightType::directional) {
      dir = -l.direction;
    } else {
      const Vec3 d = l.position - point;
      const float dist = glm::length(d);
      dir = d / std::max(dist, 1e-4f);
      // Reaches zero at the range: 5 away with a range of 10 gives 0.5, squared to 0.25.
      fade = std::clamp(1 - dist / std::max(l.range, 1e-3f), 0.0f, 1.0f);
      fade *= fade;
      if (l.spot_cos > -1) {
        // Softens the cone's edge over the first quarter between the cutoff cosine and 1: with
        // spot_cos 0.6 the ramp runs from 0.6 to 0.7, and a cosine of 0.65 gives a factor of 0.5.
        const float e0 = l.spot_cos, e1 = l.spot_cos + (1 - l.spot_cos) * 0.25f;
        const float t = std::clamp((glm::dot(-dir, l.direction) - e0) / (e1 - e0), 0.0f, 1.0f);
        fade *= t * t * (3 - 2 * t);
      }
    }
    light += l.color * fade * std::max(glm::dot(normal, dir), 0.0f);
  }
  Vec3 rgb = Vec3(m.color) * light;
  if (s.lighting.fog) {
    const float f =
        std::clamp((glm::length(to_eye) - s.lighting.fogStart) / (s.lighting.fogEnd - s.lighting.fogStart), 0.0f, 1.0f);
    rgb = glm::mix(rgb, Vec3(s.lighting.fogColor), f);
  }
  // Added after light and fog, so neither darkness nor distance weakens it.
  rgb += Vec3(m.emission);
  return {std::min(rgb.x, 1.0f), std::min(rgb.y, 1.0f), std::min(rgb.z, 1.0f), 1};
}

const platform::MeshRenderer* renderer_near(const platform::GameObject& object) {
  if (const auto* r = object.get_component<platform::MeshRenderer>()) return r;
  return object.get_component_in_children<platform::MeshRenderer>();
}

}  // namespace

ProbeResult panel_colour_inside(WindowDriver& driver, const client::Screenshot& shot, const std::string& path) {
  const platform::GameObject* widget = driver.world().find(path);
  if (widget == nullptr) return {false, "no " + path};
  const client::HudLayout& hud = driver.app().front_end().hud();
  for (std::size_t i = 0; i < hud.items().size(); ++i) {
    const client::HudItem& item = hud.items()[i];
    if (item.widget != widget || item.kind != client::HudItem::Kind::rect || !item.body) continue;
    // Up to 25 spots are tried, and the first uncovered one alone decides the result.
    for (const float fy : {0.5f, 0.2f, 0.8f, 0.05f, 0.95f}) {
      for (const float fx : {0.01f, 0.99f, 0.2f, 0.8f, 0.5f}) {
        const Vec2 p = item.rect.min + item.rect.size() * Vec2(fx, fy);
        if (covered_later(hud, i, p)) continue;
        const Color seen = shot.at(static_cast<int>(p.x), static_cast<int>(p.y));
        const Color c = item.color;
        // Over an unknown background, a translucent panel's colour lies between c*a and c*a + (1 - a).
        const Color low = c * c.a, high = c * c.a + Color(1 - c.a);
        // With a channel of 0.2 and alpha 0.8, 0.16 to 0.36 is accepted; an opaque panel must show
        // its own colour. The slack is three 8-bit steps.
        const float slack = 3.0f / 255.0f;
        const bool ok = seen.r >= low.r - slack && seen.g >= low.g - slack && seen.b >= low.b - slack &&
                        seen.r <= high.r + slack && seen.g <= high.g + slack && seen.b <= high.b + slack;
        char where[64];
        std::snprintf(where, sizeof where, " at (%.0f, %.0f)", p.x, p.y);
        return {ok,
                path + where + ": expected " + text_of(c) + " alpha " + std::to_string(c.a) + ", saw " + text_of(seen)};
      }
    }
    return {false, path + ": every spot of its rectangle is covered by later widgets"};
  }
  return {false, path + ": not drawn as a filled rectangle in the last frame"};
}

ProbeResult gaze_surface_at_centre(WindowDriver& driver, const client::Screenshot& shot) {
  const client::SceneSnapshot& s = driver.app().front_end().snapshot();
  if (!s.camera.found) return {false, "no camera in the frame"};
  // The spot nearest the screen's centre that no widget covers (the crosshair sits on the centre itself).
  const client::HudLayout& hud = driver.app().front_end().hud();
  // Nearly transparent items, and those at least 90% as wide as the screen, don't count as cover:
  // from 1152 pixels on a 1280-pixel shot.
  const auto clear = [&](Vec2 p) {
    for (const client::HudItem& item : hud.items())
      if (item.rect.contains(p) && item.color.a > 0.02f && item.rect.size().x < shot.width * 0.9f) return false;
    return true;
  };
  Vec2 centre(static_cast<float>(shot.width / 2), static_cast<float>(shot.height / 2));
  // Climbs the centre column in steps of 4 pixels, at most 96: from y = 360 to 456 on a shot 720
  // high.
  for (int r = 0; r < 100 && !clear(centre); r += 4)
    centre = Vec2(static_cast<float>(shot.width / 2), shot.height / 2 + r);
  if (!clear(centre)) return {false, "widgets cover the screen's centre"};
  // The ray through the pixel's centre, as the projection makes it.
  const glm::mat4 inverse =
      glm::inverse(client::view_projection(s.camera, static_cast<float>(shot.width) / shot.height));
  const float nx = (centre.x + 0.5f) / shot.width * 2 - 1, ny = (centre.y + 0.5f) / shot.height * 2 - 1;
  const glm::vec4 near_point = inverse * glm::vec4(nx, ny, -1, 1), far_point = inverse * glm::vec4(nx, ny, 1, 1);
  const Vec3 from = Vec3(near_point) / near_point.w;
  const Vec3 direction = glm::normalize(Vec3(far_point) / far_point.w - from);
  platform::RaycastHit hit;
  // The ray meets colliders, not drawn meshes, so the colour can only match where the two agree in
  // place and normal.
  if (!platform::services().physics->raycast(from, direction, 500.0f, &hit, platform::LayerMask::default_raycast(),
                                             platform::TriggerHits::ignore))
    return {false, "the centre ray hits nothing"};
  const platform::MeshRenderer* renderer = renderer_near(hit.collider->game_object());
  if (renderer == nullptr) renderer = renderer_near(*hit.object);
  if (renderer == nullptr) return {false, "the centre ray hits " + hit.object->path() + ", which draws nothing"};
  const Color expected = shade(s, renderer->material, hit.point, hit.normal);
  const Color seen = shot.at(static_cast<int>(centre.x), static_cast<int>(centre.y));
  // A nearly black expectation fails outright, because a black frame would match it as well.
  const bool lit = expected.r + expected.g + expected.b > 0.03f;
  const bool ok = lit && channel_error(expected, seen) < 0.06f;
  return {ok, "centre ray hits " + renderer->game_object().path() + (lit ? "" : " (unlit)") + ": expected " +
                  text_of(expected) + ", saw " + text_of(seen)};
}

// The camera has to hold still between the shots, as its own movement would count as change. The
// spot comes from the camera and door as they are now, so call this right after taking `after`.
ProbeResult door_leaf_moved(WindowDriver& driver, const client::Screenshot& before, const client::Screenshot& after,
                            const std::string& door) {
  const platform::GameObject* object = driver.world().find(door);
  const client::SceneSnapshot& s = driver.app().front_end().snapshot();
  if (object == nullptr || !s.camera.found) return {false, "no " + door + " or no camera"};
  Vec3 centre = object->transform().position();
  if (const auto* box = object->get_component<platform::BoxCollider>())
    centre += platform::rotate(object->transform().rotation(), box->center);
  const glm::vec4 clip =
      client::view_projection(s.camera, static_cast<float>(after.width) / after.height) * glm::vec4(centre, 1);
  // Dividing by a negative w would mirror a point behind the camera onto the screen.
  if (clip.w <= 0) return {false, door + " is behind the camera"};
  const int cx = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * after.width);
  const int cy = static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * after.height);
  double change = 0;
  int count = 0;
  for (int y = cy - 30; y <= cy + 30; ++y) {
    for (int x = cx - 30; x <= cx + 30; ++x) {
      change += channel_error(before.at(x, y), after.at(x, y));
      ++count;
    }
  }
  // The mean covers 61 x 61 = 3721 pixels: a tenth of them changing by 0.3 gives 0.03 and passes.
  const double mean = change / count;
  char text[160];
  std::snprintf(text, sizeof text, "%s seen at (%d, %d): mean change %.4f around it (more than 0.02 expected)",
                door.c_str(), cx, cy, mean);
  return {mean > 0.02, text};
}

}  // namespace window_test
