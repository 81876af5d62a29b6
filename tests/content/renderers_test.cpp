// What a client draws of the shipped scenes: every solid collider of the
// house and the levels has a renderer of its shape and size, so that nothing
// blocks the player unseen; every widget has its place on the screen; the
// house is dark but lit.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "app/game_components.h"
#include "platform/colliders.h"
#include "platform/rect_transform.h"
#include "platform/rendering.h"
#include "runtime/scene_loader.h"

namespace {

using platform::GameObject;
using platform::Vec3;

const std::filesystem::path content_dir = HAUNTED_CONTENT_DIR;

// Registration comes before the load in every test, so each one can run alone or in any order. It
// is repeated for each scene within one process, so it has to tolerate being called again. Callers
// keep the result in a local while they walk it, since the objects they visit belong to its scene.
runtime::SceneLoadResult load(const char* name) {
  app::register_all_components();
  return runtime::load_scene(content_dir, name);
}

// Depth first, the parent before its children, starting with the object itself. There is no test
// for being active, so content that is switched off at load, such as the levels, is visited too.
void each(const GameObject& o, const std::function<void(const GameObject&)>& visit) {
  visit(o);
  for (std::size_t i = 0; i < o.child_count(); ++i) each(o.child(static_cast<std::ptrdiff_t>(i)), visit);
}

// The renderer shape and size a collider's look must have.
bool matches(const platform::Collider& c, const platform::MeshRenderer& r, std::string& want) {
  // Compared axis by axis, each difference strictly under 0.001: a width of 2.0005 passes for 2,
  // one of 2.002 does not.
  auto near = [](Vec3 a, Vec3 b) { return glm::all(glm::lessThan(glm::abs(a - b), Vec3(1e-3f))); };
  if (const auto* box = dynamic_cast<const platform::BoxCollider*>(&c)) {
    // Set before the comparison, so that a mismatch can still name the shape in the failure
    // message.
    want = "a box";
    return r.shape == platform::PrimitiveShape::box && near(r.size, box->size) && near(r.center, box->center);
  }
  if (const auto* sphere = dynamic_cast<const platform::SphereCollider*>(&c)) {
    want = "a sphere";
    // A renderer's size is a full extent, a collider's radius half of one: radius 0.5 asks for {1,
    // 1, 1}.
    const float d = 2 * sphere->radius;
    return r.shape == platform::PrimitiveShape::sphere && near(r.size, {d, d, d}) && near(r.center, sphere->center);
  }
  if (const auto* capsule = dynamic_cast<const platform::CapsuleCollider*>(&c)) {
    want = "a capsule";
    const float d = 2 * capsule->radius;
    // Only x and z come from the radius; the height goes into y as it stands. Radius 0.5 and
    // height 2 ask for {1, 2, 1}.
    return r.shape == platform::PrimitiveShape::capsule && near(r.size, {d, capsule->height, d}) &&
           near(r.center, capsule->center);
  }
  // A collider of any other kind fails the test until a case is added for it above.
  want = "a known shape";
  return false;
}

TEST(ShippedRenderers, EverySolidColliderIsDrawnAtItsShapeAndSize) {
  const auto loaded = load("GamePlay");
  ASSERT_TRUE(loaded.ok()) << loaded.error_text();
  // The first-person player's own body is no thing a person sees.
  const std::set<std::string> undrawn = {"Player"};
  std::size_t solids = 0;
  for (const auto& root : loaded.scene->roots) {
    each(*root, [&](const GameObject& o) {
      // Leaves out this one object only: the walk still goes on to its children, so a solid
      // collider under the player needs a renderer.
      if (undrawn.contains(o.path())) return;
      for (const auto& c : o.components()) {
        const auto* collider = dynamic_cast<const platform::Collider*>(c.get());
        // Triggers do not block movement, so they may stay unseen.
        if (collider == nullptr || collider->isTrigger) continue;
        ++solids;
        const auto* renderer = o.get_component<platform::MeshRenderer>();
        std::string want;
        if (renderer == nullptr) {
          ADD_FAILURE() << o.path() << ": a solid " << c->class_name() << " with no MeshRenderer";
        } else if (!matches(*collider, *renderer, want)) {
          ADD_FAILURE() << o.path() << ": its MeshRenderer is not " << want << " of its collider's size and centre";
        }
      }
    });
  }
  EXPECT_GT(solids, 50u);  // the walls and floors alone are more: the walk saw the house
}

TEST(ShippedRenderers, TheHouseIsDarkButThePlayerCarriesALightAndEveryRoomHasABulb) {
  const auto loaded = load("GamePlay");
  ASSERT_TRUE(loaded.ok()) << loaded.error_text();
  const platform::SceneLighting& lighting = loaded.scene->lighting;
  EXPECT_LT(lighting.ambient.r + lighting.ambient.g + lighting.ambient.b, 0.3f);
  EXPECT_TRUE(lighting.fog);
  bool torch = false;
  std::set<std::string> lit_rooms;
  for (const auto& root : loaded.scene->roots) {
    each(*root, [&](const GameObject& o) {
      const auto* light = o.get_component<platform::Light>();
      if (light == nullptr || light->intensity <= 0) return;
      if (o.path() == "Player/MainCamera" && light->type == platform::LightType::spot) torch = true;
      // Counts a light only when it sits exactly two levels below Environment/Rooms, as room and
      // then bulb. Roots have no parent, hence the null checks. The set holds room names, so two
      // bulbs in one room count once.
      if (o.parent() != nullptr && o.parent()->parent() != nullptr &&
          o.parent()->parent()->path() == "Environment/Rooms")
        lit_rooms.insert(o.parent()->name());
    });
  }
  EXPECT_TRUE(torch) << "the player's camera carries no spot light";
  EXPECT_EQ(lit_rooms.size(), 10u);
}

TEST(ShippedLayout, EveryWidgetOfTheFourScenesHasARectOnItsCanvas) {
  for (const char* name : {"Splash", "MainMenu", "LevelSelection", "GamePlay"}) {
    SCOPED_TRACE(name);
    const auto loaded = load(name);
    ASSERT_TRUE(loaded.ok()) << loaded.error_text();
    std::size_t widgets = 0;
    for (const auto& root : loaded.scene->roots) {
      each(*root, [&](const GameObject& o) {
        const platform::Canvas* canvas = platform::canvas_of(o);
        // Objects outside a canvas need no rect, and the canvas's own object is not a widget of
        // it.
        if (canvas == nullptr || &canvas->game_object() == &o) return;
        ++widgets;
        EXPECT_NE(o.get_component<platform::RectTransform>(), nullptr) << o.path() << " has no RectTransform";
      });
    }
    // Checked per scene, so a scene whose widgets are not found cannot pass by checking nothing.
    EXPECT_GT(widgets, 1u) << "no canvas with widgets";
  }
}

}  // namespace
