#include "client/web/page_hooks.h"

#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/scenario_kinds.h"
#include "app/scenario_moves.h"
#include "client/web/web_app.h"
#include "platform/game_object.h"
#include "platform/input_widgets.h"
#include "platform/rect_transform.h"
#include "runtime/world.h"

namespace client {

namespace {

using app::scenario_detail::MoveSteering;
using platform::Vec2;

WebApp* g_app = nullptr;
std::string g_answer;

// A look or walk in progress: the steering, and the fingers as the page has them.
struct Pilot {
  app::scenario_detail::Step step;
  std::unique_ptr<MoveSteering> steering;
  platform::ScreenRect field{};
  Vec2 anchor{0, 0};
  Vec2 look_at{0, 0};
  Vec2 look_last{0, 0};
  int look_id = 1;
  bool thumb = false;
  Vec2 stick_centre{0, 0};
  float stick_reach = 100;
};
std::optional<Pilot> g_pilot;

// Drawable pixels (y up) to the page's CSS pixels (y down).
Vec2 to_page(Vec2 p) {
  const double ratio = g_app->pixel_ratio();
  const float h = g_app->world().pointers().screen_size().y;
  return {static_cast<float>(p.x / ratio), static_cast<float>((h - p.y) / ratio)};
}

void add_point(std::string& out, int id, Vec2 drawable) {
  const Vec2 p = to_page(drawable);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s[%.2f,%.2f,%d]", out.back() == '[' ? "" : ",", p.x, p.y, id);
  out += buffer;
}

// The fingers down now, as one list of [x, y, id] in the page's pixels.
void add_touches(std::string& out, const Pilot& pilot, Vec2 thumb) {
  out += out.back() == '[' ? "[" : ",[";
  add_point(out, pilot.look_id, pilot.look_at);
  if (pilot.thumb) add_point(out, 0, thumb);
  out += "]";
}

}  // namespace

void set_page_hooks_app(WebApp* app) { g_app = app; }

}  // namespace client

using client::g_answer;
using client::g_app;
using client::g_pilot;

extern "C" {

/// The laid-out rectangle of the shown object at `path`, as JSON {x, y, w, h}
/// in the page's pixels (top-left corner), or "null".
EMSCRIPTEN_KEEPALIVE const char* haunted_widget_rect(const char* path) {
  g_answer = "null";
  if (g_app == nullptr) return g_answer.c_str();
  runtime::World& world = g_app->world();
  platform::GameObject* object = world.find(path);
  if (object == nullptr || !object->active_in_hierarchy()) return g_answer.c_str();
  const auto rect = platform::screen_rect(*object, world.pointers().screen_size());
  if (!rect) return g_answer.c_str();
  const platform::Vec2 top_left = client::to_page({rect->min.x, rect->max.y});
  const platform::Vec2 bottom_right = client::to_page({rect->max.x, rect->min.y});
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "{\"x\":%.2f,\"y\":%.2f,\"w\":%.2f,\"h\":%.2f}", top_left.x, top_left.y,
                bottom_right.x - top_left.x, bottom_right.y - top_left.y);
  g_answer = buffer;
  return g_answer.c_str();
}

/// Where a screenshot shows the plate of the widget at `path` uncovered, and
/// the colours it may have there (a translucent plate over an unknown
/// background lies between c*a and c*a + 1 - a), as JSON {x, y, low, high}
/// in the page's pixels and 0-255 channels, from the last frame's HUD; "null"
/// when the widget drew no plate.
EMSCRIPTEN_KEEPALIVE const char* haunted_panel_probe(const char* path) {
  g_answer = "null";
  if (g_app == nullptr) return g_answer.c_str();
  const platform::GameObject* widget = g_app->world().find(path);
  const auto& items = g_app->hud().items();
  for (std::size_t i = 0; widget != nullptr && i < items.size(); ++i) {
    const client::HudItem& item = items[i];
    if (item.widget != widget || item.kind != client::HudItem::Kind::rect || !item.body) continue;
    for (const float fy : {0.5f, 0.2f, 0.8f}) {
      for (const float fx : {0.01f, 0.99f, 0.2f, 0.8f}) {
        const platform::Vec2 p = item.rect.min + item.rect.size() * platform::Vec2(fx, fy);
        bool covered = false;
        for (std::size_t j = i + 1; j < items.size() && !covered; ++j) {
          // Text is wrapped within 96% of its rectangle, centred: its outer edges hold no letter.
          platform::ScreenRect r = items[j].rect;
          if (items[j].kind == client::HudItem::Kind::text) {
            r.min.x += r.size().x * 0.015f;
            r.max.x -= r.size().x * 0.015f;
          }
          covered = r.contains(p);
        }
        if (covered) continue;
        const platform::Color c = item.color;
        const platform::Color low = c * c.a, high = c * c.a + platform::Color(1 - c.a);
        const platform::Vec2 at = client::to_page(p);
        char buffer[200];
        std::snprintf(buffer, sizeof buffer,
                      "{\"x\":%.1f,\"y\":%.1f,\"low\":[%.1f,%.1f,%.1f],\"high\":[%.1f,%.1f,%.1f]}", at.x, at.y,
                      low.r * 255, low.g * 255, low.b * 255, high.r * 255, high.g * 255, high.b * 255);
        g_answer = buffer;
        return g_answer.c_str();
      }
    }
  }
  return g_answer.c_str();
}

