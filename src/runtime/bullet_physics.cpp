#include "runtime/bullet_physics.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/errors.h"
#include "platform/game_object.h"
#include "platform/services.h"
#include "runtime/bullet_overlap.h"

namespace runtime {

using platform::Collider;
using platform::Component;
using platform::GameObject;
using platform::Quat;
using platform::Rigidbody;
using platform::Vec3;

namespace {

// Collision groups. Two colliders that never move can never begin to
// overlap, so they never pair: a level's thousands of static walls, floor
// tiles and trigger spots cost nothing against each other. A collider without
// a body joins the moving groups the first time the game moves it (a cat
// walked by its agent, a prop put somewhere); a body's triggers move with it.
constexpr int group_static = 1 << 6;         // a solid that has never moved
constexpr int group_body = 1 << 7;           // a body's compound of solids
constexpr int group_trigger = 1 << 8;        // a trigger on a body or one the game has moved
constexpr int group_still_trigger = 1 << 9;  // a trigger without a body that has never moved
constexpr int group_moved_static = 1 << 10;  // a solid without a body that the game has moved
constexpr int mask_all = group_static | group_body | group_trigger | group_still_trigger | group_moved_static;
constexpr int mask_static = group_body | group_trigger;
constexpr int mask_still_trigger = group_body | group_trigger | group_moved_static;
constexpr int mask_moved_static = group_body | group_trigger | group_still_trigger;
static_assert(BulletPhysics::query_group == (group_body | group_trigger) && BulletPhysics::query_mask == mask_all);

// Broadphase filter of a collider's own Bullet object.
struct Filter {
  int group;
  int mask;
};
Filter filter_of(bool trigger, bool moves) {
  if (trigger) return moves ? Filter{group_trigger, mask_all} : Filter{group_still_trigger, mask_still_trigger};
  return moves ? Filter{group_moved_static, mask_moved_static} : Filter{group_static, mask_static};
}

// Pairs with a trigger in them get no contact points: trigger reports are
// decided from the shapes themselves (bullet_overlap.h), and a solid pair
// needs Bullet's narrowphase only for its response.
class SolidPairsDispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    return a->hasContactResponse() && b->hasContactResponse() && btCollisionDispatcher::needsCollision(a, b);
  }
};

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Vec3 from_bt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat from_bt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Equal, or both not a number (a NaN field is no change from step to step).
bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
bool same(Vec3 a, Vec3 b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z); }
bool finite(Quat q) { return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); }

// World position and rotation: the transform's own cache, so an unchanged
// object costs a load, not a walk up its parents.
void world_pose(const platform::Transform& t, Vec3& position, Quat& rotation) {
  position = t.position();
  rotation = t.rotation();
}

enum class Shape { box, sphere, capsule };

std::string describe_collider(const Collider& c) { return c.class_name() + " on '" + c.game_object().path() + "'"; }

}  // namespace

// Bullet's world and its parts, kept out of the header.
//
// A collider with an object of its own (a static solid, a trigger) goes
// straight into the broadphase, not into the world's list of objects: Bullet
// walks that list several times a step (bounds, islands, activation), so a
// level's thousands of walls would cost every step though they never move.
// Only bodies are the world's; the broadphase pairs them with everything.
struct BulletPhysics::Bullet {
  btDefaultCollisionConfiguration configuration;
  SolidPairsDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  btEmptyShape empty;

  void insert(btCollisionObject& object, int group, int mask) {
    btVector3 lo;
    btVector3 hi;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    object.setBroadphaseHandle(
        broadphase.createProxy(lo, hi, object.getCollisionShape()->getShapeType(), &object, group, mask, &dispatcher));
  }
  void erase(btCollisionObject& object) {
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    if (proxy == nullptr) return;
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
    broadphase.destroyProxy(proxy, &dispatcher);
    object.setBroadphaseHandle(nullptr);
  }
  // New bounds after a move or a resize, with Bullet's contact margin as the
  // world gives its own objects.
  void refresh(btCollisionObject& object) {
    btVector3 lo;
    btVector3 hi;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    broadphase.setAabb(object.getBroadphaseHandle(), lo - margin, hi + margin, &dispatcher);
  }
};

struct BulletPhysics::ColliderRecord {
  Collider* collider = nullptr;
  std::uint32_t serial = 0;  // 0: a free slot
  Shape kind = Shape::box;
  bool built = false;
  bool valid = false;  // its shape parameters made a Bullet shape
  bool trigger = false;
  int body = -1;       // slot of the owning body, -1 for a static collider
  int child = -1;      // index in the body's compound (solid colliders of a body)
  bool moves = false;  // on a body, or moved by the game since it came: pairs with colliders that never move
  bool bad_pose_logged = false;
  int solid_index = -1;  // its place in the owning body's solids (solid colliders of a body)
  // What the Bullet shape was built from, to see run-time changes.
  Vec3 size{0, 0, 0};
  float radius = 0.0f;
  float height = 0.0f;
  Vec3 center{0, 0, 0};
  int layer = 0;
  std::uint32_t layer_bit = 1;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  std::uint32_t changed_test = 0;  // the pair test before which its object last changed
  // The other colliders on its object: its transform reports to the first.
  int prev_on_object = -1;
  int next_on_object = -1;
  // Kept when the slot is reused: each slot is at most once in each list.
  bool queued = false;  // in changed_
  bool listed = false;  // in every_step_
  std::unique_ptr<btConvexInternalShape> shape;
  std::unique_ptr<btCollisionObject> object;  // its own object: static solids and triggers
};

struct BulletPhysics::BodyRecord {
  Rigidbody* body = nullptr;
  std::uint32_t serial = 0;
  bool dirty = true;  // the compound must be rebuilt
  bool in_world = false;
  bool kinematic = false;
  bool bad_state_logged = false;
  float mass = 1.0f;
  float drag = 0.0f;
  bool use_gravity = true;
  bool freeze = false;
  std::vector<int> solids;  // collider slots, in compound order
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rigid;
  Vec3 position{0, 0, 0};  // pose and velocity as last written back
  Quat rotation{1, 0, 0, 0};
  Vec3 velocity{0, 0, 0};
  std::uint32_t changed_test = 0;  // the pair test before which it last moved or changed shape
  btTransform tested_pose = btTransform::getIdentity();
};

BulletPhysics::BulletPhysics() : bt_(std::make_unique<Bullet>()) {
  bt_->world.setGravity(bt(gravity_));
  // The world holds only bodies, which are always awake; the colliders of
  // their own get new bounds from sync_poses when they move.
  bt_->world.setForceUpdateAllAabbs(false);
  stack_.reserve(256);
  overlaps_.reserve(64);
  current_.reserve(64);
  events_.reserve(64);
  deferred_.reserve(16);
  pending_.reserve(64);
  reserve(64);
}

