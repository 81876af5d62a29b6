/*
 * Runs one endless routine that plays the clips in order. The counter picks the step; each step
 * checks that layer 0 of the animator shows its state and that the source is quiet, plays its
 * clip, then awaits __nextIteration to move the counter on. When the check fails, the counter
 * stays and the same step is tried again on a later frame.
 */
#include "dolls/HauntedVentriloquistSound.h"

#include "platform/errors.h"

namespace game {

void HauntedVentriloquistSound::on_create() { _audioSource = get_component<platform::AudioSource>(); }

void HauntedVentriloquistSound::on_start() { start_routine("voice", voice()); }

// Counts up first and then lets a frame pass, so the awaiting voice routine goes on no sooner than
// the next frame.
platform::Routine HauntedVentriloquistSound::__nextIteration() {
  ++iterations;
  co_await platform::next_frame();
}

platform::Routine HauntedVentriloquistSound::voice() {
  platform::Animator& anim = game_object().need_component<platform::Animator>();
  const int creepinessHash = platform::Animator::string_to_hash("Creepiness#1 PART 1");
  const int creepiness2Hash = platform::Animator::string_to_hash("Creepiness2");
  const int standupHash = platform::Animator::string_to_hash("STAND UP");
  const int totalHauntedHash = platform::Animator::string_to_hash("Creepiness#3");
  platform::AudioSource& source = game_object().need_component<platform::AudioSource>();
  for (;;) {
    switch (iterations) {
      case creepiness:
        if (anim.current_state(0).shortNameHash == creepinessHash && !source.is_playing()) {
          co_await platform::wait_seconds(0.4);
          _audioSource->clip = platform::at(sounds, 0);
          source.play();
          co_await platform::wait_for(start_routine("__nextIteration", __nextIteration()));
        }
        break;
      case creepiness2:
        // The pause comes before the test, so the animator is looked at only about once every 3.6
        // s, and a failed look costs another 3.6 s.
        co_await platform::wait_seconds(3.6);
        if (anim.current_state(0).shortNameHash == creepiness2Hash && !source.is_playing()) {
          _audioSource->clip = platform::at(sounds, 1);
          source.play();
          co_await platform::wait_for(start_routine("__nextIteration", __nextIteration()));
        }
        break;
      case standup:
        // next_state matches while the animator is passing into the state, so the clip can start
        // before that state is current.
        if (anim.next_state(0).shortNameHash == standupHash && !source.is_playing()) {
          _audioSource->clip = platform::at(sounds, 2);
          source.play();
          co_await platform::wait_for(start_routine("__nextIteration", __nextIteration()));
        }
        break;
      case totalHaunted:
        if (anim.next_state(0).shortNameHash == totalHauntedHash && !source.is_playing()) {
          _audioSource->clip = platform::at(sounds, 3);
          co_await platform::wait_seconds(0.5);
          source.play();
          co_await platform::wait_for(start_routine("__nextIteration", __nextIteration()));
        }
        break;
      default:
        break;
    }
    // The last step leaves 4, which has no case above; wrapping to 0 starts the cycle again with
    // sounds[0].
    if (iterations == 4) iterations = 0;
    co_await platform::next_frame();
  }
}

void HauntedVentriloquistSound::describe(platform::ClassBuilder<HauntedVentriloquistSound>& c) {
  c.summary("The ventriloquist doll's voice: four clips in a cycle, tied to its animation");
  c.field("sounds", &HauntedVentriloquistSound::sounds).read_only("iterations", &HauntedVentriloquistSound::iterations);
}

}  // namespace game
