// Typed guidance lines: the typewriter's timeline, what it counts as a
// character, pause, and the information zones that type the level's line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flow/GameManager.h"
#include "guidance/PlayerHelp.h"
#include "guidance/guidance_fixture.h"
#include "guidance/typewriter.h"
#include "platform/widgets.h"
#include "support/world_fixture.h"

namespace {

using game::GameManager;
using guidance_test::GuidanceWorld;
using guidance_test::information_line;

// What counts as one character ------------------------------------------------------

struct UnitCase {
  // Also becomes the suffix of the generated test name, so it must be unique within the list.
  const char* name;
  std::string sentence;
  std::vector<std::string> pieces;  // what each step appends
  friend void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }
};

class TypewriterUnits : public ::testing::TestWithParam<UnitCase> {};

// Collects the pieces until next() returns false and compares them one by one. An empty piece
// counts as a step of its own, which is why the list is compared and not just the joined text.
TEST_P(TypewriterUnits, OneStepPerUtf16CodeUnitNeverHalfACharacter) {
  const UnitCase& c = GetParam();
  game::TypewriterCursor cursor(c.sentence);
  std::vector<std::string> pieces;
  for (std::string_view piece; cursor.next(piece);) pieces.emplace_back(piece);
  EXPECT_EQ(pieces, c.pieces);
  // Joining the pieces must give back the input byte for byte, so malformed UTF-8 is neither
  // dropped nor replaced.
  std::string joined;
  for (const auto& p : pieces) joined += p;
  EXPECT_EQ(joined, c.sentence);
}

// Two literals are split before the "a" because a hex escape takes in every hex digit that
// follows, and "a" is one. The surrogate pair has an empty second piece, so such a character takes
// two steps of typing time. In the cut sequence the lead byte lacks its last continuation byte, so
// each leftover byte becomes a step.
INSTANTIATE_TEST_SUITE_P(
    Sentences, TypewriterUnits,
    ::testing::Values(UnitCase{"empty", "", {}}, UnitCase{"ascii", "Go", {"G", "o"}},
                      UnitCase{"blank kept", "a ", {"a", " "}}, UnitCase{"two byte", "n\xC3\xA9", {"n", "\xC3\xA9"}},
                      UnitCase{"three byte", "\xE2\x82\xAC!", {"\xE2\x82\xAC", "!"}},
                      // Outside the basic plane: two code units, the whole character with the first.
                      UnitCase{"surrogate pair",
                               "\xF0\x9F\x91\xBB"
                               "a",
                               {"\xF0\x9F\x91\xBB", "", "a"}},
                      UnitCase{"stray byte",
                               "\xFF"
                               "a",
                               {"\xFF", "a"}},
                      UnitCase{"cut sequence", "a\xE2\x82", {"a", "\xE2", "\x82"}}),
    [](const ::testing::TestParamInfo<UnitCase>& p) {
      // GoogleTest accepts only letters, digits and underscores in parameter names, so the blanks
      // in the case names are replaced.
      std::string n = p.param.name;
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

// The timeline -----------------------------------------------------------------------

const char* const help_scene = R"({"format": 1, "objects": [
  {"name": "Help", "components": [{"class": "Text", "fields": {"text": "old"}},
                                  {"class": "PlayerHelp", "fields": {"objectivesText": "Help"}}]}]})";

struct Timeline {
  // Lengths are in bytes, which equal characters only for ASCII sentences such as those used here.
  std::vector<std::size_t> length;  // text length after each frame
  std::vector<double> elapsed;      // scaled seconds since the call, after each frame
  std::size_t at_call = 0;          // text length right after the call
};