BulletPhysics::~BulletPhysics() {
  for (int i = 0; i < static_cast<int>(colliders_.size()); ++i) {
    if (colliders_[static_cast<std::size_t>(i)].serial != 0) unbuild(i);
  }
  for (auto& b : bodies_) {
    if (b.in_world) bt_->world.removeRigidBody(b.rigid.get());
  }
}

void BulletPhysics::reserve(std::size_t colliders) {
  const std::size_t room = colliders_.size() - free_colliders_.size() + colliders;
  for (std::vector<int>* list : {&free_colliders_, &pending_, &changed_, &every_step_, &visiting_}) list->reserve(room);
  colliders_.reserve(room);
}

btDiscreteDynamicsWorld& BulletPhysics::bullet_world() {
  resolve();
  return bt_->world;
}

std::size_t BulletPhysics::collider_count() const {
  std::size_t n = 0;
  for (const auto& r : colliders_) n += r.serial != 0 && r.valid ? 1 : 0;
  return n;
}

void BulletPhysics::set_gravity(Vec3 gravity) {
  if (!finite(gravity)) {
    platform::log("physics: gravity must be finite; it stays as it was");
    return;
  }
  gravity_ = gravity;
  bt_->world.setGravity(bt(gravity));
  for (auto& b : bodies_) {
    if (b.rigid) b.rigid->setGravity(b.use_gravity ? bt(gravity) : btVector3(0, 0, 0));
  }
}

// Registration -------------------------------------------------------------------

namespace {

// Inserts key -> slot into one of the slot indexes, in a node kept from an
// earlier removal when there is one.
template <class Map>
void insert_reusing(Map& map, std::vector<typename Map::node_type>& spare, typename Map::key_type key, int slot) {
  if (spare.empty()) {
    map.emplace(key, slot);
    return;
  }
  typename Map::node_type node = std::move(spare.back());
  spare.pop_back();
  node.key() = key;
  node.mapped() = slot;
  map.insert(std::move(node));
}

}  // namespace

// A body record back to its defaults, keeping the room its collider list had:
// a body switched off and on again (a relaunched projectile) refills it in place.
void BulletPhysics::clear_keeping_room(BodyRecord& b) {
  std::vector<int> solids = std::move(b.solids);
  solids.clear();
  b = BodyRecord{};
  b.solids = std::move(solids);
}

void BulletPhysics::add(Collider& collider) {
  if (collider.physics_slot() >= 0) return;
  int slot;
  if (!free_colliders_.empty()) {
    slot = free_colliders_.back();
    free_colliders_.pop_back();
  } else {
    slot = static_cast<int>(colliders_.size());
    colliders_.emplace_back();
  }
  ColliderRecord& r = colliders_[static_cast<std::size_t>(slot)];
  const bool queued = r.queued;
  const bool listed = r.listed;
  r = ColliderRecord{};
  r.queued = queued;
  r.listed = listed;
  r.collider = &collider;
  r.serial = next_serial_++;
  collider.set_physics_slot(slot);
  // First on its object's list: its transform reports to it from now on.
  platform::Transform& t = collider.transform();
  r.next_on_object = t.watch_cookie();
  if (r.next_on_object >= 0) colliders_[static_cast<std::size_t>(r.next_on_object)].prev_on_object = slot;
  t.watch(this, slot);
  pending_.push_back(slot);
  structure_dirty_ = true;
}

void BulletPhysics::remove(Collider& collider) {
  const int slot = collider.physics_slot();
  if (slot < 0) return;
  collider.set_physics_slot(-1);
  unwatch(slot, collider);
  // Out of the world first, so that what the leave reports do sees it gone.
  unbuild(slot);
  ColliderRecord& r = colliders_[static_cast<std::size_t>(slot)];
  const std::uint32_t serial = r.serial;
  r.serial = 0;
  r.collider = nullptr;
  free_colliders_.push_back(slot);
  // Leave reports for every pair it was part of.
  for (;;) {
    auto pair = std::find_if(overlaps_.begin(), overlaps_.end(),
                             [&](const Overlap& o) { return o.serial_a == serial || o.serial_b == serial; });
    if (pair == overlaps_.end()) break;
    const Overlap o = *pair;
    overlaps_.erase(pair);
    if (!o.entered) continue;  // its enter is still to come in this step: neither goes out
    Collider* a = o.serial_a == serial ? &collider : colliders_[static_cast<std::size_t>(o.slot_a)].collider;
    Collider* b = o.serial_b == serial ? &collider : colliders_[static_cast<std::size_t>(o.slot_b)].collider;
    // The collider's own object hears it only when the collider alone was
    // switched off; an object being switched off or destroyed hears nothing.
    const bool own_side_hears = !collider.enabled() && collider.game_object().active_in_hierarchy();
    dispatch(Event{false, o, a, b}, own_side_hears ? nullptr : &collider);
  }
}

// Off its object's list; the transform reports to the next one, or to nobody.
void BulletPhysics::unwatch(int slot, Collider& collider) {
  ColliderRecord& r = colliders_[static_cast<std::size_t>(slot)];
  if (r.prev_on_object >= 0) {
    colliders_[static_cast<std::size_t>(r.prev_on_object)].next_on_object = r.next_on_object;
  } else {
    collider.transform().watch(r.next_on_object >= 0 ? this : nullptr, r.next_on_object);
  }
  if (r.next_on_object >= 0) colliders_[static_cast<std::size_t>(r.next_on_object)].prev_on_object = r.prev_on_object;
  r.prev_on_object = -1;
  r.next_on_object = -1;
}

void BulletPhysics::add(Rigidbody& body) {
  if (body_slots_.contains(&body)) return;
  int slot;
  if (!free_bodies_.empty()) {
    slot = free_bodies_.back();
    free_bodies_.pop_back();
  } else {
    slot = static_cast<int>(bodies_.size());
    bodies_.emplace_back();
  }
  BodyRecord& b = bodies_[static_cast<std::size_t>(slot)];
  clear_keeping_room(b);
  b.body = &body;
  b.serial = next_serial_++;
  insert_reusing(body_slots_, spare_body_nodes_, &body, slot);
  owners_dirty_ = true;
  structure_dirty_ = true;
}

