// World transforms are cached; every way a cached value can go stale must
// reach the transforms below it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/game_object.h"

namespace {

using platform::GameObject;
using platform::Vec3;

bool near(Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-5f; }

// Root → Mid → Leaf, with Leaf's world position read (and so cached) first;
// then one change somewhere above it, and a fresh read.
TEST(TransformCache, ChangeAboveACachedChildReachesIt) {
  struct Case {
    std::string name;
    std::function<void(GameObject& root, GameObject& mid, GameObject& other)> change;
    Vec3 leaf;
  };
  const std::vector<Case> cases = {
      {"root moved",
       [](GameObject& r, GameObject&, GameObject&) {
         r.transform().set_local_position({10, 0, 0});
       },
       {11, 1, 0}},
      {"mid moved in world space",
       [](GameObject&, GameObject& m, GameObject&) {
         m.transform().set_position({0, 5, 0});
       },
       {0, 6, 0}},
      {"root turned a quarter about up",
       [](GameObject& r, GameObject&, GameObject&) {
         r.transform().set_local_rotation(platform::euler({0, 90, 0}));
       },
       {0, 1, -1}},
      {"mid moved under another parent (keeps its world place)",
       [](GameObject&, GameObject& m, GameObject& o) { m.set_parent(&o); },
       {1, 1, 0}},
      {"mid moved under another parent, then that parent moved",
       [](GameObject&, GameObject& m, GameObject& o) {
         m.set_parent(&o);
         o.transform().set_local_position({100, 100, 100});
       },
       {101, 101, 100}},
  };
  for (const auto& c : cases) {
    GameObject root("Root");
    GameObject& mid = root.create_child("Mid");
    mid.transform().set_local_position({1, 0, 0});
    GameObject& leaf = mid.create_child("Leaf");
    leaf.transform().set_local_position({0, 1, 0});
    GameObject& other = root.create_child("Other");
    ASSERT_TRUE(near(leaf.transform().position(), {1, 1, 0})) << c.name;
    (void)other.transform().position();
    c.change(root, mid, other);
    const Vec3 got = leaf.transform().position();
    EXPECT_TRUE(near(got, c.leaf)) << c.name << ": (" << got.x << ", " << got.y << ", " << got.z << ")";
  }
}

// A child added under a transform that has been read takes its new parent's
// place, and a child taken out reads as its own root.
TEST(TransformCache, AddedAndReleasedChildrenFollowTheirNewPlace) {
  GameObject root("Root");
  root.transform().set_local_position({5, 0, 0});
  (void)root.transform().position();
  auto loose = std::make_unique<GameObject>("Loose");
  loose->transform().set_local_position({0, 2, 0});
  ASSERT_TRUE(near(loose->transform().position(), {0, 2, 0}));
  GameObject& added = root.add_child(std::move(loose));
  EXPECT_TRUE(near(added.transform().position(), {5, 2, 0}));
  auto released = root.release_child(added);
  ASSERT_NE(released, nullptr);
  EXPECT_TRUE(near(released->transform().position(), {0, 2, 0}));
}

}  // namespace
