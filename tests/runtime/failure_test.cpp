// Weak references and what the engine does when a step fails.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/services.h"
#include "platform/widgets.h"
#include "support/world_fixture.h"

namespace {

using platform::GameObject;
using platform::MissingReference;
using platform::Ref;
using platform::Routine;

/// Fails once in the step named by `failIn`: it notes that it got there,
/// then dereferences a reference that was never set.
class Faulty : public platform::Component {
 public:
  // Compared with the name each step passes in; a value that matches none of them lets the
  // component run without failing.
  std::string failIn;
  Ref<GameObject> missing;  // never set
  // The two counters stand on either side of the dereference: 1 and 0 show that the step was
  // reached and left by the exception.
  int before_throw = 0;
  int after_throw = 0;

  // The flag is set before the dereference, because the exception skips whatever follows it. A
  // step that runs in each frame therefore fails in its first call and passes in the later ones,
  // which lets the tests expect exactly one log line.
  void step(const char* name) {
    if (failIn != name || fired_) return;
    fired_ = true;
    ++before_throw;
    (void)missing->name();
    ++after_throw;
  }
  void on_create() override { step("on_create"); }
  void on_enable() override { step("on_enable"); }
  // Besides failing itself, this sets off the two failures that happen outside a step: the routine
  // and the delayed call. Both are started only when failIn asks for them.
  void on_start() override {
    step("on_start");
    if (failIn == "routine") start_routine("doomed", doomed());
    if (failIn == "Explode") invoke("Explode", 0.0f);
  }
  void on_physics_step() override { step("on_physics_step"); }
  void on_frame() override { step("on_frame"); }
  void on_late_frame() override { step("on_late_frame"); }
  // Counts each call, also those that no longer fail, unlike before_throw, which stops at 1.
  int explode_calls = 0;
  void explode() {
    ++explode_calls;
    step("Explode");
  }
  void press() { step("binding"); }
  // The first await hands control back to the engine, so the failure happens when the routine is
  // resumed and not inside on_start.
  Routine doomed() {
    co_await platform::next_frame();
    step("routine");
  }
  // Scenes, bindings and log lines use the names registered here, so press() is reached and
  // reported as "Press".
  static void describe(platform::ClassBuilder<Faulty>& c) {
    c.field("failIn", &Faulty::failIn).operation("Explode", &Faulty::explode).operation("Press", &Faulty::press);
  }

 private:
  bool fired_ = false;
};

/// Counts the steps it gets.
class Witness : public platform::Component {
 public:
  Ref<GameObject> target;
  int starts = 0, physics = 0, frames = 0, lates = 0;
  // Overwritten in each late step, so it tells about the latest frame only.
  bool saw_target_in_late_step = false;
  void on_start() override { ++starts; }
  void on_physics_step() override { ++physics; }
  void on_frame() override { ++frames; }
  void on_late_frame() override {
    ++lates;
    // The conversion to bool tests the reference without dereferencing it, so a destroyed target
    // gives false and no exception.
    saw_target_in_late_step = static_cast<bool>(target);
  }
  static void describe(platform::ClassBuilder<Witness>& c) { c.field("target", &Witness::target); }
};

/// Throws something other than a missing reference.
class Thrower : public platform::Component {
 public:
  void on_frame() override { throw std::runtime_error("boiler burst"); }
  static void describe(platform::ClassBuilder<Thrower>&) {}
};

/// Reads an element past the end of an array field.
class Indexer : public platform::Component {
 public:
  std::vector<int> values;
  int read = 0;
  // The index is fixed at 5, so a shorter array makes each call throw before read is assigned.
  void on_frame() override { read = platform::at(values, 5); }
  static void describe(platform::ClassBuilder<Indexer>& c) { c.field("values", &Indexer::values); }
};

/// Notes each call of its operations with the value it received.
class Receiver : public platform::Component {
 public:
  std::vector<std::string> calls;
  void touch() { calls.push_back("Touch"); }
  void set_flag(bool v) { calls.push_back(std::string("SetFlag ") + (v ? "true" : "false")); }
  void set_count(int v) { calls.push_back("SetCount " + std::to_string(v)); }
  // std::to_string prints a float with six decimals, so 2.5 is noted as "SetSpeed 2.500000".
  void set_speed(float v) { calls.push_back("SetSpeed " + std::to_string(v)); }
  void set_title(std::string v) { calls.push_back("SetTitle " + v); }
  // The pointer is null when the operation is called without an argument, and that call is noted
  // as "Focus none".
  void focus(GameObject* o) { calls.push_back("Focus " + (o != nullptr ? o->path() : std::string("none"))); }
  static void describe(platform::ClassBuilder<Receiver>& c) {
    c.operation("Touch", &Receiver::touch)
        .operation("SetFlag", &Receiver::set_flag)
        .operation("SetCount", &Receiver::set_count)
        .operation("SetSpeed", &Receiver::set_speed)
        .operation("SetTitle", &Receiver::set_title)
        .operation("Focus", &Receiver::focus);
  }
};

// Has to run before a scene that names these classes is opened. Each test calls it again, so
// registering a class twice under its name has to be accepted.
void register_classes() {
  support::WorldFixture::register_class<Receiver>("Receiver");
  support::WorldFixture::register_class<Faulty>("Faulty");
  support::WorldFixture::register_class<Witness>("Witness");
  support::WorldFixture::register_class<Thrower>("Thrower");
  support::WorldFixture::register_class<Indexer>("Indexer");
}

// Weak references --------------------------------------------------------------

class WeakRefTest : public ::testing::Test {
 protected:
  // The watcher comes before the box in the scene, so its path points to an object that is listed
  // later.
  void SetUp() override {
    register_classes();
    f.open(R"({"format": 1, "objects": [
      {"name": "Watcher", "components": [{"class": "Witness", "fields": {"target": "Box/Lid"}}]},
      {"name": "Box", "components": [{"class": "Witness"}], "children": [{"name": "Lid"}]}]})");
    f.world().step();
  }
  support::WorldFixture f;
};