// Types one sentence in a fresh world and samples the text after each frame. The number of frames
// must be large enough for the whole sentence, since the text is compared with it at the end.
Timeline type_and_record(double frame_time, const std::string& sentence, int frames) {
  support::WorldFixture f;
  support::WorldFixture::register_class<game::PlayerHelp>("PlayerHelp");
  f.open(help_scene);
  f.world().set_frame_time(frame_time);
  f.world().step();
  auto& help = f.component<game::PlayerHelp>("Help");
  Timeline t;
  // Taken after the set-up frame and right before the call, so elapsed holds only time in which
  // typing could progress.
  const double start = f.world().clock().time();
  help.loadInformation(sentence);
  t.at_call = help.objectivesText->text.size();
  for (int i = 0; i < frames; ++i) {
    f.world().step();
    t.length.push_back(help.objectivesText->text.size());
    t.elapsed.push_back(f.world().clock().time() - start);
  }
  EXPECT_EQ(help.objectivesText->text, sentence);
  return t;
}

class TypingTimeline : public ::testing::TestWithParam<double> {};

TEST_P(TypingTimeline, CharacterKAfterKWaitsNoSoonerThanKFramesOrKHundredths) {
  const double frame_time = GetParam();
  const std::string sentence = "Keys are kept in the kitchen.";
  const std::size_t n = sentence.size();
  const Timeline t = type_and_record(frame_time, sentence, 200);
  EXPECT_EQ(t.at_call, 1u) << "the first character shows in the call that starts the routine";
  for (std::size_t f = 0; f < t.length.size(); ++f) {
    const std::size_t frames_so_far = f + 1;
    // The small addition keeps a quotient such as 1.9999999 from being floored to one wait too
    // few. With frames of 0.004 s, five frames give 0.02 s and thus two waits, so at most three
    // characters may show.
    const auto waits_by_time = static_cast<std::size_t>(std::floor(t.elapsed[f] / game::letter_delay + 1e-6));
    // At most one further character per frame, and one per 0.01 s.
    const std::size_t most = std::min(n, 1 + std::min(frames_so_far, waits_by_time));
    EXPECT_LE(t.length[f], most) << "frame " << frames_so_far;
  }
  EXPECT_EQ(t.length.back(), n);
  // At 0.02 s a frame every wait ends in the next frame: exactly one character per frame.
  if (frame_time >= game::letter_delay) {
    // The call itself shows the first character, so frame 1 ends with two. The loop stops at f = n
    // - 2, where the expected length reaches n.
    for (std::size_t f = 0; f + 1 < n; ++f) EXPECT_EQ(t.length[f], f + 2) << "frame " << f + 1;
  }
}

// The first frame time is longer than the letter delay, the other two are shorter and do not
// divide it evenly, so a wait there spans several frames.
INSTANTIATE_TEST_SUITE_P(FrameTimes, TypingTimeline, ::testing::Values(0.02, 0.004, 0.0035));

TEST(Typing, AnEmptySentenceLeavesTheTextEmpty) {
  const Timeline t = type_and_record(0.02, "", 5);
  // The widget held "old" before the call, so a length of 0 at this point shows that the old text
  // is cleared within the call itself.
  EXPECT_EQ(t.at_call, 0u);
  for (std::size_t len : t.length) EXPECT_EQ(len, 0u);
}

TEST(Typing, PauseHoldsAHalfTypedLineUntilTheGameResumes) {
  support::WorldFixture f;
  support::WorldFixture::register_class<game::PlayerHelp>("PlayerHelp");
  f.open(help_scene);
  f.world().step();
  auto& help = f.component<game::PlayerHelp>("Help");
  help.loadInformation("Hold still");
  // One character from the call and one from each of the three frames give "Hold".
  f.world().step_frames(3);
  EXPECT_EQ(help.objectivesText->text, "Hold");
  f.world().clock().set_time_scale(0.0f);
  f.world().step_frames(100);
  EXPECT_EQ(help.objectivesText->text, "Hold");
  // The 100 paused frames earn no credit: the first frame after resuming adds one character, the
  // blank, and not a burst.
  f.world().clock().set_time_scale(1.0f);
  f.world().step();
  EXPECT_EQ(help.objectivesText->text, "Hold ");
  f.world().step_frames(10);
  EXPECT_EQ(help.objectivesText->text, "Hold still");
}