void BulletPhysics::remove(Rigidbody& body) {
  auto it = body_slots_.find(&body);
  if (it == body_slots_.end()) return;
  const int slot = it->second;
  spare_body_nodes_.push_back(body_slots_.extract(it));
  BodyRecord& b = bodies_[static_cast<std::size_t>(slot)];
  // Its colliders stay; they become static or join a body further up.
  for (int s : b.solids) {
    if (s < 0) continue;
    ColliderRecord& r = colliders_[static_cast<std::size_t>(s)];
    r.child = -1;
    r.solid_index = -1;
    r.built = false;
  }
  for (auto& r : colliders_) {
    if (r.serial != 0 && r.body == slot) r.body = -1;
  }
  if (b.in_world) bt_->world.removeRigidBody(b.rigid.get());
  clear_keeping_room(b);
  free_bodies_.push_back(slot);
  owners_dirty_ = true;
  structure_dirty_ = true;
}

int BulletPhysics::owner_slot(const Collider& collider) const {
  for (const GameObject* o = &collider.game_object(); o != nullptr; o = o->parent()) {
    if (const Rigidbody* body = o->get_component<Rigidbody>()) {
      auto it = body_slots_.find(body);
      return it == body_slots_.end() ? -1 : it->second;
    }
  }
  return -1;
}

// Building Bullet objects --------------------------------------------------------------

void BulletPhysics::resolve() {
  if (!structure_dirty_) return;
  structure_dirty_ = false;
  // Each object's body is looked up once: the colliders of one object come
  // one after the other, and a lookup walks the object's components.
  const GameObject* last_object = nullptr;
  int last_owner = -1;
  auto settle = [&](int i) {
    ColliderRecord& r = colliders_[static_cast<std::size_t>(i)];
    if (r.serial == 0) return;
    if (&r.collider->game_object() != last_object) {
      last_object = &r.collider->game_object();
      last_owner = owner_slot(*r.collider);
    }
    const int owner = last_owner;
    if (r.built && owner == r.body) return;
    if (r.built && r.trigger) {
      // A trigger keeps its own object whoever owns it; on a body it moves.
      r.body = owner;
      r.changed_test = test_serial_;  // whether it reports its body's solids depends on the owner
      if (owner >= 0) start_moving(r);
    } else {
      unbuild(i);
      r.body = owner;
      build(i);
    }
    list_if_checked_every_step(i);
  };
  // A body coming or going can change the owner of any collider; otherwise
  // only the colliders that came since need one.
  if (owners_dirty_) {
    owners_dirty_ = false;
    for (int i = 0; i < static_cast<int>(colliders_.size()); ++i) settle(i);
  } else {
    for (int i : pending_) settle(i);
  }
  pending_.clear();
  for (int i = 0; i < static_cast<int>(bodies_.size()); ++i) {
    BodyRecord& b = bodies_[static_cast<std::size_t>(i)];
    if (b.serial != 0 && b.dirty) rebuild_body(i);
  }
}

void BulletPhysics::build(int slot) {
  ColliderRecord& r = colliders_[static_cast<std::size_t>(slot)];
  Collider& c = *r.collider;
  r.built = true;
  r.valid = false;
  r.trigger = c.isTrigger;
  r.center = c.center;
  r.layer = c.game_object().layer_id();
  r.layer_bit = 1u << r.layer;
  std::string problem;
  if (auto* box = dynamic_cast<platform::BoxCollider*>(&c)) {
    r.kind = Shape::box;
    r.size = box->size;
    if (!finite(r.size) || r.size.x <= 0 || r.size.y <= 0 || r.size.z <= 0) {
      problem = "its size must be above 0 on every axis";
    } else {
      r.shape = std::make_unique<btBoxShape>(bt(r.size * 0.5f));
    }
  } else if (auto* sphere = dynamic_cast<platform::SphereCollider*>(&c)) {
    r.kind = Shape::sphere;
    r.radius = sphere->radius;
    if (!std::isfinite(r.radius) || r.radius <= 0) {
      problem = "its radius must be above 0";
    } else {
      r.shape = std::make_unique<btSphereShape>(r.radius);
    }
  } else if (auto* capsule = dynamic_cast<platform::CapsuleCollider*>(&c)) {
    r.kind = Shape::capsule;
    r.radius = capsule->radius;
    r.height = capsule->height;
    if (!std::isfinite(r.radius) || r.radius <= 0 || !std::isfinite(r.height) || r.height <= 0) {
      problem = "its radius and height must be above 0";
    } else {
      // A height below the diameter leaves a sphere, as the caps meet.
      r.shape = std::make_unique<btCapsuleShape>(r.radius, std::max(0.0f, r.height - 2 * r.radius));
    }
  } else {
    problem = "it is no box, sphere or capsule";
  }
  if (problem.empty() && !finite(r.center)) problem = "its center must be finite";
  if (!problem.empty()) {
    r.shape.reset();
    platform::log("physics: " + describe_collider(c) + " takes no part: " + problem);
    return;
  }
  r.valid = true;
  world_pose(c.transform(), r.position, r.rotation);
  if (r.body >= 0 && !r.trigger) {
    BodyRecord& b = bodies_[static_cast<std::size_t>(r.body)];
    r.solid_index = static_cast<int>(b.solids.size());
    b.solids.push_back(slot);
    b.dirty = true;
    return;
  }
  r.object = std::make_unique<btCollisionObject>();
  r.object->setCollisionShape(r.shape.get());
  r.object->setUserIndex(slot);
  r.object->setUserIndex2(-1);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  r.object->setCollisionFlags(flags);
  r.object->setWorldTransform(btTransform(bt(r.rotation), bt(r.position + platform::rotate(r.rotation, r.center))));
  // Its pairs are found as it enters the broadphase.
  if (r.trigger && r.body >= 0) r.moves = true;
  const Filter filter = filter_of(r.trigger, r.moves);
  bt_->insert(*r.object, filter.group, filter.mask);
  r.changed_test = test_serial_;
}

// A collider of its own object starts pairing with those that never move:
// its object goes back into the broadphase under the moving filter.
void BulletPhysics::start_moving(ColliderRecord& r) {
  if (r.moves) return;
  r.moves = true;
  if (!r.object) return;
  bt_->erase(*r.object);
  const Filter filter = filter_of(r.trigger, true);
  bt_->insert(*r.object, filter.group, filter.mask);
  r.changed_test = test_serial_;
}

// What is looked at on every sync whether or not its transform changed: the
// fields that may change at run time (a sphere's radius; everything of a
// collider on a body or one the game moves), and a shape that was refused
// until it is mended.
bool BulletPhysics::checked_every_step(const ColliderRecord& r) const {
  return r.serial != 0 && r.built && (r.kind == Shape::sphere || r.body >= 0 || r.moves || !r.valid);
}

void BulletPhysics::list_if_checked_every_step(int slot) {
  ColliderRecord& r = colliders_[static_cast<std::size_t>(slot)];
  if (r.listed || !checked_every_step(r)) return;
  r.listed = true;
  every_step_.push_back(slot);
}