// Four kinds of reference are followed: to the object, to its component, to the same component
// through its base class, and to a child held in another object's field.
TEST_F(WeakRefTest, DestroyAtOnceMakesEveryReferenceToTheSubtreeNone) {
  Ref<GameObject> box = f.object("Box");
  Ref<Witness> box_witness = f.component<Witness>("Box");
  Ref<platform::Component> as_base = box_witness;
  // This is the watcher's own field and not a copy, so the check below reads what the component
  // would read.
  Ref<GameObject>& lid = f.component<Witness>("Watcher").target;
  ASSERT_TRUE(box && box_witness && as_base && lid);

  // No frame is stepped between this call and the checks, so the references must read none as soon
  // as it returns.
  platform::destroy_now(f.object("Box"));
  EXPECT_TRUE(box.is_none());
  EXPECT_TRUE(box_witness.is_none());
  EXPECT_TRUE(as_base.is_none());
  EXPECT_TRUE(lid.is_none());
  EXPECT_EQ(f.world().find("Box"), nullptr);
  f.world().step();  // the watcher reads a none target without trouble
  EXPECT_FALSE(f.component<Witness>("Watcher").saw_target_in_late_step);
}

// The lid has to survive two moments: the time between the call and the next step, and the late
// step of that frame, where the watcher still sees it. Only after the step do the reference and
// the parent's child list lose it.
TEST_F(WeakRefTest, DeferredDestroyTakesEffectAtFrameEnd) {
  auto& watcher = f.component<Witness>("Watcher");
  Ref<GameObject> lid = watcher.target;
  platform::destroy(f.object("Box/Lid"));
  EXPECT_FALSE(lid.is_none()) << "destroyed before the frame ended";
  f.world().step();
  EXPECT_TRUE(watcher.saw_target_in_late_step) << "the target was gone during the frame";
  EXPECT_TRUE(lid.is_none());
  EXPECT_EQ(f.object("Box").child_count(), 0u);
}