TEST(Typing, AWidgetGoneMidLineEndsTheTypingWithALoggedMissingReference) {
  support::WorldFixture f;
  support::WorldFixture::register_class<game::PlayerHelp>("PlayerHelp");
  // The Text sits on an object of its own here, so it can be destroyed while PlayerHelp and its
  // routine live on.
  f.open(R"({"format": 1, "objects": [
    {"name": "Help", "components": [{"class": "PlayerHelp", "fields": {"objectivesText": "Line"}}]},
    {"name": "Line", "components": [{"class": "Text"}]}]})");
  f.world().step();
  auto& help = f.component<game::PlayerHelp>("Help");
  help.loadInformation("abcdef");
  platform::destroy_now(f.object("Line"));
  // Several frames run so that a routine which kept going would log more than once; exactly one
  // entry and no routine left show that it ended at the first failed access.
  f.world().step_frames(3);
  EXPECT_EQ(help.routine_count(), 0u);
  EXPECT_EQ(f.log_count("MissingReference"), 1u);
}

// Information zones --------------------------------------------------------------------

TEST(InformationZone, ThePlayerWalkingInTypesTheLevelsLineAndLightsTheBulb) {
  GuidanceWorld g(4);
  g.world().step();
  GameManager& gm = *GameManager::instance;
  g.enter_zone(g.player_body());
  EXPECT_EQ(g.info_text(), "I");
  EXPECT_TRUE(gm.bulb[0]->enabled());
  EXPECT_FALSE(gm.bulb[1]->enabled());
  // The enter event ran after the typing began (its binding types into the event log).
  EXPECT_EQ(g.object("World/EventLog").need_component<platform::Text>().text, "e");
  g.world().step_frames(60);
  EXPECT_EQ(g.info_text(), information_line(4));

  g.leave_zone(g.player_body());
  EXPECT_EQ(g.info_text(), "");
  EXPECT_FALSE(gm.bulb[0]->enabled());
  EXPECT_TRUE(gm.bulb[1]->enabled());
  // The exit event types its own word into the event log, so it needs a few frames to complete.
  // The information text stays empty because its typing had already finished before the player
  // left.
  g.world().step_frames(10);
  EXPECT_EQ(g.object("World/EventLog").need_component<platform::Text>().text, "left");
  EXPECT_EQ(g.info_text(), "");
}

TEST(InformationZone, UsesTheManagersLevelNotTheStoredOne) {
  GuidanceWorld g(4);
  g.world().step();
  // Changed after the manager has taken its level, so the two now disagree and the line shows
  // which one the zone follows.
  g.world().preferences().set_int("CurrentLevel", 7);
  g.enter_zone(g.player_body());
  g.world().step_frames(60);
  EXPECT_EQ(g.info_text(), information_line(4));
}

TEST(InformationZone, OtherCollidersChangeNothingOnEitherEdge) {
  GuidanceWorld g(4);
  g.world().step();
  GameManager& gm = *GameManager::instance;
  gm.infoText->text = "unchanged";
  // Each bulb state is set opposite to what the coming edge would produce for the player: entering
  // would light bulb 0, leaving would light bulb 1. An unwanted reaction therefore cannot pass
  // unnoticed.
  gm.bulb[0]->set_enabled(false);
  g.enter_zone(g.cat_body());
  g.world().step_frames(5);
  EXPECT_EQ(g.info_text(), "unchanged");
  EXPECT_FALSE(gm.bulb[0]->enabled());
  EXPECT_TRUE(gm.bulb[1]->enabled());
  gm.bulb[0]->set_enabled(true);
  gm.bulb[1]->set_enabled(false);
  g.leave_zone(g.cat_body());
  g.world().step_frames(5);
  EXPECT_EQ(g.info_text(), "unchanged");
  EXPECT_TRUE(gm.bulb[0]->enabled());
  EXPECT_FALSE(gm.bulb[1]->enabled());
  EXPECT_EQ(g.object("World/EventLog").need_component<platform::Text>().text, "");
}

