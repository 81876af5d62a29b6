/*
 * Drives the enemy through four states, with deciding and acting kept apart. The physics step and
 * the two trigger handlers write state and target; the FSM routine reads state once per frame and
 * runs the matching step, which gives orders to the agent, the mover and the animator. on_enable
 * has to come first, as it fetches those parts and the player and starts the routine. Animator
 * layer 1 carries the chase and layer 2 the attack; patrol sets both to 0.
 */
#include "enemy/EnemySightNew.h"

#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "platform/errors.h"
#include "platform/physics.h"
#include "platform/rigidbody.h"
#include "platform/services.h"
#include "player/cameraMove.h"

namespace game {

namespace {
constexpr float kAttackCreepSpeed = 0.1f;
constexpr double kStartDelay = 5.0;
const platform::Vec3 kStand{0, 0, 0};

// Turns the enemy about world up only, to face `point` across the floor. A
// full look-at toward a point above or below its origin (the player's origin
// stands higher than the enemy's feet) would tilt it, nothing levels it again,
// and its sight rays, cast along its forward axis, would leave the eye line.
// A point straight above or below has no direction across the floor: the
// facing stays.
void face_across_floor(platform::Transform& self, platform::Vec3 point) {
  platform::Vec3 across = point - self.position();
  across.y = 0.0f;
  // The squared length is compared: an offset of 0.001 gives 1e-6 and turns the enemy, one of 1e-7
  // gives 1e-14 and does not.
  if (!(glm::dot(across, across) > 1e-12f)) return;  // also refuses a NaN point
  self.set_rotation(platform::look_rotation(across, platform::axis::up));
}
}  // namespace

void EnemySightNew::on_enable() {
  const int level = platform::preferences().get_int("CurrentLevel");
  // The slots decide how many children are taken: at level 2 with four slots, children 0 to 3 of
  // butcherSpawnPoints[2] fill them, so that entry needs at least four. With no slots the level's
  // entry is not looked up at all.
  if (!waypoints.empty()) {
    platform::GameObject& entry = *platform::at(butcherSpawnPoints, level);
    for (std::size_t i = 0; i < waypoints.size(); ++i) waypoints[i] = &entry.child(static_cast<std::ptrdiff_t>(i));
  }
  heightMultiplier = eyeHeight;
  take_parts();
  agent->updatePosition = true;
  agent->updateRotation = false;  // the character mover turns the enemy
  player = GameManager::instance->player;
  aliveFlag = true;
  state = PATROL;
  start_routine("FSM", FSM());
}

void EnemySightNew::take_parts() {
  anim = get_component<platform::Animator>();
  agent = get_component<platform::NavigationAgent>();
  character = get_component<platform::CharacterMover>();
}

platform::Routine EnemySightNew::FSM() {
  // Sightings and trigger events are handled outside this routine and can change the state during
  // the delay, so the first step need not be a patrol.
  co_await platform::wait_seconds(kStartDelay);
  // The flag is tested before the frame wait, so clearing it during that wait still lets one more
  // step run.
  while (aliveFlag) {
    co_await platform::next_frame();
    // Each step is guarded on its own: a missing piece stops that step, and
    // the machine still steps next frame.
    switch (state) {
      case PATROL:
        platform::guarded(this, "onPatrol", [this] { onPatrol(); });
        break;
      case CHASE:
        platform::guarded(this, "onChase", [this] { onChase(); });
        break;
      case ATTACK:
        platform::guarded(this, "onAttack", [this] { onAttack(); });
        break;
      case INVESTIGATE:
        platform::guarded(this, "onInvestigate", [this] { onInvestigate(); });
        break;
    }
  }
}

void EnemySightNew::onPatrol() {
  // All four steps begin with this test: after the defeat the routine may go on ticking, but the
  // animator and agent get no new orders from it.
  if (GameManager::instance->enemyDie) return;
  anim->set_bool("Investigate", false);
  anim->set_layer_weight(1, 0.0f);
  anim->set_layer_weight(2, 0.0f);
  agent->speed = patrolSpeed;
  if (target) return;  // seen before and not lost through the sphere: no new orders
  const platform::Vec3 goal = platform::at(waypoints, wayPointInd)->transform().position();
  // On arrival the step only advances the index; the walk to the new waypoint is ordered on a
  // later frame. With four waypoints, index 3 becomes 4 and wraps to 0.
  if (platform::distance(transform().position(), goal) > waypointReach) {
    agent->set_destination(goal);
    character->move(agent->desiredVelocity, false, false);
    return;
  }
  ++wayPointInd;
  if (wayPointInd >= static_cast<int>(waypoints.size())) wayPointInd = 0;
}

// Reads the target's position afresh at each call, so a moving target is followed. The target must
// be set beforehand: on_physics_step does so before it chooses CHASE, and a direct caller has to
// do the same.
void EnemySightNew::onChase() {
  if (GameManager::instance->enemyDie) return;
  // The level timer may call this before the enemy's first activation.
  if (!anim) take_parts();
  anim->set_bool("Investigate", false);
  anim->set_layer_weight(1, 1.0f);
  anim->set_layer_weight(2, 0.0f);
  agent->speed = chaseSpeed;
  agent->set_destination(target->transform().position());
  character->move(agent->desiredVelocity, false, false);
}

// Repeats on each frame spent in ATTACK. The agent gets a slow speed and a destination, but the
// mover gets no order here, unlike in patrol and chase.
void EnemySightNew::onAttack() {
  GameManager& gm = *GameManager::instance;
  if (gm.enemyDie) return;
  anim->set_bool("Investigate", false);
  anim->set_layer_weight(1, 0.0f);
  anim->set_layer_weight(2, 1.0f);
  anim->set_bool("attack", true);
  agent->speed = kAttackCreepSpeed;
  cameraMove& deathCamera = gm.deadCamera->game_object().need_component<cameraMove>();
  deathCamera.set_enabled(true);
  deathCamera.currentview = &game_object();
  agent->set_destination(target->transform().position());
  // A kinematic body does not react to forces, so neither the player nor the enemy is pushed about
  // during the attack.
  player->need_component<platform::Rigidbody>().isKinematic = true;
  game_object().need_component<platform::Rigidbody>().isKinematic = true;
  face_across_floor(transform(), player->transform().position());
  // Only in level 3 does this step need UIManager::instance and a second entry in HandObjects.
  if (platform::preferences().get_int("CurrentLevel") == 3) {
    UIManager::instance->sprayBtn->set_active(false);
    platform::at(gm.HandObjects, 1)->set_active(false);
  }
}

void EnemySightNew::onInvestigate() {
  if (GameManager::instance->enemyDie) return;
  timer += platform::clock().delta_time();
  anim->set_bool("Investigate", true);
  // Making its own position the goal, together with a zero move order, holds the enemy in place
  // while it turns to the spot.
  agent->set_destination(transform().position());
  character->move(kStand, false, false);
  face_across_floor(transform(), investigateSpot);
  // The timer is cleared only here. An investigation broken off by a sighting after 4 s leaves 4
  // in it, so with a wait of 10 the next one lasts 6 s.
  if (timer >= investigateWait) {
    timer = 0.0f;
    state = PATROL;
    anim->set_bool("Investigate", false);
  }
}

bool EnemySightNew::sees_player(platform::Vec3 eye) const {
  const platform::Transform& self = transform();
  const platform::Vec3 f = self.forward();
  const platform::Vec3 r = self.right();
  // The side rays point 45 degrees right and left. Normalising keeps all three at unit length, as
  // f + r alone is about 1.41 long.
  const platform::Vec3 directions[3] = {f, glm::normalize(f + r), glm::normalize(f - r)};
  const std::string& tag = player->tag();
  bool seen = false;
  platform::Physics& physics = platform::physics();
  for (const platform::Vec3& direction : directions) {
    platform::RaycastHit hit;
    // The hit object itself must carry the tag, so whatever else the ray meets first hides the
    // player.
    if (physics.raycast(eye, direction, sightDistance, &hit) && hit.object != nullptr && hit.object->tag() == tag) {
      seen = true;
    }
  }
  return seen;
}

void EnemySightNew::on_physics_step() {
  const platform::Vec3 here = transform().position();
  const float d = platform::distance(player->transform().position(), here);
  // A step without a sighting changes nothing, so a chase goes on after the player drops out of
  // view. Ending it is left to the trigger handlers.
  if (!sees_player(here + platform::axis::up * heightMultiplier)) return;
  target = player;
  // The distance runs from origin to origin, height included: 1.5 across and 2 up make exactly
  // 2.5, which with the default attackDistance still means ATTACK.
  state = d <= attackDistance ? ATTACK : CHASE;
}

void EnemySightNew::on_trigger_enter(platform::Collider& other) {
  // The player's own object, not any of its parts: entry compares the object.
  if (&other.game_object() != player.get()) return;
  // Entry breaks off even a chase or an attack, but a sighting at a later physics step brings it
  // back.
  state = INVESTIGATE;
  investigateSpot = other.game_object().transform().position();
}

void EnemySightNew::on_trigger_exit(platform::Collider& other) {
  // Leaving compares only the tag.
  if (other.game_object().tag() != player->tag()) return;
  // Cleared together with the state, because the chase and attack steps dereference the target.
  target = nullptr;
  state = PATROL;
  playerInSight = false;
}

// The state labels follow the enum's numeric order, so value 2 reads as ATTACK; a new state needs
// its label at the matching place.
void EnemySightNew::describe(platform::ClassBuilder<EnemySightNew>& c) {
  c.summary("The enemy (and each doll): patrols, chases, attacks and investigates, seeing by three rays");
  c.field("fieldOfView", &EnemySightNew::fieldOfView)
      .field("playerInSight", &EnemySightNew::playerInSight)
      .field("agent", &EnemySightNew::agent)
      .field("character", &EnemySightNew::character)
      .field("col", &EnemySightNew::col)
      .field("anim", &EnemySightNew::anim)
      .field("mainCamera", &EnemySightNew::mainCamera)
      .field("butcherSpawnPoints", &EnemySightNew::butcherSpawnPoints)
      .read_only("state", &EnemySightNew::state, {"PATROL", "CHASE", "ATTACK", "INVESTIGATE"})
      .field("alive", &EnemySightNew::aliveFlag)
      .field("waypoints", &EnemySightNew::waypoints)
      .read_only("wayPointInd", &EnemySightNew::wayPointInd)
      .field("patrolSpeed", &EnemySightNew::patrolSpeed)
      .field("chaseSpeed", &EnemySightNew::chaseSpeed)
      .field("target", &EnemySightNew::target)
      .field("attackDistance", &EnemySightNew::attackDistance)
      .field("player", &EnemySightNew::player)
      .field("playercol", &EnemySightNew::playercol)
      .field("mycam", &EnemySightNew::mycam)
      .field("investigateSpot", &EnemySightNew::investigateSpot)
      .field("timer", &EnemySightNew::timer)
      .field("investigateWait", &EnemySightNew::investigateWait)
      .field("heightMultiplier", &EnemySightNew::heightMultiplier)
      .field("sightDistance", &EnemySightNew::sightDistance)
      .field("hideParticles", &EnemySightNew::hideParticles)
      .field("destroyParticles", &EnemySightNew::destroyParticles)
      .field("AIDeath", &EnemySightNew::AIDeath)
      .operation("onPatrol", &EnemySightNew::onPatrol)
      .operation("onChase", &EnemySightNew::onChase)
      .operation("onAttack", &EnemySightNew::onAttack)
      .operation("onInvestigate", &EnemySightNew::onInvestigate);
}

}  // namespace game
