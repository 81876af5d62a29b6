#pragma once
// The physics facility on Bullet: every running collider is a Bullet collision
// object (a body's solid colliders are the children of its compound shape),
// the game's transforms are pushed in before each step and the simulated poses
// written back after it, trigger overlaps are decided on the shapes of the
// broadphase's pairs and reported as enter / leave, and ray casts walk Bullet's
// broadphase tree nearest first, stopping as soon as nothing nearer can come.
//
// Per step it looks only at what changed: colliders whose transforms went
// stale (it watches them), those that move or may change shape at run time,
// and trigger pairs of which one side changed since the last test.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/physics.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;
struct btDbvtNode;

namespace runtime {

class BulletPhysics final : public platform::Physics, private platform::TransformWatcher {
 public:
  BulletPhysics();
  ~BulletPhysics() override;
  BulletPhysics(const BulletPhysics&) = delete;
  BulletPhysics& operator=(const BulletPhysics&) = delete;

  bool raycast(platform::Vec3 origin, platform::Vec3 direction, float max_distance, platform::RaycastHit* hit,
               platform::LayerMask mask, platform::TriggerHits triggers) override;
  bool sphere_cast(platform::Vec3 origin, float radius, platform::Vec3 direction, float max_distance,
                   platform::RaycastHit* hit, platform::LayerMask mask, const platform::Rigidbody* ignore,
                   platform::TriggerHits triggers) override;
  void sync_transforms() override;
  platform::Vec3 gravity() const override { return gravity_; }
  void set_gravity(platform::Vec3 gravity) override;

  void add(platform::Collider& collider) override;
  void remove(platform::Collider& collider) override;
  void add(platform::Rigidbody& body) override;
  void remove(platform::Rigidbody& body) override;

  /// One physics step of `dt` seconds: the game's transforms and body fields
  /// go in, Bullet simulates, poses and velocities come back, then the trigger
  /// reports of the step are delivered.
  void step(float dt);

  /// Makes room for `colliders` more colliders than run now (a scene's, at
  /// its load), so that one first switched on in play allocates nothing.
  void reserve(std::size_t colliders);

  /// Collision filter of a query that should meet every collider, for stock
  /// Bullet queries on bullet_world().
  static constexpr int query_group = (1 << 7) | (1 << 8);
  static constexpr int query_mask = (1 << 6) | (1 << 7) | (1 << 8) | (1 << 9) | (1 << 10);

  /// The Bullet world (for side-by-side measurements against stock queries).
  btDiscreteDynamicsWorld& bullet_world();
  /// Colliders taking part in the simulation now.
  std::size_t collider_count() const;
  /// The collider behind a Bullet object (a body's: its child
  /// `child_index`), or nullptr; for filtering stock Bullet queries.
  platform::Collider* collider_of(const btCollisionObject& object, int child_index) const;
  /// Overlapping trigger pairs after the last step.
  std::size_t overlap_count() const { return overlaps_.size(); }
  /// Shape tests of trigger pairs made so far (pairs of which neither side
  /// changed since their last test are not tested again).
  std::uint64_t pair_test_count() const { return pair_tests_; }
  /// Trigger pairs that kept their last answer untested, so far.
  std::uint64_t pair_kept_count() const { return pairs_kept_; }

 private:
  struct Bullet;
  struct ColliderRecord;
  struct BodyRecord;
  struct Overlap {
    std::uint32_t serial_a, serial_b;  // serial_a < serial_b
    int slot_a, slot_b;
    bool entered = false;  // its enter report went out (a leave only follows one)
    friend bool operator<(const Overlap& x, const Overlap& y) {
      return x.serial_a != y.serial_a ? x.serial_a < y.serial_a : x.serial_b < y.serial_b;
    }
    friend bool operator==(const Overlap& x, const Overlap& y) {
      return x.serial_a == y.serial_a && x.serial_b == y.serial_b;
    }
  };
  struct Event {
    bool enter;
    Overlap pair;
    platform::Collider* a;
    platform::Collider* b;
  };

  void transform_changed(int cookie) override;
  void list_if_checked_every_step(int slot);
  void visit(int slot);
  bool checked_every_step(const ColliderRecord& record) const;
  void unwatch(int slot, platform::Collider& collider);
  void resolve();
  void start_moving(ColliderRecord& record);
  int owner_slot(const platform::Collider& collider) const;
  void build(int slot);
  void unbuild(int slot);
  void rebuild_body(int body_slot);
  float effective_mass(BodyRecord& body);
  void sync_poses();
  void sync_bodies();
  void write_back();
  void collect_overlaps();
  /// Delivers at once, or after the report under way when called from one, so
  /// that each side hears a pair's enter before its leave.
  void dispatch(const Event& event, const platform::Collider* silent = nullptr);
  void deliver(const Event& event, const platform::Collider* silent);
  void leave_all(int slot);
  static void clear_keeping_room(BodyRecord& b);
  int collider_slot_of(const btCollisionObject* object, int child_index) const;
  template <class Visit>
  void for_each_part(const btCollisionObject& object, Visit&& visit) const;

  std::unique_ptr<Bullet> bt_;
  platform::Vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::vector<ColliderRecord> colliders_;
  std::vector<int> free_colliders_;
  std::vector<BodyRecord> bodies_;
  std::vector<int> free_bodies_;
  std::unordered_map<const platform::Rigidbody*, int> body_slots_;
  // Nodes of removed entries, kept for the next add: a body switched off
  // and on again (a relaunched projectile) then costs no heap allocation.
  std::vector<decltype(body_slots_)::node_type> spare_body_nodes_;
  std::uint32_t next_serial_ = 1;
  bool structure_dirty_ = false;
  bool owners_dirty_ = false;      // a body came or went: every collider's owner is looked up again
  std::vector<int> pending_;       // collider slots added since the last resolve
  std::vector<int> changed_;       // collider slots whose transform or layer changed since the last sync
  std::vector<int> every_step_;    // collider slots checked at every sync (checked_every_step)
  std::vector<int> visiting_;      // scratch: the slots of one sync, in slot order
  std::uint32_t test_serial_ = 1;  // the next trigger pair test's number
  std::uint64_t pair_tests_ = 0;
  std::uint64_t pairs_kept_ = 0;
  std::vector<Overlap> overlaps_;  // sorted: the pairs overlapping after the last step
  std::vector<Overlap> current_;   // scratch for the step being reported
  std::vector<Event> events_;
  struct Deferred {
    Event event;
    const platform::Collider* silent;
  };
  std::vector<Deferred> deferred_;
  int delivering_ = 0;
  std::vector<const btDbvtNode*> stack_;  // ray traversal
};

}  // namespace runtime