// Leaving clears the widget but does not stop the routine, which goes on appending from its own
// position. After the last character and one more wait it writes the whole sentence, and that
// repairs the missing start.
TEST(InformationZone, LeavingMidLineClearsThenTheRestArrivesAndTheWholeLineStands) {
  GuidanceWorld g(2);
  g.world().step();
  const std::string line = information_line(2);
  g.enter_zone(g.player_body());
  g.world().step_frames(4);
  EXPECT_EQ(g.info_text(), line.substr(0, 5));
  g.leave_zone(g.player_body());
  EXPECT_EQ(g.info_text(), "");
  g.world().step();
  EXPECT_EQ(g.info_text(), line.substr(5, 1));
  // Five characters were typed before the clear and one after it, so size - 6 frames bring in the
  // rest.
  g.world().step_frames(line.size() - 6);
  EXPECT_EQ(g.info_text(), line.substr(5));
  g.world().step();
  EXPECT_EQ(g.info_text(), line);
  g.world().step_frames(10);
  EXPECT_EQ(g.info_text(), line) << "the line stays until the next clear";
}

// Two routines share one widget here. The first has typed "Info" when the second clears the text
// and shows "I"; in the next frame the first adds "r" and the second "n", giving "Irn". Each ends
// by writing the whole line, so the last one to finish removes the jumble.
TEST(InformationZone, ReenteringQuicklyInterleavesAndSettlesOnOneCopy) {
  GuidanceWorld g(3);
  g.world().step();
  const std::string line = information_line(3);
  g.enter_zone(g.player_body());
  g.world().step_frames(3);
  g.leave_zone(g.player_body());
  g.enter_zone(g.player_body());
  // The second typing clears and starts over; both append from then on.
  EXPECT_EQ(g.info_text(), "I");
  g.world().step();
  EXPECT_EQ(g.info_text(), "Irn");
  g.world().step_frames(line.size());
  EXPECT_EQ(g.info_text(), line);
  g.world().step_frames(5);
  EXPECT_EQ(g.info_text(), line);
}

TEST(InformationZone, ALevelWithoutALineDoesNothingAtAll) {
  GuidanceWorld g(9);
  g.world().step();
  GameManager& gm = *GameManager::instance;
  // Nine entries have indexes 0 to 8, so level 9 is just past the end. The failed lookup stops the
  // handler before it touches text, bulbs or event.
  gm.sentence.resize(9);
  gm.infoText->text = "before";
  gm.bulb[0]->set_enabled(false);
  g.enter_zone(g.player_body());
  g.world().step_frames(5);
  EXPECT_EQ(g.info_text(), "before");
  EXPECT_FALSE(gm.bulb[0]->enabled());
  EXPECT_TRUE(gm.bulb[1]->enabled());
  EXPECT_EQ(g.object("World/EventLog").need_component<platform::Text>().text, "");
  EXPECT_TRUE(g.log_contains("index 9 outside an array of 9"));
}

TEST(InformationZone, OneBulbStopsBothEdgesAtTheMissingImageBeforeTheirEvents) {
  GuidanceWorld g(1);
  g.world().step();
  GameManager& gm = *GameManager::instance;
  // Only bulb 0 remains. Both edges switch it first and then fail on bulb 1, so it changes while
  // the event behind it is not reached.
  gm.bulb.resize(1);
  g.enter_zone(g.player_body());
  EXPECT_TRUE(gm.bulb[0]->enabled());
  g.leave_zone(g.player_body());
  EXPECT_FALSE(gm.bulb[0]->enabled());
  g.world().step_frames(60);
  // The typing itself went on; neither scene event ran.
  EXPECT_EQ(g.info_text(), information_line(1));
  EXPECT_EQ(g.object("World/EventLog").need_component<platform::Text>().text, "");
}

TEST(InformationZone, SkippingTheLevelStopsTheTypingWhereItWas) {
  GuidanceWorld g(5);
  g.world().step();
  g.enter_zone(g.player_body());
  // One character from the call and two from the frames make three, and the ten frames after
  // skip() must add none.
  g.world().step_frames(2);
  GameManager::instance->skip();
  g.world().step_frames(10);
  EXPECT_EQ(g.info_text(), information_line(5).substr(0, 3));
}

}  // namespace