void BulletPhysics::transform_changed(int cookie) {
  for (int s = cookie; s >= 0; s = colliders_[static_cast<std::size_t>(s)].next_on_object) {
    ColliderRecord& r = colliders_[static_cast<std::size_t>(s)];
    if (r.queued) continue;
    r.queued = true;
    changed_.push_back(s);
  }
}

void BulletPhysics::unbuild(int slot) {
  ColliderRecord& r = colliders_[static_cast<std::size_t>(slot)];
  if (r.object) {
    bt_->erase(*r.object);
    r.object.reset();
  }
  if (r.child >= 0 || (r.body >= 0 && r.valid && !r.trigger)) {
    // A solid child of a body: its compound is rebuilt without it; the shape
    // must outlive the compound that still points at it.
    // Its place in the list is cleared, not erased, and the compound is
    // dropped, so that a body losing all its many colliders at once (its
    // scene replaced) costs one pass, not one per collider.
    if (r.body >= 0) {
      BodyRecord& b = bodies_[static_cast<std::size_t>(r.body)];
      if (r.solid_index >= 0 && r.solid_index < static_cast<int>(b.solids.size()) &&
          b.solids[static_cast<std::size_t>(r.solid_index)] == slot) {
        b.solids[static_cast<std::size_t>(r.solid_index)] = -1;
      }
      b.dirty = true;
      if (b.in_world) {
        bt_->world.removeRigidBody(b.rigid.get());
        b.in_world = false;
      }
      if (b.compound) {
        b.rigid->setCollisionShape(&bt_->empty);
        b.compound.reset();
      }
      structure_dirty_ = true;
    }
    r.child = -1;
    r.solid_index = -1;
  }
  r.shape.reset();
  r.built = false;
  r.valid = false;
}

// The mass the simulation uses: the body's, or 1 (logged once) when it is not
// above 0.
float BulletPhysics::effective_mass(BodyRecord& b) {
  if (std::isfinite(b.mass) && b.mass > 0) return b.mass;
  if (!b.bad_state_logged) {
    platform::log("physics: Rigidbody on '" + b.body->game_object().path() + "' has mass " + std::to_string(b.mass) +
                  "; it must be above 0, 1 is used");
    b.bad_state_logged = true;
  }
  return 1.0f;
}

void BulletPhysics::rebuild_body(int body_slot) {
  BodyRecord& b = bodies_[static_cast<std::size_t>(body_slot)];
  Rigidbody& body = *b.body;
  b.dirty = false;
  if (b.in_world) {
    bt_->world.removeRigidBody(b.rigid.get());
    b.in_world = false;
  }
  Vec3 pos;
  Quat rot;
  world_pose(body.transform(), pos, rot);
  const Quat inverse = glm::inverse(rot);
  std::erase(b.solids, -1);
  for (std::size_t i = 0; i < b.solids.size(); ++i) {
    colliders_[static_cast<std::size_t>(b.solids[i])].solid_index = static_cast<int>(i);
  }
  b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
  for (std::size_t i = 0; i < b.solids.size(); ++i) {
    ColliderRecord& r = colliders_[static_cast<std::size_t>(b.solids[i])];
    Vec3 cp;
    Quat cr;
    world_pose(r.collider->transform(), cp, cr);
    const Quat local_rot = inverse * cr;
    const Vec3 local_pos = platform::rotate(inverse, cp - pos) + platform::rotate(local_rot, r.center);
    b.compound->addChildShape(btTransform(bt(local_rot), bt(local_pos)), r.shape.get());
    r.child = static_cast<int>(i);
  }
  btCollisionShape* shape = b.solids.empty() ? static_cast<btCollisionShape*>(&bt_->empty) : b.compound.get();
  if (!b.rigid) {
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape);
    b.rigid = std::make_unique<btRigidBody>(info);
    b.rigid->setUserIndex(-1);
    b.rigid->setUserIndex2(body_slot);
    b.rigid->setActivationState(DISABLE_DEACTIVATION);
    b.rigid->setFlags(b.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.velocity = finite(body.velocity) ? body.velocity : Vec3(0, 0, 0);
    b.rigid->setLinearVelocity(bt(b.velocity));
  }
  b.rigid->setCollisionShape(shape);
  b.kinematic = body.isKinematic;
  b.mass = body.mass;
  const float mass = effective_mass(b);
  b.drag = body.drag;
  b.use_gravity = body.useGravity;
  b.freeze = body.freezeRotation;
  int flags = b.rigid->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
  if (b.kinematic) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.rigid->setMassProps(0, btVector3(0, 0, 0));
  } else {
    btVector3 inertia(0, 0, 0);
    if (!b.solids.empty()) shape->calculateLocalInertia(mass, inertia);
    b.rigid->setMassProps(mass, inertia);
  }
  b.rigid->setCollisionFlags(flags);
  b.rigid->setAngularFactor(b.freeze ? 0.0f : 1.0f);
  b.rigid->setDamping(std::clamp(std::isfinite(b.drag) ? b.drag : 0.0f, 0.0f, 1.0f), 0.05f);
  b.rigid->setGravity(b.use_gravity ? bt(gravity_) : btVector3(0, 0, 0));
  b.rigid->updateInertiaTensor();
  const btTransform pose(bt(rot), bt(pos));
  b.rigid->setWorldTransform(pose);
  b.rigid->setInterpolationWorldTransform(pose);
  b.position = pos;
  b.rotation = rot;
  b.changed_test = test_serial_;
  const int group = b.solids.empty() ? 0 : group_body;
  bt_->world.addRigidBody(b.rigid.get(), group, b.solids.empty() ? 0 : mask_all);
  b.in_world = true;
}

// Per step ------------------------------------------------------------------------------

void BulletPhysics::sync_transforms() {
  resolve();
  sync_poses();
}

// Only what may have changed is looked at: the colliders whose transforms or
// layers changed since the last sync, and those checked at every sync. They
// are taken in slot order, as a walk over every collider would meet them, so
// Bullet's pairs are made in the same order.
void BulletPhysics::sync_poses() {
  visiting_.clear();
  for (const int s : changed_) {
    colliders_[static_cast<std::size_t>(s)].queued = false;
    visiting_.push_back(s);
  }
  changed_.clear();
  visiting_.insert(visiting_.end(), every_step_.begin(), every_step_.end());
  std::sort(visiting_.begin(), visiting_.end());
  visiting_.erase(std::unique(visiting_.begin(), visiting_.end()), visiting_.end());
  for (const int s : visiting_) visit(s);
  std::erase_if(every_step_, [&](int s) {
    ColliderRecord& r = colliders_[static_cast<std::size_t>(s)];
    if (checked_every_step(r)) return false;
    r.listed = false;
    return true;
  });
  resolve();
}

