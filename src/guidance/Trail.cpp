/*
 * Keeps alternating waves of colour running over a list of sprites. The start step gathers the
 * sprites and then launches a faded wave; both animation routines are thin fronts for one shared
 * loop that differs only in the colour it writes. Waves overlap and share the sprite list, so a
 * later wave repaints what an earlier one left.
 */
#include "guidance/Trail.h"

namespace game {

namespace {

// Appends without clearing. An inactive child is skipped with its whole subtree, but the object
// passed in is not tested itself.
void gather(platform::GameObject& o, std::vector<platform::Ref<platform::SpriteRenderer>>& out) {
  for (const auto& c : o.components()) {
    if (auto* sprite = dynamic_cast<platform::SpriteRenderer*>(c.get()); sprite != nullptr && sprite->alive()) {
      out.emplace_back(sprite);
    }
  }
  for (std::size_t i = 0; i < o.child_count(); ++i) {
    platform::GameObject& child = o.child(static_cast<std::ptrdiff_t>(i));
    if (child.active_self()) gather(child, out);
  }
}

}  // namespace

void Trail::on_start() {
  GetPairs();
  start_routine("AnimationAlpha", AnimationAlpha(Speed));
}

void Trail::GetPairs() {
  // Gathering only appends, so without this a second call would list each sprite twice.
  Pair.clear();
  gather(game_object(), Pair);
}

platform::Routine Trail::AnimationAlpha(float speed) { return wave(true, speed); }

platform::Routine Trail::AnimationColor(float speed) { return wave(false, speed); }

// With NextRound 8 and a speed of 0.5, sprite 8 is reached after eight waits, 4 seconds in, and
// the opposite wave starts there. A list of eight sprites or fewer has no index 8, so no further
// wave follows.
platform::Routine Trail::wave(bool faded, float speed) {
  for (std::size_t i = 0; i < Pair.size(); ++i) {
    // A NextRound below 1 launches nothing: at 0 every new wave would launch
    // the next one at once, without end.
    if (NextRound >= 1 && static_cast<std::size_t>(NextRound) == i) {
      // The new wave colours sprite 0 at once, before this one colours sprite i.
      if (faded) {
        start_routine("AnimationColor", AnimationColor(Speed));
      } else {
        start_routine("AnimationAlpha", AnimationAlpha(Speed));
      }
    }
    Pair[i]->color = faded ? Alpha : MainColor;
    co_await platform::wait_seconds(speed);
  }
}

void Trail::describe(platform::ClassBuilder<Trail>& c) {
  c.summary("A trail of footprints with waves of colour running along it");
  c.field("Pair", &Trail::Pair)
      .field("MainColor", &Trail::MainColor)
      .field("Alpha", &Trail::Alpha)
      .field("Speed", &Trail::Speed)
      .field("NextRound", &Trail::NextRound)
      .operation("GetPairs", &Trail::GetPairs);
}

}  // namespace game
