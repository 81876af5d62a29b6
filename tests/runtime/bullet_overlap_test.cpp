// The closed-form separation of trigger shapes against Bullet's general
// convex test (GJK, EPA for the depth) on the same shapes and poses: named
// cases at faces, edges, corners and touching, then a sweep of random pairs.
// Boxes are given no margin on the reference side, so that both sides test
// the same sharp box.

#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "runtime/bullet_overlap.h"

namespace {

enum class Kind { sphere, capsule, box };

struct ShapeSpec {
  Kind kind;
  float a;  // radius, or half extent x
  float b;  // capsule half height (of its segment), or half extent y
  float c;  // half extent z
};

ShapeSpec sphere(float r) { return {Kind::sphere, r, 0, 0}; }
ShapeSpec capsule(float r, float half_height) { return {Kind::capsule, r, half_height, 0}; }
ShapeSpec box(float x, float y, float z) { return {Kind::box, x, y, z}; }

std::unique_ptr<btConvexShape> make(const ShapeSpec& s) {
  switch (s.kind) {
    case Kind::sphere:
      return std::make_unique<btSphereShape>(s.a);
    case Kind::capsule:
      return std::make_unique<btCapsuleShape>(s.a, 2 * s.b);
    case Kind::box: {
      auto shape = std::make_unique<btBoxShape>(btVector3(s.a, s.b, s.c));
      shape->setMargin(0);  // keeps the extents, sharpens the edges
      return shape;
    }
  }
  return nullptr;
}

btTransform pose(btVector3 at, btVector3 axis = {0, 1, 0}, float angle = 0) {
  return btTransform(btQuaternion(axis.normalized(), angle), at);
}

/// Bullet's signed distance between the two shapes: negative when they
/// overlap. GJK measures the shapes' cores (a sphere's centre, a capsule's
/// segment) and the margins are taken off after; cores that meet go to EPA
/// with the margins on.
float reference(const btConvexShape& a, const btTransform& pa, const btConvexShape& b, const btTransform& pb) {
  btGjkEpaSolver2::sResults results;
  const btVector3 guess = pb.getOrigin() - pa.getOrigin();
  if (btGjkEpaSolver2::Distance(&a, pa, &b, pb, guess, results)) {
    return static_cast<float>(results.distance - a.getMargin() - b.getMargin());
  }
  btGjkEpaSolver2::Penetration(&a, pa, &b, pb, guess, results, true);
  return static_cast<float>(results.distance);
}

struct PairCase {
  const char* name;
  ShapeSpec a;
  btTransform pose_a;
  ShapeSpec b;
  btTransform pose_b;
  bool overlap;
};
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

constexpr float quarter = 0.78539816f;  // 45 degrees
const btVector3 origin(0, 0, 0);

class SeparationCaseTest : public ::testing::TestWithParam<PairCase> {};

// The closed form and Bullet agree on the case, and the closed form says what
// the case is built to be; both orders of the pair give the same answer.
TEST_P(SeparationCaseTest, AgreesWithBulletsConvexTest) {
  const PairCase& c = GetParam();
  const auto a = make(c.a);
  const auto b = make(c.b);
  const float ours = runtime::separation(*a, c.pose_a, *b, c.pose_b);
  const float swapped = runtime::separation(*b, c.pose_b, *a, c.pose_a);
  const float theirs = reference(*a, c.pose_a, *b, c.pose_b);
  EXPECT_EQ(ours < 0, c.overlap) << "ours " << ours;
  EXPECT_EQ(swapped < 0, c.overlap) << "swapped " << swapped;
  EXPECT_EQ(theirs < 0, c.overlap) << "Bullet " << theirs;
  // Apart, a sphere or capsule against anything is the exact gap.
  if (!c.overlap && (c.a.kind != Kind::box || c.b.kind != Kind::box)) {
    EXPECT_NEAR(ours, theirs, 2e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, SeparationCaseTest,
    ::testing::Values(
        PairCase{"SpheresApart", sphere(0.5f), pose(origin), sphere(0.5f), pose({1.01f, 0, 0}), false},
        PairCase{"SpheresOverlap", sphere(0.5f), pose(origin), sphere(0.5f), pose({0.99f, 0, 0}), true},
        PairCase{"SphereInsideSphere", sphere(2), pose(origin), sphere(0.1f), pose({0.3f, 0, 0}), true},
        PairCase{"SphereOffBoxFace", sphere(0.5f), pose({1.51f, 0, 0}), box(1, 1, 1), pose(origin), false},
        PairCase{"SphereIntoBoxFace", sphere(0.5f), pose({1.49f, 0, 0}), box(1, 1, 1), pose(origin), true},
        // Within the face-expanded box but out of reach of the corner.
        PairCase{"SphereOffBoxCorner", sphere(0.5f), pose({1.3f, 1.3f, 1.3f}), box(1, 1, 1), pose(origin), false},
        PairCase{"SphereAtBoxCorner", sphere(0.5f), pose({1.28f, 1.28f, 1.28f}), box(1, 1, 1), pose(origin), true},
        PairCase{"SphereOffBoxEdge", sphere(0.5f), pose({1.36f, 1.36f, 0}), box(1, 1, 1), pose(origin), false},
        PairCase{"SphereInsideBox", sphere(0.2f), pose({0.3f, 0.2f, 0}), box(1, 1, 1), pose(origin), true},
        PairCase{"SphereOffTurnedBoxCorner", sphere(0.5f), pose({1.95f, 0, 0}), box(1, 1, 1),
                 pose(origin, {0, 1, 0}, quarter), false},
        PairCase{"SphereAtTurnedBoxCorner", sphere(0.5f), pose({1.9f, 0, 0}), box(1, 1, 1),
                 pose(origin, {0, 1, 0}, quarter), true},
        PairCase{"CapsuleAlongBoxFaceApart", capsule(0.3f, 2), pose({1.31f, 0, 0}), box(1, 1, 1), pose(origin), false},
        PairCase{"CapsuleAlongBoxFaceTouching", capsule(0.3f, 2), pose({1.29f, 0, 0}), box(1, 1, 1), pose(origin),
                 true},
        PairCase{"CapsuleThroughBox", capsule(0.1f, 3), pose(origin, {1, 0, 0}, 1.0f), box(1, 1, 1), pose(origin),
                 true},
        PairCase{"CapsuleInsideBox", capsule(0.1f, 0.2f), pose({0.5f, 0, 0}), box(1, 1, 1), pose(origin), true},
        // Lying across the box's edge, its segment well clear of both faces' planes.
        PairCase{"CapsuleAcrossBoxEdgeApart", capsule(0.2f, 3), pose({1.16f, 1.16f, 0}, {0, 0, 1}, quarter),
                 box(1, 1, 1), pose(origin), false},
        PairCase{"CapsuleAcrossBoxEdgeTouching", capsule(0.2f, 3), pose({1.13f, 1.13f, 0}, {0, 0, 1}, quarter),
                 box(1, 1, 1), pose(origin), true},
        // Its end toward the box's corner, the rest of it away.
        PairCase{"CapsuleEndOffBoxCorner", capsule(0.25f, 1), pose({1.8f, 1.8f, 1.8f}, {1, 0, -1}, 0.9553166f),
                 box(1, 1, 1), pose(origin), false},
        PairCase{"CapsuleEndAtBoxCorner", capsule(0.25f, 1), pose({1.7f, 1.7f, 1.7f}, {1, 0, -1}, 0.9553166f),
                 box(1, 1, 1), pose(origin), true},
        PairCase{"CapsulesParallelApart", capsule(0.5f, 1), pose(origin), capsule(0.5f, 1), pose({1.01f, 0.5f, 0}),
                 false},
        PairCase{"CapsulesCrossedTouching", capsule(0.5f, 1), pose(origin), capsule(0.5f, 1),
                 pose({0, 0, 0.99f}, {1, 0, 0}, 2 * quarter), true},
        PairCase{"CapsulesEndToEndApart", capsule(0.5f, 1), pose(origin), capsule(0.5f, 1), pose({0, 3.01f, 0}), false},
        PairCase{"BoxesFaceToFaceApart", box(1, 1, 1), pose(origin), box(1, 1, 1), pose({2.01f, 0, 0}), false},
        PairCase{"BoxesFaceToFaceOverlap", box(1, 1, 1), pose(origin), box(1, 1, 1), pose({1.99f, 0.5f, 0}), true},
        // Turned about two axes, their edges face each other: only an edge-edge axis separates them.
        PairCase{"BoxesEdgeToEdgeApart", box(1, 1, 1), pose(origin, {0, 0, 1}, quarter), box(1, 1, 1),
                 pose({2.85f, 0, 0}, {1, 0, 0}, quarter), false},
        PairCase{"BoxesEdgeToEdgeOverlap", box(1, 1, 1), pose(origin, {0, 0, 1}, quarter), box(1, 1, 1),
                 pose({2.35f, 0, 0}, {1, 0, 0}, quarter), true},
        PairCase{"BoxCornerIntoFace", box(1, 1, 1), pose({2.6f, 0, 0}, {0, 1, 1}, 1.0f), box(1, 1, 1), pose(origin),
                 true}),
    [](const ::testing::TestParamInfo<PairCase>& p) { return std::string(p.param.name); });

/// The gap between a capsule (or sphere) and a box by brute force: the
/// segment sampled densely, each sample's distance to the box exact.
float sampled_gap(const ShapeSpec& c, const btTransform& pc, const ShapeSpec& b, const btTransform& pb) {
  const float half_height = c.kind == Kind::capsule ? c.b : 0.0f;
  const btVector3 half(b.a, b.b, b.c);
  float best = 1e30f;
  constexpr int samples = 4000;
  for (int i = 0; i <= samples; ++i) {
    const float y = half_height * (2.0f * static_cast<float>(i) / samples - 1.0f);
    const btVector3 local = pb.inverse() * (pc * btVector3(0, y, 0));
    float sq = 0;
    for (int k = 0; k < 3; ++k) {
      const float excess = std::abs(local[k]) - half[k];
      if (excess > 0) sq += excess * excess;
    }
    best = std::min(best, std::sqrt(sq));
  }
  return best - c.a;
}

// Random shapes at random poses near each other: wherever Bullet's answer is
// clear of its own precision, the closed form gives the same side. Apart, a
// sphere or capsule has its exact gap: against another, Bullet's; against a
// box, the brute-force one (GJK stops short by up to centimetres there).
TEST(SeparationSweep, RandomPairsAgreeWithBulletsConvexTest) {
  std::mt19937 rng(20261231);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> size(0.05f, 1.5f);
  const auto random_spec = [&](int kind) {
    switch (kind) {
      case 0:
        return sphere(size(rng));
      case 1:
        return capsule(size(rng) * 0.5f, size(rng));
      default:
        return box(size(rng), size(rng), size(rng));
    }
  };
  const auto random_pose = [&](float spread) {
    const btVector3 axis(unit(rng), unit(rng), unit(rng) + 1e-3f);
    return pose(btVector3(unit(rng), unit(rng), unit(rng)) * spread, axis, unit(rng) * 3.1415926f);
  };
  int compared = 0;
  int disagreeing = 0;
  for (int i = 0; i < 6000 && disagreeing <= 10; ++i) {
    const ShapeSpec sa = random_spec(i % 3);
    const ShapeSpec sb = random_spec((i / 3) % 3);
    const btTransform pa = random_pose(0.5f);
    const btTransform pb = random_pose(2.5f);
    const auto a = make(sa);
    const auto b = make(sb);
    const float theirs = reference(*a, pa, *b, pb);
    if (std::abs(theirs) < 1e-3f) continue;
    ++compared;
    const float ours = runtime::separation(*a, pa, *b, pb);
    float exact = theirs;
    if (sa.kind != Kind::box && sb.kind == Kind::box) exact = sampled_gap(sa, pa, sb, pb);
    if (sa.kind == Kind::box && sb.kind != Kind::box) exact = sampled_gap(sb, pb, sa, pa);
    const bool has_gap = sa.kind != Kind::box || sb.kind != Kind::box;
    if ((ours < 0) != (theirs < 0) || (has_gap && theirs > 0 && std::abs(ours - exact) > 2e-3f)) {
      ++disagreeing;
      ADD_FAILURE() << "pair " << i << ": ours " << ours << ", Bullet " << theirs << ", exact " << exact;
    }
  }
  EXPECT_GT(compared, 5000);
}

}  // namespace