void BulletPhysics::visit(int slot) {
  ColliderRecord& r = colliders_[static_cast<std::size_t>(slot)];
  if (r.serial == 0 || !r.built) return;
  Collider& c = *r.collider;
  // Shape parameters set at run time (the enemy's trigger radius).
  bool changed = c.isTrigger != r.trigger || !same(c.center, r.center);
  switch (r.kind) {
    case Shape::box:
      changed = changed || !same(static_cast<const platform::BoxCollider&>(c).size, r.size);
      break;
    case Shape::sphere: {
      const float radius = static_cast<const platform::SphereCollider&>(c).radius;
      if (!same(radius, r.radius) && r.valid && !changed && std::isfinite(radius) && radius > 0) {
        // A sphere's radius changes in place, without a new shape.
        static_cast<btSphereShape*>(r.shape.get())->setUnscaledRadius(radius);
        r.radius = radius;
        if (r.object) {
          bt_->refresh(*r.object);
          r.changed_test = test_serial_;
        } else if (r.body >= 0) {
          bodies_[static_cast<std::size_t>(r.body)].dirty = true;
          structure_dirty_ = true;
        }
      } else {
        changed = changed || !same(radius, r.radius);
      }
      break;
    }
    case Shape::capsule: {
      const auto& cap = static_cast<const platform::CapsuleCollider&>(c);
      changed = changed || !same(cap.radius, r.radius) || !same(cap.height, r.height);
      break;
    }
  }
  if (const int layer = c.game_object().layer_id(); !changed && layer != r.layer) {
    r.layer = layer;
    r.layer_bit = 1u << layer;
  }
  if (changed) {
    unbuild(slot);
    build(slot);
    structure_dirty_ = true;
  } else if (r.object) {  // a body's solid child moves with its body
    Vec3 pos;
    Quat rot;
    world_pose(c.transform(), pos, rot);
    if (pos != r.position || rot != r.rotation) {
      if (!finite(pos) || !finite(rot)) {
        if (!r.bad_pose_logged) {
          platform::log("physics: " + describe_collider(c) +
                        " has a position or rotation that is not finite; it stays where it was");
          r.bad_pose_logged = true;
        }
      } else {
        r.position = pos;
        r.rotation = rot;
        r.object->setWorldTransform(btTransform(bt(rot), bt(pos + platform::rotate(rot, r.center))));
        bt_->refresh(*r.object);
        r.changed_test = test_serial_;
        start_moving(r);
      }
    }
  }
  list_if_checked_every_step(slot);
}

void BulletPhysics::sync_bodies() {
  for (auto& b : bodies_) {
    if (b.serial == 0 || !b.in_world) continue;
    Rigidbody& body = *b.body;
    btRigidBody& rigid = *b.rigid;
    if (body.isKinematic != b.kinematic || !same(body.mass, b.mass) || !same(body.drag, b.drag) ||
        body.useGravity != b.use_gravity || body.freezeRotation != b.freeze) {
      const bool was_kinematic = b.kinematic;
      b.kinematic = body.isKinematic;
      b.mass = body.mass;
      b.drag = body.drag;
      b.use_gravity = body.useGravity;
      b.freeze = body.freezeRotation;
      bt_->world.removeRigidBody(&rigid);
      int flags = rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
      if (b.kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rigid.setMassProps(0, btVector3(0, 0, 0));
        rigid.setLinearVelocity(btVector3(0, 0, 0));
        rigid.setAngularVelocity(btVector3(0, 0, 0));
      } else {
        const float mass = effective_mass(b);
        btVector3 inertia(0, 0, 0);
        if (!b.solids.empty()) rigid.getCollisionShape()->calculateLocalInertia(mass, inertia);
        rigid.setMassProps(mass, inertia);
        if (was_kinematic) rigid.setLinearVelocity(bt(finite(body.velocity) ? body.velocity : Vec3(0, 0, 0)));
      }
      rigid.setCollisionFlags(flags);
      rigid.setAngularFactor(b.freeze ? 0.0f : 1.0f);
      if (b.freeze) rigid.setAngularVelocity(btVector3(0, 0, 0));
      rigid.setDamping(std::clamp(std::isfinite(b.drag) ? b.drag : 0.0f, 0.0f, 1.0f), 0.05f);
      rigid.setGravity(b.use_gravity ? bt(gravity_) : btVector3(0, 0, 0));
      rigid.updateInertiaTensor();
      bt_->world.addRigidBody(&rigid, b.solids.empty() ? 0 : group_body, b.solids.empty() ? 0 : mask_all);
      b.changed_test = test_serial_;
    }
    // The game's moves: a transform that differs from the pose written back
    // after the last step was set by the game (a teleport, a kinematic move).
    Vec3 pos;
    Quat rot;
    world_pose(body.transform(), pos, rot);
    if (pos != b.position || rot != b.rotation) {
      if (!finite(pos) || !finite(rot)) {
        platform::log("physics: Rigidbody on '" + body.game_object().path() +
                      "' was given a position or rotation that is not finite; it is put back");
        body.transform().set_position(b.position);
        body.transform().set_rotation(b.rotation);
      } else {
        const btTransform pose(bt(rot), bt(pos));
        rigid.setWorldTransform(pose);
        if (!b.kinematic) rigid.setInterpolationWorldTransform(pose);
        b.position = pos;
        b.rotation = rot;
      }
    }
    if (b.kinematic) {
      (void)body.take_pending_force();
      continue;
    }
    if (body.velocity != b.velocity) {
      if (!finite(body.velocity)) {
        platform::log("physics: Rigidbody on '" + body.game_object().path() +
                      "' was given a velocity that is not finite; it is stopped");
        body.velocity = Vec3(0, 0, 0);
      }
      rigid.setLinearVelocity(bt(body.velocity));
    }
    const Vec3 force = body.take_pending_force();
    if (force != Vec3(0, 0, 0)) {
      if (finite(force)) {
        rigid.applyCentralForce(bt(force));
      } else {
        platform::log("physics: Rigidbody on '" + body.game_object().path() + "' was given a force that is not finite");
      }
    }
  }
}