TEST_F(WeakRefTest, DereferencingNoneThrowsMissingReference) {
  Ref<GameObject> never_set;
  EXPECT_THROW((void)never_set->name(), MissingReference);
  EXPECT_THROW((void)*never_set, MissingReference);
  // The exception's text is checked here: a reference that belongs to no field is described by the
  // type it refers to.
  try {
    (void)Ref<Witness>()->frames;
    ADD_FAILURE() << "no exception";
  } catch (const MissingReference& e) {
    EXPECT_STREQ(e.what(), "a reference to Witness is none");
  }

  GameObject* box = &f.object("Box");
  platform::destroy_now(*box);
  EXPECT_TRUE(Ref<GameObject>(box).is_none()) << "a Ref made from a destroyed object must read none";

  // With two elements, index 1 is the last valid one. Index 2 is the first past the end, and -1
  // must be refused rather than turned into a large unsigned index.
  std::vector<int> two{1, 2};
  EXPECT_EQ(platform::at(two, 1), 2);
  EXPECT_THROW((void)platform::at(two, 2), MissingReference);
  EXPECT_THROW((void)platform::at(two, -1), MissingReference);
  // Looking up a child or a component that is not there raises the same exception type as a none
  // reference, so one kind of handler covers them all.
  EXPECT_THROW((void)f.object("Watcher").child(0), MissingReference);
  EXPECT_THROW((void)f.object("Watcher").need_component<platform::Text>(), MissingReference);
}

// Clicks that do not reach a button ---------------------------------------------

TEST(Clicks, AButtonNotShownOrNotInteractableCallsNoneOfItsBindingsAndIsLogged) {
  register_classes();
  support::WorldFixture f;
  // There are two bindings, one of them with an argument, so that a button which skips only the
  // first of its bindings is noticed too. All the buttons share this text and call the same sink.
  const std::string bindings = R"("onClick": [{"target": "Sink", "component": "Receiver", "operation": "Touch"},
                                              {"target": "Sink", "component": "Receiver", "operation": "SetCount", "arg": 3}])";
  // The four refused buttons differ in one thing each: a hidden parent, the object itself hidden,
  // the component disabled, and interactable set to false.
  f.open(R"({"format": 1, "objects": [
    {"name": "Sink", "components": [{"class": "Receiver"}]},
    {"name": "Panel", "active": false, "children": [
      {"name": "Ok", "components": [{"class": "Button", "fields": {)" + bindings + R"(}}]}]},
    {"name": "Shown", "children": [
      {"name": "Ok", "components": [{"class": "Button", "fields": {)" + bindings + R"(}}]},
      {"name": "Off", "active": false, "components": [{"class": "Button", "fields": {)" + bindings + R"(}}]},
      {"name": "Disabled", "components": [{"class": "Button", "enabled": false, "fields": {)" + bindings + R"(}}]},
      {"name": "Locked", "components": [{"class": "Button", "fields": {"interactable": false, )" + bindings + R"(}}]}]}]})");
  f.world().step();
  auto& sink = f.component<Receiver>("Sink");
  const struct {
    const char* button;
    bool reaches;
  } cases[] = {
      {"Panel/Ok", false},  // under a hidden panel
      {"Shown/Off", false},
      {"Shown/Disabled", false},
      {"Shown/Locked", false},
      {"Shown/Ok", true},
  };
  // The working button comes last and proves that the bindings and the sink do function; without
  // it, the empty call lists would prove nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    sink.calls.clear();
    // The log keeps growing over the cases, so the general count is compared with its value before
    // this click.
    const std::size_t ignored_before = f.log_count("ignored: the button is not interactable or not shown");
    f.world().queue_click(f.object(c.button));
    f.world().step();
    const std::vector<std::string> expected =
        c.reaches ? std::vector<std::string>{"Touch", "SetCount 3"} : std::vector<std::string>{};
    EXPECT_EQ(sink.calls, expected);
    // The first count looks for the line with this button's path; the second, over all buttons,
    // shows that no further line was written.
    EXPECT_EQ(f.log_count("click on '" + std::string(c.button) + "' ignored: the button is not interactable or not shown"),
              c.reaches ? 0u : 1u);
    EXPECT_EQ(f.log_count("ignored: the button is not interactable or not shown"), ignored_before + (c.reaches ? 0 : 1));
  }
}

// Missing-reference messages name the field -------------------------------------

// Reference fields of every shape, for the messages that name them.
class Butchery : public platform::Component {
 public:
  Ref<GameObject> butcher;
  std::vector<Ref<GameObject>> doors;
  Ref<platform::Text> sign;
  // One reference shared by the whole class and never set in this code; it is registered with
  // static_field because it belongs to no single component.
  static inline Ref<GameObject> shared;
  // Gives the engine a call that fails on a named field, for the check of the complete log line at
  // the end.
  void use() { (void)butcher->name(); }
  static void describe(platform::ClassBuilder<Butchery>& c) {
    c.field("butcher", &Butchery::butcher)
        .field("doors", &Butchery::doors)
        .field("sign", &Butchery::sign)
        .static_field("shared", &Butchery::shared);
    c.operation("Use", &Butchery::use);
  }
};