EMSCRIPTEN_KEEPALIVE int haunted_shown(const char* path) {
  if (g_app == nullptr) return 0;
  const platform::GameObject* object = g_app->world().find(path);
  return object != nullptr && object->active_in_hierarchy() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int haunted_preference_int(const char* key, int fallback) {
  return g_app == nullptr ? fallback : g_app->world().preferences().get_int(key, fallback);
}

/// Lockstep pages (?lockstep=1) run only the frames they are given.
EMSCRIPTEN_KEEPALIVE void haunted_allow_frames(int frames) {
  if (g_app != nullptr) g_app->allow_frames(frames);
}

/// Starts a look ("look_at") or walk ("walk_to") at the object at `target`;
/// the answer is the first touches as JSON {"state", "touches": [[[x, y, id]...]...]}
/// (see haunted_pilot_next), or {"state": "failed", "error"}.
EMSCRIPTEN_KEEPALIVE const char* haunted_pilot_begin(const char* kind, const char* target, float radius);

/// The next move of the look or walk begun: "moving" with the touch lists to
/// dispatch in turn (each the fingers down after it, so a shorter list lifts
/// one), then MoveSteering::frames_per_move() frames before asking again;
/// "done" or "failed" with every finger to lift.
EMSCRIPTEN_KEEPALIVE const char* haunted_pilot_next();

}  // extern "C"

namespace client {
namespace {

const char* answer_end(const char* state, const std::string& error = {}) {
  g_answer = std::string("{\"state\":\"") + state + "\",\"error\":\"" + error + "\",\"touches\":[[]]}";
  g_pilot.reset();
  return g_answer.c_str();
}

}  // namespace
}  // namespace client

const char* haunted_pilot_begin(const char* kind, const char* target, float radius) {
  using namespace client;
  if (g_app == nullptr) return answer_end("failed", "no game");
  g_pilot.emplace();
  Pilot& p = *g_pilot;
  for (const auto& row : app::scenario_detail::step_kinds()) {
    if (row.name == kind) p.step.kind = &row;
  }
  p.step.object = app::scenario_detail::ObjectRef{target, {}, {}, {}, {}};
  p.step.radius = radius;
  p.step.seconds = 60;
  runtime::World& world = g_app->world();
  p.steering = std::make_unique<MoveSteering>(world, p.step);
  if (!p.steering->ready()) return answer_end("failed", p.steering->error());
  const Vec2 screen = world.pointers().screen_size();
  p.field = platform::screen_rect(*p.steering->field(), screen).value_or(platform::ScreenRect{});
  // A spot right of centre that the routing gives to the field itself.
  p.anchor = p.field.center();
  for (const float fx : {0.7f, 0.6f, 0.8f}) {
    const Vec2 at = p.field.min + p.field.size() * Vec2(fx, 0.5f);
    if (world.pointers().widget_at(at) == p.steering->field()) {
      p.anchor = at;
      break;
    }
  }
  p.look_at = p.anchor;
  p.look_last = app::scenario_detail::look_start();
  if (platform::GameObject* stick = p.steering->stick()) {
    p.thumb = true;
    p.stick_centre = platform::screen_rect(*stick, screen).value_or(platform::ScreenRect{}).center();
    if (const auto* s = stick->get_component<platform::OnScreenStick>()) p.stick_reach = s->radius;
  }
  g_answer = "{\"state\":\"moving\",\"error\":\"\",\"touches\":[";
  add_touches(g_answer, p, p.stick_centre);
  g_answer += "]}";
  return g_answer.c_str();
}

const char* haunted_pilot_next() {
  using namespace client;
  if (!g_pilot) return answer_end("failed", "no look or walk begun");
  Pilot& p = *g_pilot;
  switch (p.steering->next()) {
    case MoveSteering::State::done:
      return answer_end("done");
    case MoveSteering::State::failed:
      return answer_end("failed", p.steering->error());
    case MoveSteering::State::moving:
      break;
  }
  // The thumb: its push from rest, a little past the rim at most.
  Vec2 push = p.steering->thumb() - app::scenario_detail::thumb_rest();
  const float length = glm::length(push);
  if (length > p.stick_reach * 1.2f) push *= p.stick_reach * 1.2f / length;
  const Vec2 thumb = p.stick_centre + push;
  const Vec2 delta = p.steering->look() - p.look_last;
  p.look_last = p.steering->look();
  const Vec2 next = p.look_at + delta;
  const platform::ScreenRect inner{p.field.min + p.field.size() * 0.1f, p.field.max - p.field.size() * 0.1f};
  g_answer = "{\"state\":\"moving\",\"error\":\"\",\"touches\":[";
  if (!inner.contains(next) || g_app->world().pointers().widget_at(next) != p.steering->field()) {
    // A finger at the edge lifts and comes down again where it began. The
    // protocol's touch end lifts every finger, so the thumb lifts too and
    // comes down again on the stick's centre, where the routing gives it
    // to the stick, before it pushes on.
    g_answer += "[]";
    ++p.look_id;
    p.look_at = p.anchor;
    add_touches(g_answer, p, p.stick_centre);
    p.look_at += delta;
  } else {
    p.look_at = next;
  }
  add_touches(g_answer, p, thumb);
  g_answer += "]}";
  return g_answer.c_str();
}