void BulletPhysics::write_back() {
  for (auto& b : bodies_) {
    if (b.serial == 0 || !b.in_world || b.kinematic) continue;
    const btTransform& pose = b.rigid->getWorldTransform();
    const Vec3 pos = from_bt(pose.getOrigin());
    const Quat rot = from_bt(pose.getRotation());
    platform::Transform& t = b.body->transform();
    if (pos != b.position) t.set_position(pos);
    if (!b.freeze && rot != b.rotation) t.set_rotation(rot);
    // Read back what the transform holds, so that rounding through a parent
    // is not taken for a move by the game at the next step.
    world_pose(t, b.position, b.rotation);
    b.velocity = from_bt(b.rigid->getLinearVelocity());
    b.body->velocity = b.velocity;
  }
  // Triggers and solid children follow their bodies: their own objects are
  // refreshed at the next sync from the transforms just written.
}

void BulletPhysics::step(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  resolve();
  sync_poses();
  sync_bodies();
  bt_->world.stepSimulation(dt, 0);
  write_back();
  collect_overlaps();
  // Differences between the last step's pairs and this one's.
  events_.clear();
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < overlaps_.size() || j < current_.size()) {
    if (j == current_.size() || (i < overlaps_.size() && overlaps_[i] < current_[j])) {
      const Overlap& o = overlaps_[i++];
      events_.push_back({false, o, colliders_[static_cast<std::size_t>(o.slot_a)].collider,
                         colliders_[static_cast<std::size_t>(o.slot_b)].collider});
    } else if (i == overlaps_.size() || current_[j] < overlaps_[i]) {
      const Overlap& o = current_[j++];
      events_.push_back({true, o, colliders_[static_cast<std::size_t>(o.slot_a)].collider,
                         colliders_[static_cast<std::size_t>(o.slot_b)].collider});
    } else {
      current_[j++].entered = overlaps_[i++].entered;
    }
  }
  overlaps_.swap(current_);
  // Reports may switch colliders off (which reports their leaves at once and
  // edits overlaps_) or on; each event checks that its pair still holds.
  for (std::size_t e = 0; e < events_.size(); ++e) {
    const Event ev = events_[e];
    if (ev.enter) {
      auto it = std::lower_bound(overlaps_.begin(), overlaps_.end(), ev.pair);
      if (it == overlaps_.end() || !(*it == ev.pair)) continue;  // a report in between ended it
      it->entered = true;
    } else if (!ev.pair.entered) {
      continue;  // its enter never went out
    }
    dispatch(ev);
  }
}

int BulletPhysics::collider_slot_of(const btCollisionObject* object, int child_index) const {
  const int own = object->getUserIndex();
  if (own >= 0) return own;
  const int body = object->getUserIndex2();
  if (body < 0) return -1;
  const BodyRecord& b = bodies_[static_cast<std::size_t>(body)];
  if (child_index < 0 || child_index >= static_cast<int>(b.solids.size())) return -1;
  return b.solids[static_cast<std::size_t>(child_index)];
}

platform::Collider* BulletPhysics::collider_of(const btCollisionObject& object, int child_index) const {
  const int slot = collider_slot_of(&object, child_index);
  return slot < 0 ? nullptr : colliders_[static_cast<std::size_t>(slot)].collider;
}

// The colliders behind one Bullet object: its own collider, or the solid
// colliders of a body's compound, each with its shape and world pose.
template <class Visit>
void BulletPhysics::for_each_part(const btCollisionObject& object, Visit&& visit) const {
  if (const int own = object.getUserIndex(); own >= 0) {
    visit(own, *object.getCollisionShape(), object.getWorldTransform());
    return;
  }
  const int body = object.getUserIndex2();
  if (body < 0) return;
  const BodyRecord& b = bodies_[static_cast<std::size_t>(body)];
  if (!b.compound) return;
  const btTransform& pose = object.getWorldTransform();
  for (std::size_t i = 0; i < b.solids.size(); ++i) {
    if (b.solids[i] < 0) continue;
    const int child = static_cast<int>(i);
    visit(b.solids[i], *b.compound->getChildShape(child), pose * b.compound->getChildTransform(child));
  }
}

// The trigger pairs overlapping after this step, from the broadphase's pairs
// (boxes that meet) and the shapes' own separation. A pair overlapping at the
// last step holds until the shapes are apart by more than a millimetre, so a
// collider resting on a volume's boundary stays in (or out) instead of
// flickering with the last bit of rounding.
//
// A pair of which neither side moved or changed shape since the last step
// keeps that step's answer untested: the test would give it again, and the
// rule of the millimetre keeps an answer as it was. Bullet keeps its pairs
// while their boxes meet, so pairs that stay apart would be tested every step.
void BulletPhysics::collect_overlaps() {
  constexpr float leave_gap = 1e-3f;
  current_.clear();
  for (auto& body : bodies_) {
    if (body.serial == 0 || !body.rigid) continue;
    if (const btTransform& pose = body.rigid->getWorldTransform(); !(pose == body.tested_pose)) {
      body.tested_pose = pose;
      body.changed_test = test_serial_;
    }
  }
  auto changed = [&](const btCollisionObject& object) {
    if (const int own = object.getUserIndex(); own >= 0)
      return colliders_[static_cast<std::size_t>(own)].changed_test == test_serial_;
    const int body = object.getUserIndex2();
    return body < 0 || bodies_[static_cast<std::size_t>(body)].changed_test == test_serial_;
  };
  btBroadphasePairArray& pairs = bt_->broadphase.getOverlappingPairCache()->getOverlappingPairArray();
  for (int p = 0; p < pairs.size(); ++p) {
    const auto* a = static_cast<const btCollisionObject*>(pairs[p].m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pairs[p].m_pProxy1->m_clientObject);
    if (a->hasContactResponse() && b->hasContactResponse()) continue;  // no trigger in the pair
    const bool retest = changed(*a) || changed(*b);
    for_each_part(*a, [&](int sa, const btCollisionShape& shape_a, const btTransform& pose_a) {
      for_each_part(*b, [&](int sb, const btCollisionShape& shape_b, const btTransform& pose_b) {
        if (sa == sb) return;
        const ColliderRecord& ra = colliders_[static_cast<std::size_t>(sa)];
        const ColliderRecord& rb = colliders_[static_cast<std::size_t>(sb)];
        // A body's trigger and its own solid colliders do not report each other.
        if (ra.body >= 0 && ra.body == rb.body) return;
        const Overlap o =
            ra.serial < rb.serial ? Overlap{ra.serial, rb.serial, sa, sb} : Overlap{rb.serial, ra.serial, sb, sa};
        auto was_in = [&] { return std::binary_search(overlaps_.begin(), overlaps_.end(), o); };
        if (!retest) {
          ++pairs_kept_;
          if (was_in()) current_.push_back(o);
          return;
        }
        ++pair_tests_;
        const float gap = separation(shape_a, pose_a, shape_b, pose_b);
        if (gap < 0 || (gap < leave_gap && was_in())) current_.push_back(o);
      });
    });
  }
  std::sort(current_.begin(), current_.end());
  current_.erase(std::unique(current_.begin(), current_.end()), current_.end());
  ++test_serial_;
}