TEST(MissingReferenceMessage, NamesTheFieldAndTheIndex) {
  register_classes();
  support::WorldFixture::register_class<Butchery>("Butchery");
  support::WorldFixture f;
  f.open(R"({"format": 1, "objects": [
    {"name": "Shop", "components": [{"class": "Butchery", "fields": {"butcher": "Cleaver", "doors": ["Front", "Back"]}}]},
    {"name": "Cleaver"}, {"name": "Front"}, {"name": "Back"}]})");
  auto& shop = f.component<Butchery>("Shop");
  // Destroyed after loading, so the fields were set once and have become none since, unlike
  // "sign", which the scene leaves out.
  platform::destroy_now(f.object("Cleaver"));
  platform::destroy_now(f.object("Back"));
  // No scene fills in this component, so its fields must get their names by some way other than
  // loading.
  auto& coded = f.object("Front").add_component<Butchery>();  // made by code, not by a scene

  // The cases run in order on the same two components. The one that grows the doors array only
  // appends, so entry 1 still refers to the destroyed object.
  const struct {
    const char* name;
    std::function<void()> dereference;
    const char* message;
  } cases[] = {
      {"a target destroyed after loading", [&] { (void)shop.butcher->name(); }, "Butchery.butcher is none"},
      {"an array entry", [&] { (void)shop.doors[1]->name(); }, "Butchery.doors[1] is none"},
      {"a component reference never set", [&] { (void)shop.sign->text; }, "Butchery.sign is none"},
      {"a static field", [&] { (void)Butchery::shared->name(); }, "Butchery.shared is none"},
      {"a component added by code", [&] { (void)coded.butcher->name(); }, "Butchery.butcher is none"},
      {"a field assigned by code keeps its name",
       [&] {
         // Setting a live target and then null overwrites the reference twice, and neither
         // assignment may wipe out the field's name.
         coded.butcher = Ref<GameObject>(&f.object("Front"));
         coded.butcher = nullptr;
         (void)coded.butcher->name();
       },
       "Butchery.butcher is none"},
      {"a copy names the field it came from",
       [&] {
         // The copy is a local variable, yet the message has to name the field the value came
         // from.
         Ref<GameObject> copy = shop.butcher;
         (void)copy->name();
       },
       "Butchery.butcher is none"},
      {"entries keep their index when the array grows",
       [&] {
         // Forty more entries make 42, enough to force the vector to move its elements to new
         // storage; the entry must still be reported as index 1.
         for (int i = 0; i < 40; ++i) shop.doors.emplace_back(&f.object("Front"));
         (void)shop.doors[1]->name();
       },
       "Butchery.doors[1] is none"},
      {"a reference kept nowhere named", [] { (void)Ref<GameObject>()->name(); }, "a reference to GameObject is none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // The test calls this directly and catches the exception itself, so the engine does not take
      // part until the call by name further down.
      c.dereference();
      ADD_FAILURE() << "no exception";
    } catch (const MissingReference& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }

  // The engine's line names the operation, the object and the field.
  EXPECT_FALSE(platform::call_operation(shop, "Use"));
  EXPECT_EQ(f.log_count("MissingReference: Butchery.Use on 'Shop': Butchery.butcher is none"), 1u)
      << ::testing::PrintToString(f.log_lines());
}

// Failures inside engine calls --------------------------------------------------

struct FailureCase {
  const char* step;       // Faulty.failIn
  const char* logged_as;  // the operation named in the log line
};
// GoogleTest finds this function by the argument's namespace and prints the step's name for a
// case, instead of the bytes of its two pointers.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.step; }

class StepFailureTest : public ::testing::TestWithParam<FailureCase> {};

