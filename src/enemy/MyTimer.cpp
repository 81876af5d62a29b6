#include "enemy/MyTimer.h"

#include <charconv>
#include <cmath>

#include "enemy/EnemySightNew.h"
#include "flow/GameManager.h"
#include "platform/services.h"

namespace game {

std::string_view countdown_display(float seconds, char* out) {
  // Whole seconds first, then the split: truncating the minutes before
  // rounding the seconds would show 119.9 s as "1:60".
  // Below zero (and a NaN) reads as zero; the top is held to what the buffer holds.
  if (!(seconds > 0.0f)) seconds = 0.0f;
  if (seconds > 1e9f) seconds = 1e9f;
  const long total = std::lround(static_cast<double>(seconds));
  char* end = std::to_chars(out, out + 12, total / 60).ptr;
  const long secs = total % 60;
  *end++ = ':';
  // Seconds unpadded ("1:5"), the same form as the "0:0" shown at expiry.
  end = std::to_chars(end, end + 2, secs).ptr;
  return {out, static_cast<std::size_t>(end - out)};
}

void MyTimer::on_start() {
  anim = GameManager::instance->butcher->need_component<platform::Animator>();
  level = platform::preferences().get_int("CurrentLevel");
  timerText = game_object().need_component<platform::Text>();
  switch (level) {
    case 0:
      textCount = 80;
      break;
    case 1:
      textCount = 120;
      break;
    case 2:
      textCount = 30;
      break;
    default:
      break;  // every other level keeps the scene's value (10 unless set)
  }
}

void MyTimer::on_frame() {
  textCount -= platform::clock().delta_time();
  char display[16];
  timerText->text.assign(countdown_display(textCount, display));
  if (textCount < 30) anim->set_bool("sleep", true);
  if (textCount < 10) {
    timerText->color = platform::Color(1, 0, 0, 1);
    anim->set_bool("ready", true);
  }
  if (textCount <= 0) {
    // Runs every frame after expiry too: the text settles on "0:0" and the
    // phase bools on ready-to-attack, while the chase itself starts only once.
    timerText->text.assign("0:0");
    checkTime();
    anim->set_bool("sleep", false);
    anim->set_bool("ready", false);
    anim->set_bool("ReadyToAttack", true);
  }
}

void MyTimer::checkTime() {
  if (setval) return;
  anim->set_layer_weight(2, 0.0f);
  anim->set_layer_weight(1, 1.0f);
  setval = true;
  GameManager& gm = GameManager::instance.need();
  auto& enemy = gm.butcher->need_component<EnemySightNew>();
  enemy.target = gm.player;
  enemy.onChase();
}

void MyTimer::describe(platform::ClassBuilder<MyTimer>& c) {
  c.summary("The level countdown to the enemy's coming: wakes the enemy and sets it on the player at 0");
  c.field("timerText", &MyTimer::timerText)
      .field("textCount", &MyTimer::textCount)
      .field("level", &MyTimer::level)
      .field("anim", &MyTimer::anim)
      .field("setval", &MyTimer::setval)
      .operation("checkTime", &MyTimer::checkTime);
}

}  // namespace game