namespace {

// Reports to the running components of one object. An object that is being
// switched off hears nothing, whichever of its components stops first.
// Indexes, not iterators: a report may add components.
void report(GameObject& object, Collider& other, bool enter) {
  if (!object.alive() || !object.active_in_hierarchy()) return;
  for (std::size_t i = 0; i < object.components().size(); ++i) {
    Component* c = object.components()[i].get();
    if (!c->alive() || !c->runs()) continue;
    if (enter) {
      platform::guarded(c, "on_trigger_enter", [&] { c->on_trigger_enter(other); });
    } else {
      platform::guarded(c, "on_trigger_exit", [&] { c->on_trigger_exit(other); });
    }
  }
}

}  // namespace

void BulletPhysics::dispatch(const Event& event, const Collider* silent) {
  if (delivering_ > 0) {
    deferred_.push_back({event, silent});
    return;
  }
  ++delivering_;
  deliver(event, silent);
  for (std::size_t k = 0; k < deferred_.size(); ++k) {
    const Deferred d = deferred_[k];
    deliver(d.event, d.silent);
  }
  deferred_.clear();
  --delivering_;
}

void BulletPhysics::deliver(const Event& event, const Collider* silent) {
  // Both colliders' memory lives to the end of the frame, even destroyed.
  GameObject& object_a = event.a->game_object();
  GameObject& object_b = event.b->game_object();
  if (event.a != silent) report(object_a, *event.b, event.enter);
  if (event.b != silent) report(object_b, *event.a, event.enter);
}

// Casts ------------------------------------------------------------------------------------

namespace {

// Closed-form ray tests of the three primitives in the shape's own frame:
// Bullet answers a single ray through its general convex cast, which costs
// several times more, and cannot tell a ray that starts inside.
// `dir` is unit length; `best` is the nearest distance so far (in, out).

bool ray_sphere(const btVector3& o, const btVector3& d, float r, float& best, btVector3& normal) {
  const float b = o.dot(d);
  const float c = o.length2() - r * r;
  if (c < 0) return false;  // starts inside
  if (b > 0) return false;  // moving away
  const float disc = b * b - c;
  if (disc < 0) return false;
  const float t = -b - std::sqrt(disc);
  if (t < 0 || t >= best) return false;
  best = t;
  normal = (o + d * t) / r;
  return true;
}

bool ray_capsule(const btVector3& o, const btVector3& d, float r, float half, float& best, btVector3& normal) {
  // Starts inside: closer to the axis segment than the radius.
  const float oy = std::clamp(o.y(), -half, half);
  if ((o - btVector3(0, oy, 0)).length2() < r * r) return false;
  bool hit = false;
  // The side: the infinite cylinder around Y, kept where |y| <= half.
  const float a = d.x() * d.x() + d.z() * d.z();
  if (a > 1e-12f) {
    const float b = o.x() * d.x() + o.z() * d.z();
    const float c = o.x() * o.x() + o.z() * o.z() - r * r;
    const float disc = b * b - a * c;
    if (disc >= 0) {
      const float t = (-b - std::sqrt(disc)) / a;
      if (t >= 0 && t < best) {
        const btVector3 p = o + d * t;
        if (std::abs(p.y()) <= half) {
          best = t;
          normal = btVector3(p.x(), 0, p.z()) / r;
          hit = true;
        }
      }
    }
  }
  // The caps.
  for (const float y : {half, -half}) {
    const btVector3 c(0, y, 0);
    btVector3 n;
    if (ray_sphere(o - c, d, r, best, n)) {
      normal = n;
      hit = true;
    }
  }
  return hit;
}

bool ray_box(const btVector3& o, const btVector3& d, const btVector3& half, float& best, btVector3& normal) {
  if (std::abs(o.x()) < half.x() && std::abs(o.y()) < half.y() && std::abs(o.z()) < half.z()) return false;
  btScalar param = 1;
  btVector3 n;
  if (!btRayAabb(o, o + d * best, -half, half, param, n)) return false;
  const float t = param * best;
  if (t >= best) return false;
  best = t;
  normal = n;
  return true;
}

// The ray in a shape's frame, tested against it.
bool ray_shape(const btCollisionShape& shape, const btTransform& pose, const btVector3& from, const btVector3& dir,
               float& best, btVector3& world_normal) {
  const btTransform inverse = pose.inverse();
  const btVector3 o = inverse * from;
  const btVector3 d = inverse.getBasis() * dir;
  btVector3 n;
  bool hit = false;
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      hit = ray_box(o, d, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), best, n);
      break;
    case SPHERE_SHAPE_PROXYTYPE:
      hit = ray_sphere(o, d, static_cast<const btSphereShape&>(shape).getRadius(), best, n);
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& cap = static_cast<const btCapsuleShape&>(shape);
      hit = ray_capsule(o, d, cap.getRadius(), cap.getHalfHeight(), best, n);
      break;
    }
    default:
      break;
  }
  if (hit) world_normal = pose.getBasis() * n;
  return hit;
}

}  // namespace