// A component before and one after the faulty one in scene order, so that
// "the frame goes on" covers both sides.
TEST_P(StepFailureTest, LogsOneLineAndTheFrameGoesOn) {
  register_classes();
  support::WorldFixture f;
  // Spliced into the scene text as the value of failIn, so it must not contain characters that
  // JSON would need escaped.
  const std::string fail_in = GetParam().step;
  f.open(R"({"format": 1, "objects": [
    {"name": "Before", "components": [{"class": "Witness"}]},
    {"name": "Bad", "components": [{"class": "Faulty", "fields": {"failIn": ")" +
         fail_in + R"("}},
                                   {"class": "Witness"}]},
    {"name": "After", "components": [{"class": "Witness"}]},
    {"name": "Panel", "components": [{"class": "Button", "fields": {"onClick": [
      {"target": "Bad", "component": "Faulty", "operation": "Press"}]}}]}]})");
  // Only the binding case needs a click; in the other cases the panel's button stays idle.
  if (fail_in == "binding") f.world().queue_click(f.object("Panel"));
  // The second frame gives the routine time to be resumed after its await, and shows that the
  // steps go on after the failure.
  f.world().step_frames(2);

  const auto& faulty = f.component<Faulty>("Bad");
  EXPECT_EQ(faulty.before_throw, 1) << "the step never ran";
  EXPECT_EQ(faulty.after_throw, 0) << "the step went on past the missing reference";
  // For the routine case this reads "Faulty.doomed on 'Bad'", since the line carries the name the
  // engine runs the code under and not the value of failIn.
  const std::string line =
      std::string("MissingReference: Faulty.") + GetParam().logged_as + " on 'Bad': a reference to GameObject is none";
  EXPECT_EQ(f.log_count(line), 1u) << ::testing::PrintToString(f.log_lines());
  // "Bad" is in the list because it has a witness next to the faulty component: a failure must not
  // stop the other components of its own object either. Two frames give one start and two of each
  // repeated step.
  for (const char* path : {"Before", "Bad", "After"}) {
    const auto& w = f.component<Witness>(path);
    EXPECT_EQ(w.starts, 1) << path;
    EXPECT_EQ(w.physics, 2) << path;
    EXPECT_EQ(w.frames, 2) << path;
    EXPECT_EQ(w.lates, 2) << path;
  }
  // The failing component itself stays in service; one failed step does not switch it off.
  EXPECT_TRUE(faulty.runs());
}

// The two names differ only where the engine knows the code by another name: the routine is
// started as "doomed" and the binding calls "Press".
INSTANTIATE_TEST_SUITE_P(Steps, StepFailureTest,
                         ::testing::Values(FailureCase{"on_create", "on_create"}, FailureCase{"on_enable", "on_enable"},
                                           FailureCase{"on_start", "on_start"},
                                           FailureCase{"on_physics_step", "on_physics_step"},
                                           FailureCase{"on_frame", "on_frame"},
                                           FailureCase{"on_late_frame", "on_late_frame"},
                                           FailureCase{"routine", "doomed"}, FailureCase{"Explode", "Explode"},
                                           FailureCase{"binding", "Press"}),
                         [](const ::testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.step); });

// Both failing components throw in each call of on_frame, with nothing to stop them after the
// first, so the test runs a single frame and expects one line from each.
TEST(FailureLog, OtherErrorsAndBadIndexesAreLoggedToo) {
  register_classes();
  support::WorldFixture f;
  f.open(R"({"format": 1, "objects": [
    {"name": "Boiler", "components": [{"class": "Thrower"}]},
    {"name": "Shelf", "components": [{"class": "Indexer", "fields": {"values": [1, 2]}}]},
    {"name": "After", "components": [{"class": "Witness"}]}]})");
  f.world().step();
  // An exception of another type gets the same prefix and the same operation and object names,
  // with its own text after "unexpected error".
  EXPECT_EQ(f.log_count("MissingReference: Thrower.on_frame on 'Boiler': unexpected error: boiler burst"), 1u);
  EXPECT_EQ(f.log_count("MissingReference: Indexer.on_frame on 'Shelf': index 5 outside an array of 2"), 1u);
  // This witness follows both failing components in the scene, so its frame count shows that
  // neither exception ended the frame.
  EXPECT_EQ(f.component<Witness>("After").frames, 1);
}

