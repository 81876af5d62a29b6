/*
 * Picks a look for a sprite by its name through a chain of tests in which the first match wins, so
 * an exact name has to stand before a prefix or suffix that would also take it. The label is
 * looked up first from a table, and only the branches that return it show it. Labels view string
 * literals and marks view constant arrays at namespace scope, so a returned style stays valid
 * however long it is kept.
 */
#include "client/hud/sprite_styles.h"

#include <array>
#include <utility>

namespace client {

namespace {

using platform::Color;

constexpr Color kButton{0.42f, 0.05f, 0.05f, 0.94f};
constexpr Color kButtonFrame{0.9f, 0.3f, 0.25f, 1};
constexpr Color kPanel{0.07f, 0.05f, 0.07f, 0.93f};
constexpr Color kPanelFrame{0.55f, 0.1f, 0.1f, 1};

// The buttons' labels, as their pictures would carry them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 23> kButtonLabels{{
    {"ui/button_play", "Play"},
    {"ui/button_more_games", "More Games"},
    {"ui/button_rate_us", "Rate Us"},
    {"ui/button_next", "Next"},
    {"ui/button_mainmenu", "Main Menu"},
    {"ui/button_back", "Back"},
    {"ui/button_skip", "Skip"},
    {"ui/button_skipbutton", "Skip Level"},
    {"ui/button_resume", "Resume"},
    {"ui/button_restart", "Restart"},
    {"ui/button_pick", "Pick"},
    {"ui/button_open", "Open"},
    {"ui/button_ok", "OK"},
    {"ui/button_throw", "Throw"},
    {"ui/button_spray", "Spray"},
    {"ui/button_jump", "Jump"},
    {"ui/button_drop", "Drop"},
    {"ui/button_doublecash", "Double Cash"},
    {"ui/button_dontskip", "Don't Skip"},
    {"ui/button_continue", "Continue"},
    {"ui/button_attack", "Attack"},
    {"ui/loading", "Loading..."},
    {"ui/studio_logo", "Haunted Studio"},
}};

// Shared by both bulbs, so that lighting one changes only its glass.
constexpr Color kBulbBase{0.45f, 0.42f, 0.38f, 1};
constexpr Color kWhite{1, 1, 1, 1};
// A bulb: its glass over a screw base.
constexpr SpriteMark kBulbOn[] = {{true, {0.15f, 0.3f}, {0.85f, 1}, {1, 0.9f, 0.45f, 1}},
                                  {false, {0.35f, 0}, {0.65f, 0.32f}, kBulbBase}};
// Same places as the lit bulb, so switching sprites does not shift the picture. The base reaches
// up to 0.32 and the glass starts at 0.3, which leaves no gap between them.
constexpr SpriteMark kBulbOff[] = {{true, {0.15f, 0.3f}, {0.85f, 1}, {0.25f, 0.25f, 0.25f, 1}},
                                   {false, {0.35f, 0}, {0.65f, 0.32f}, kBulbBase}};
// Two upright bars.
constexpr SpriteMark kPause[] = {{false, {0.3f, 0.25f}, {0.43f, 0.75f}, kWhite},
                                 {false, {0.57f, 0.25f}, {0.7f, 0.75f}, kWhite}};
// A padlock: the shackle's ring (a disc with its middle cut out in the plate's colour) over the body.
constexpr SpriteMark kLock[] = {{true, {0.32f, 0.42f}, {0.68f, 0.78f}, {0.8f, 0.8f, 0.8f, 1}},
                                {true, {0.39f, 0.49f}, {0.61f, 0.71f}, {0.05f, 0.05f, 0.05f, 1}},
                                {false, {0.28f, 0.2f}, {0.72f, 0.55f}, {0.8f, 0.8f, 0.8f, 1}}};
// A ring.
constexpr SpriteMark kSpinner[] = {{true, {0, 0}, {1, 1}, {0.8f, 0.1f, 0.1f, 0.9f}},
                                   {true, {0.22f, 0.22f}, {0.78f, 0.78f}, {0, 0, 0, 1}}};

}  // namespace

SpriteStyle style_for(std::string_view sprite) {
  std::string_view label;
  for (const auto& [name, text] : kButtonLabels) {
    if (name == sprite) label = text;
  }
  // Must come before the "ui/button_" prefix, which would match this name too and return a plate
  // without the bars.
  if (sprite == "ui/button_pausebutton") return {kButton, kButtonFrame, 3, false, "", kPause};
  // A button missing from the table still gets its framed plate, with an empty label and so no
  // text.
  if (sprite.starts_with("ui/button_")) return {kButton, kButtonFrame, 3, false, label, {}};
  if (sprite == "ui/level_button") return {{0.14f, 0.13f, 0.18f, 0.96f}, {0.6f, 0.55f, 0.7f, 1}, 3, false, "", {}};
  if (sprite == "ui/level_highlight") return {{1, 0.85f, 0.2f, 0.0f}, {1, 0.85f, 0.2f, 1}, 5, false, "", {}};
  if (sprite == "ui/lock") return {{0, 0, 0, 0.6f}, {0, 0, 0, 0}, 0, false, "", kLock};
  // Takes any name with this ending that got this far, in any folder; a story sprite ending in
  // "panel" would therefore look like a panel, not like a story picture.
  if (sprite.ends_with("panel")) return {kPanel, kPanelFrame, 4, false, "", {}};
  // With both alphas at 0 the layout adds neither frame nor plate, so the field takes up its
  // rectangle without being seen.
  if (sprite == "ui/touch_field") return {{0, 0, 0, 0}, {0, 0, 0, 0}, 0, false, "", {}};
  if (sprite == "ui/joystick") return {{1, 1, 1, 0.16f}, {1, 1, 1, 0}, 0, true, "", {}};
  if (sprite == "ui/joystick_knob") return {{1, 1, 1, 0.5f}, {1, 1, 1, 0}, 0, true, "", {}};
  if (sprite == "ui/pointer") return {{1, 1, 1, 0.85f}, {0, 0, 0, 0}, 0, true, "", {}};
  if (sprite == "ui/loading") return {{0, 0, 0, 0.9f}, {0, 0, 0, 0}, 0, false, label, {}};
  // The plate is transparent and the marks do the work: a black disc from 0.22 to 0.78 covers the
  // middle of the red one, leaving a ring 0.22 of the size thick.
  if (sprite == "ui/spinner") return {{0, 0, 0, 0}, {0, 0, 0, 0}, 0, true, "", kSpinner};
  if (sprite == "ui/studio_logo") return {{0.5f, 0.04f, 0.04f, 1}, {0.9f, 0.3f, 0.25f, 1}, 4, false, label, {}};
  // A prefix test, so numbered or named variants share one veil.
  if (sprite.starts_with("ui/damage")) return {{0.7f, 0, 0, 0.3f}, {0, 0, 0, 0}, 0, false, "", {}};
  if (sprite == "ui/blood") return {{0.5f, 0, 0, 0.45f}, {0, 0, 0, 0}, 0, false, "", {}};
  if (sprite == "ui/bulb_on") return {{0, 0, 0, 0}, {0, 0, 0, 0}, 0, true, "", kBulbOn};
  if (sprite == "ui/bulb_off") return {{0, 0, 0, 0}, {0, 0, 0, 0}, 0, true, "", kBulbOff};
  if (sprite.starts_with("story/")) return {{0.13f, 0.1f, 0.08f, 0.96f}, {0.45f, 0.35f, 0.25f, 1}, 4, false, "", {}};
  // The defaults are a white fill and no frame; white multiplied by the Image's colour is that
  // colour itself.
  return {};
}

}  // namespace client