bool BulletPhysics::raycast(Vec3 origin, Vec3 direction, float max_distance, platform::RaycastHit* hit,
                            platform::LayerMask mask, platform::TriggerHits triggers) {
  if (!finite(origin) || !finite(direction) || !std::isfinite(max_distance) || max_distance <= 0) return false;
  const float length = glm::length(direction);
  if (!(length > 1e-12f)) return false;
  resolve();
  const btVector3 from = bt(origin);
  const btVector3 dir = bt(direction / length);
  btVector3 inv;
  unsigned signs[3];
  for (int k = 0; k < 3; ++k) {
    inv[k] = dir[k] == 0 ? BT_LARGE_FLOAT : 1 / dir[k];
    signs[k] = inv[k] < 0 ? 1u : 0u;
  }
  const bool skip_triggers = triggers == platform::TriggerHits::ignore;
  float best = max_distance;
  int best_slot = -1;
  btVector3 best_normal(0, 0, 0);

  // Wrapping the rule for one collider record (its shape at `pose`).
  auto try_record = [&](int slot, const btCollisionShape& shape, const btTransform& pose) {
    const ColliderRecord& r = colliders_[static_cast<std::size_t>(slot)];
    if ((r.layer_bit & mask.bits) == 0 || (skip_triggers && r.trigger)) return;
    btVector3 n;
    if (ray_shape(shape, pose, from, dir, best, n)) {
      best_slot = slot;
      best_normal = n;
    }
  };
  auto test_object = [&](const btCollisionObject& object) {
    const int own = object.getUserIndex();
    if (own >= 0) {
      try_record(own, *object.getCollisionShape(), object.getWorldTransform());
      return;
    }
    const int body = object.getUserIndex2();
    if (body < 0) return;
    const BodyRecord& b = bodies_[static_cast<std::size_t>(body)];
    if (b.solids.empty()) return;
    const btTransform& pose = object.getWorldTransform();
    for (std::size_t i = 0; i < b.solids.size(); ++i) {
      if (b.solids[i] < 0) continue;
      try_record(b.solids[i], *b.compound->getChildShape(static_cast<int>(i)),
                 pose * b.compound->getChildTransform(static_cast<int>(i)));
    }
  };

  // Nearest first through both of the broadphase's trees; a node whose box
  // the ray enters beyond the best hit so far is never opened.
  btDbvtBroadphase& broadphase = bt_->broadphase;
  for (const btDbvt* tree : {&broadphase.m_sets[0], &broadphase.m_sets[1]}) {
    if (tree->m_root == nullptr) continue;
    stack_.clear();
    stack_.push_back(tree->m_root);
    while (!stack_.empty()) {
      const btDbvtNode* node = stack_.back();
      stack_.pop_back();
      btScalar tmin = 0;
      const btVector3 bounds[2] = {node->volume.Mins(), node->volume.Maxs()};
      if (!btRayAabb2(from, inv, signs, bounds, tmin, 0, best)) continue;
      if (node->isleaf()) {
        const auto* proxy = static_cast<const btBroadphaseProxy*>(node->data);
        test_object(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
        continue;
      }
      btScalar t0 = 0;
      btScalar t1 = 0;
      const btDbvtNode* c0 = node->childs[0];
      const btDbvtNode* c1 = node->childs[1];
      const btVector3 b0[2] = {c0->volume.Mins(), c0->volume.Maxs()};
      const btVector3 b1[2] = {c1->volume.Mins(), c1->volume.Maxs()};
      const bool h0 = btRayAabb2(from, inv, signs, b0, t0, 0, best);
      const bool h1 = btRayAabb2(from, inv, signs, b1, t1, 0, best);
      // Pushed far first, so the near one is opened next.
      if (h0 && h1) {
        if (t0 <= t1) {
          stack_.push_back(c1);
          stack_.push_back(c0);
        } else {
          stack_.push_back(c0);
          stack_.push_back(c1);
        }
      } else if (h0) {
        stack_.push_back(c0);
      } else if (h1) {
        stack_.push_back(c1);
      }
    }
  }
  if (best_slot < 0) return false;
  if (hit != nullptr) {
    const ColliderRecord& r = colliders_[static_cast<std::size_t>(best_slot)];
    hit->collider = r.collider;
    hit->rigidbody = r.body >= 0 ? bodies_[static_cast<std::size_t>(r.body)].body : nullptr;
    hit->object = hit->rigidbody != nullptr ? &hit->rigidbody->game_object() : &r.collider->game_object();
    hit->distance = best;
    hit->point = origin + direction / length * best;
    hit->normal = from_bt(best_normal.safeNormalize());
  }
  return true;
}

bool BulletPhysics::sphere_cast(Vec3 origin, float radius, Vec3 direction, float max_distance,
                                platform::RaycastHit* hit, platform::LayerMask mask, const Rigidbody* ignore,
                                platform::TriggerHits triggers) {
  if (!finite(origin) || !finite(direction) || !std::isfinite(max_distance) || max_distance <= 0 ||
      !std::isfinite(radius) || radius <= 0)
    return false;
  const float length = glm::length(direction);
  if (!(length > 1e-12f)) return false;
  resolve();
  const Vec3 unit = direction / length;
  const btVector3 from = bt(origin);
  const btVector3 to = bt(origin + unit * max_distance);
  // Bullet's sweep, filtered by layer, trigger flag and the caster's own body.
  struct SweepFilter : btCollisionWorld::ClosestConvexResultCallback {
    SweepFilter(const btVector3& a, const btVector3& b) : ClosestConvexResultCallback(a, b) {}
    const BulletPhysics* self = nullptr;
    platform::LayerMask mask;
    bool skip_triggers = false;
    const Rigidbody* ignore = nullptr;
    int slot = -1;

    // Filtered before Bullet sweeps against an object: the caster's own body,
    // which the sphere starts inside, would cost a penetration solve.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (const int own = object->getUserIndex(); own >= 0) {
        const ColliderRecord& r = self->colliders_[static_cast<std::size_t>(own)];
        if ((r.layer_bit & mask.bits) == 0 || (skip_triggers && r.trigger)) return false;
        return ignore == nullptr || r.body < 0 || self->bodies_[static_cast<std::size_t>(r.body)].body != ignore;
      }
      const int body = object->getUserIndex2();
      return body >= 0 && self->bodies_[static_cast<std::size_t>(body)].body != ignore;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normal_in_world) override {
      const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
      const int s = self->collider_slot_of(result.m_hitCollisionObject, child);
      if (s < 0) return m_closestHitFraction;
      const ColliderRecord& r = self->colliders_[static_cast<std::size_t>(s)];
      if ((r.layer_bit & mask.bits) == 0 || (skip_triggers && r.trigger)) return m_closestHitFraction;
      if (ignore != nullptr && r.body >= 0 && self->bodies_[static_cast<std::size_t>(r.body)].body == ignore)
        return m_closestHitFraction;
      slot = s;
      return ClosestConvexResultCallback::addSingleResult(result, normal_in_world);
    }
  };
  SweepFilter filter(from, to);
  filter.m_collisionFilterGroup = query_group;
  filter.m_collisionFilterMask = query_mask;
  filter.self = this;
  filter.mask = mask;
  filter.skip_triggers = triggers == platform::TriggerHits::ignore;
  filter.ignore = ignore;
  btSphereShape sphere(radius);
  bt_->world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                             btTransform(btQuaternion::getIdentity(), to), filter);
  if (!filter.hasHit() || filter.slot < 0) return false;
  if (hit != nullptr) {
    const ColliderRecord& r = colliders_[static_cast<std::size_t>(filter.slot)];
    hit->collider = r.collider;
    hit->rigidbody = r.body >= 0 ? bodies_[static_cast<std::size_t>(r.body)].body : nullptr;
    hit->object = hit->rigidbody != nullptr ? &hit->rigidbody->game_object() : &r.collider->game_object();
    hit->distance = filter.m_closestHitFraction * max_distance;
    hit->point = from_bt(filter.m_hitPointWorld);
    hit->normal = from_bt(filter.m_hitNormalWorld);
  }
  return true;
}

}  // namespace runtime
