// Objective lines: the opening line of each level, the twelve fixed lines
// that level content calls by name, the second objective holder, and the
// secret note that types itself out and wins.

#include <gtest/gtest.h>

#include <string>

#include "flow/GameManager.h"
#include "flow/UIManager.h"
#include "guidance/DollSecrets.h"
#include "guidance/NewObjectives.h"
#include "guidance/Objectives.h"
#include "guidance/guidance_fixture.h"
#include "platform/registry.h"
#include "platform/widgets.h"

namespace {

using game::GameManager;
using game::UIManager;
using guidance_test::GuidanceWorld;

// The panel object is found by path even before it is shown, so a test can change its component
// ahead of its start.
game::NewObjectives& objectives_line(GuidanceWorld& g) {
  return g.object("HUD/Objectives").need_component<game::NewObjectives>();
}

TEST(OpeningObjective, TheLevelsLineShowsWholeWhenThePanelFirstComesUp) {
  // A fresh world is built for each level. Level 0 is not among them, because there the story
  // slides keep the panel down until Continue.
  for (int level : {1, 5, 9}) {
    GuidanceWorld g(level);
    // The scene starts; a frame later the panel comes up; its line starts in the frame after.
    g.world().step_frames(3);
    auto& line = objectives_line(g);
    EXPECT_EQ(line.currentLevel, level);
    EXPECT_EQ(line.ui_Manager.get(), UIManager::instance.get());
    EXPECT_EQ(line.objectivesText->text, guidance_test::opening_line(level));
  }
}

TEST(OpeningObjective, ALevelWithoutALineShowsNoneAndTheLookUpIsLogged) {
  nlohmann::json scene = guidance_test::guidance_scene();
  GuidanceWorld g(9, scene);
  g.world().step();
  auto& line = objectives_line(g);
  // The array is cut after the scene has started but before the panel comes up, so that the
  // look-up at the panel's start is the one that misses: index 9 in an array of 3.
  line.sentence.resize(3);
  g.world().step_frames(2);
  EXPECT_EQ(line.objectivesText->text, "");
  EXPECT_TRUE(g.log_contains("index 9 outside an array of 3"));
  // The fixed lines still work afterwards.
  EXPECT_TRUE(platform::call_operation(line, "objectives9"));
  EXPECT_EQ(line.objectivesText->text, "Hammer is in this treasure box");
}

// One operation with the text it must set. raises_ok false means that OK keeps the state it had,
// not that it is hidden.
struct FixedLine {
  const char* operation;
  const char* text;
  bool raises_ok;
  friend void PrintTo(const FixedLine& l, std::ostream* os) { *os << l.operation; }
};

// Level content's wording, character for character.
const FixedLine fixed_lines[] = {
    {"objectives1", "Grab this key and open this door, hide from child", true},
    {"objectives2", "Let's pick this spray and put it on child", false},
    {"objectives2to1", "Turn on this laptop to get information about house and the child", true},
    {"objectives3", "Grab this book", false},
    {"objectives3to1", "Hide here.", true},
    {"objectives4", "Burn his book and Run away", true},
    {"objectives4to1", "hide here", false},
    {"objectives5", "Fint skulls like this in the room and put them in the trash", true},
    {"objectives6", "Pick spray from kichen and destroy these ghosts ", true},
    {"objectives7", "Hide here", true},
    {"objectives9", "Hammer is in this treasure box", true},
    {"objectives9to1", "He would come from here", true},
};

class FixedObjectiveLine : public ::testing::TestWithParam<FixedLine> {};

TEST_P(FixedObjectiveLine, ReplacesTheTextAtOnceAndRaisesOkOrLeavesItAsItWas) {
  const FixedLine c = GetParam();
  GuidanceWorld g(1);
  g.world().step_frames(3);
  auto& line = objectives_line(g);
  platform::GameObject& ok = *UIManager::instance->ok;
  // Both starting states are needed to tell "leaves OK alone" from "hides OK". An operation that
  // does not raise it must give false from false and true from true; one that does gives true from
  // both.
  for (bool ok_before : {false, true}) {
    ok.set_active(ok_before);
    line.objectivesText->text = "previous line";
    ASSERT_TRUE(platform::call_operation(line, c.operation));
    EXPECT_EQ(line.objectivesText->text, c.text);
    EXPECT_EQ(ok.active_self(), c.raises_ok || ok_before) << "OK shown before: " << ok_before;
  }
  // Called again later it replaces whatever stands there.
  line.objectivesText->text = "another";
  // A frame passes before the second call, to show that the operation works again later and not
  // just in the frame of the first.
  g.world().step();
  ASSERT_TRUE(platform::call_operation(line, c.operation));
  EXPECT_EQ(line.objectivesText->text, c.text);
}

// The operation names serve as test names, so they must stay unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Twelve, FixedObjectiveLine, ::testing::ValuesIn(fixed_lines),
                         [](const ::testing::TestParamInfo<FixedLine>& p) { return std::string(p.param.operation); });