// Code and scenarios can pass any argument to an operation by name: one that
// does not fit is refused and logged, never turned into false, 0 or "".
TEST(FailureLog, ArgumentsThatDoNotFitTheOperationAreRefused) {
  register_classes();
  support::WorldFixture f;
  f.open(R"({"format": 1, "objects": [{"name": "Desk", "components": [{"class": "Receiver"}]}]})");
  auto& receiver = f.component<Receiver>("Desk");
  struct Case {
    const char* operation;
    platform::Arg arg;
    const char* outcome;  // the call noted, or the end of the logged line
  };
  // The accepted calls include the one conversion allowed, from int to number: 3 arrives as
  // 3.000000. The reverse is refused, since 2.5 would lose its fraction as an int. The misspelt
  // name near the end is deliberate and checks the suggestion in the log line.
  for (const Case& c : {
           Case{"Touch", {}, "Touch"},
           Case{"SetSpeed", 2.5f, "SetSpeed 2.500000"},
           Case{"SetSpeed", 3, "SetSpeed 3.000000"},  // an int widens to a number
           Case{"Focus", {}, "Focus none"},
           Case{"Focus", Ref<GameObject>(f.object("Desk")), "Focus Desk"},
           Case{"SetCount", 2.5f, "SetCount on 'Desk': expected an int argument, found a number"},
           Case{"SetCount", {}, "SetCount on 'Desk': expected an int argument, found no argument"},
           Case{"SetFlag", 1, "SetFlag on 'Desk': expected a bool argument, found an int"},
           Case{"SetTitle", true, "SetTitle on 'Desk': expected a string argument, found a bool"},
           Case{"SetSpeed", std::string("fast"), "SetSpeed on 'Desk': expected a number argument, found a string"},
           Case{"Focus", 7, "Focus on 'Desk': expected an object path argument, found an int"},
           Case{"Touch", 1, "Touch on 'Desk': the operation takes no argument, found an int"},
           Case{"SetCuont", 1, "SetCuont on 'Desk': no such operation on Receiver; did you mean 'SetCount'?"},
       }) {
    receiver.calls.clear();
    // Cleared for each case, so that the log can be compared as a whole and an extra line is
    // noticed.
    f.world().log().clear();
    const bool called = platform::call_operation(receiver, c.operation, c.arg);
    const std::string outcome = c.outcome;
    // A colon marks an expected refusal, so the text noted for an accepted call must not contain
    // one.
    if (outcome.find(':') == std::string::npos) {
      EXPECT_TRUE(called) << outcome;
      EXPECT_EQ(receiver.calls, std::vector<std::string>{outcome});
      EXPECT_TRUE(f.log_lines().empty()) << ::testing::PrintToString(f.log_lines());
    } else {
      EXPECT_FALSE(called) << outcome;
      // A refused argument must be stopped before the operation runs, so nothing at all may be
      // noted, not even a call with a default value.
      EXPECT_TRUE(receiver.calls.empty()) << outcome << ": " << ::testing::PrintToString(receiver.calls);
      EXPECT_EQ(f.log_lines(), std::vector<std::string>{"MissingReference: Receiver." + outcome});
    }
  }
}

TEST(FailureLog, UnknownOperationOfABindingIsLoggedAndTheRestRun) {
  register_classes();
  support::WorldFixture f;
  f.open(R"({"format": 1, "objects": [
    {"name": "Target", "components": [{"class": "Faulty"}, {"class": "Witness"}]},
    {"name": "Panel", "components": [{"class": "Button", "fields": {"onClick": [
      {"target": "Target", "component": "Faulty", "operation": "Explode"}]}}]}]})");
  auto& button = f.component<platform::Button>("Panel");
  // Bindings made by code can name anything; the engine reports and goes on.
  button.onClick.bindings.push_back({&f.component<Witness>("Target"), "Vanish", {}});
  // A null component has no class or object to report, so the log line can name only the
  // operation.
  button.onClick.bindings.push_back({nullptr, "Orphan", {}});
  // The same operation again, placed after the two broken bindings, to show that the list is
  // worked through to its end.
  button.onClick.bindings.push_back({&f.component<Faulty>("Target"), "Explode", {}});
  // Set by code after the scene is open, so the first binding's call will throw.
  f.component<Faulty>("Target").failIn = "Explode";
  f.world().step();
  // The click counts as accepted, although three of its four bindings fail.
  EXPECT_TRUE(button.click());
  EXPECT_EQ(f.component<Faulty>("Target").explode_calls, 2) << "bindings after the failing ones did not run";
  // Explode is called twice but logged once: the first call throws, and the second finds the
  // component's flag set and passes.
  EXPECT_EQ(f.log_count("MissingReference: Faulty.Explode on 'Target'"), 1u);
  EXPECT_EQ(f.log_count("Witness.Vanish on 'Target': no such operation on Witness"), 1u);
  EXPECT_EQ(f.log_count("MissingReference: Orphan: the bound component is none"), 1u);
}

}  // namespace