TEST(SecondObjectiveHolder, ShowsALineContentStartsByNameAtOnce) {
  GuidanceWorld g(3);
  g.world().step_frames(3);
  auto& holder = g.object("HUD").need_component<game::Objectives>();
  // The holder sits on HUD, disabled until the opening shows the panel; the three frames above get
  // that far.
  ASSERT_TRUE(holder.runs()) << "the opening enables it with the panel";
  ASSERT_TRUE(platform::call_operation(holder, "loadLetter", std::string("Find the fireplace")));
  // No step runs between the call and this check: the line has to stand whole at once, not typed
  // letter by letter.
  EXPECT_EQ(holder.objectivesText->text, "Find the fireplace");
  EXPECT_EQ(holder.currentLevel, 3);
}

// The secret note ----------------------------------------------------------------------

struct NoteFixture {
  // Level 7 is the level with the note, and winning it is what makes UnlockedLevel 8. The three
  // frames let the opening pass before a test reveals anything.
  GuidanceWorld g{7};
  NoteFixture() { g.world().step_frames(3); }
  platform::GameObject& note() { return g.object("World/SecretNote"); }
  std::string& line() { return g.object("HUD/SecretLine").need_component<platform::Text>().text; }
  bool won() { return UIManager::instance->winPanel->active_self(); }
};

TEST(SecretNote, TypesWhenRevealedAndWinsThreeSecondsAfterTheLineStands) {
  NoteFixture f;
  f.note().set_active(true);
  // Activation types the first letter synchronously; the other two take a frame each.
  EXPECT_EQ(f.line(), "A");
  f.g.world().step_frames(2);
  EXPECT_EQ(f.line(), "Abc");
  f.g.world().step();  // the whole-sentence step: the 3 s start here
  // 2.98 s stays just short of the wait and the next 0.02 s completes the 3 s, so the two checks
  // pin the win to its exact moment.
  f.g.advance_scaled(2.98);
  EXPECT_FALSE(f.won());
  f.g.advance_scaled(0.02);
  EXPECT_TRUE(f.won());
  EXPECT_EQ(f.g.pref("UnlockedLevel"), 8);
}

TEST(SecretNote, HiddenBeforeTheWinMeansNoWinAndRevealingAgainStartsOver) {
  NoteFixture f;
  f.note().set_active(true);
  // Five frames are enough to type the three letters and enter the wait. Hiding the note then has
  // to end that wait: the 5 s that follow exceed 3 s, so a surviving one would have won.
  f.g.world().step_frames(5);
  f.note().set_active(false);
  f.g.advance_scaled(5.0);
  EXPECT_FALSE(f.won());
  // Marks the text, so that the "A" after the second reveal proves a start from the first letter.
  // The 3.1 s cover the remaining letters and a full new wait.
  f.line() = "stale";
  f.note().set_active(true);
  EXPECT_EQ(f.line(), "A");
  f.g.advance_scaled(3.1);
  EXPECT_TRUE(f.won());
}

TEST(SecretNote, PauseHoldsTheWaitBeforeTheWin) {
  NoteFixture f;
  f.note().set_active(true);
  f.g.advance_scaled(1.0);
  // With time scale 0 frames still run but scaled time stands still. About 1 s has been used up by
  // then, typing included, so the 2.1 s after the pause bring the total to 3.1 s and finish the
  // wait.
  f.g.world().clock().set_time_scale(0.0f);
  f.g.world().step_frames(500);
  EXPECT_FALSE(f.won());
  f.g.world().clock().set_time_scale(1.0f);
  f.g.advance_scaled(2.1);
  EXPECT_TRUE(f.won());
}

TEST(SecretNote, AnEmptyLineStillWinsThreeSecondsLater) {
  NoteFixture f;
  // One sentence of no letters, as opposed to no sentence at all: the old text is cleared and the
  // wait starts with nothing to type. The win falls between 2.98 s and 3.02 s.
  f.note().need_component<game::DollSecrets>().sentence = {""};
  f.line() = "stale";
  f.note().set_active(true);
  EXPECT_EQ(f.line(), "");
  f.g.advance_scaled(2.98);
  EXPECT_FALSE(f.won());
  f.g.advance_scaled(0.04);
  EXPECT_TRUE(f.won());
}

TEST(SecretNote, NoLineAtAllMeansNoTypingAndNoWin) {
  NoteFixture f;
  // Without an element the look-up of index 0 fails before the text is touched. The old text
  // therefore stays, and the wait that leads to the win is never reached.
  f.note().need_component<game::DollSecrets>().sentence.clear();
  f.line() = "stale";
  f.note().set_active(true);
  f.g.advance_scaled(5.0);
  EXPECT_EQ(f.line(), "stale");
  EXPECT_FALSE(f.won());
  EXPECT_TRUE(f.g.log_contains("index 0 outside an array of 0"));
}

}  // namespace
