// Steps that pass time, check the world or act on it past a player's reach:
// waiting, expectations, calls, switches, destruction, the ad service, notes,
// marks, scenes and preferences.

#include "app/scenario_kinds.h"
#include "app/scenario_lookup.h"
#include "app/scenario_reader.h"
#include "app/scenario_steps.h"
#include "app/scenario_values.h"
#include "platform/field_codec.h"
#include "platform/registry.h"
#include "runtime/scene_loader.h"
#include "runtime/world.h"

namespace app::scenario_detail {

namespace {

using R = ScenarioReader;

// The limit an "until" step waits when its entry gives none is 10 seconds. A given one is checked
// by need_seconds under its own member path, so a complaint can name "within_seconds" rather than
// the step as a whole.
double within_seconds(const Entry& entry) {
  return entry.j.contains("within_seconds") ? R::need_seconds(entry.j["within_seconds"], entry.member("within_seconds"))
                                            : 10.0;
}

// Operation arguments other than objects need nothing from the scene.
class NoScene final : public platform::FieldContext {
 public:
  // read_arg asks for a context even for plain values. read_call deals with object arguments
  // before it reaches read_arg, so this empty lookup never stands in for a real object.
  platform::GameObject* find_object(std::string_view) const override { return nullptr; }
};

// {"frames": n} and {"seconds": s} ------------------------------------------

void read_frames(R&, const Entry& entry, Step& step) {
  // The list names the members allowed beside the step's own key, as "within_seconds" is for
  // "until". An empty list means the key stands alone.
  R::only_keys(entry, {});
  step.frames = R::need_frames(entry.v, entry.kat);
}
std::string describe_frames(const Step& step) { return "frames " + std::to_string(step.frames); }
bool perform_frames(Session& session, const Step& step) {
  session.world().step_frames(step.frames);
  return true;
}

// Shares the Step::seconds field with read_until, where the same number is a limit to wait within
// and not a time to let pass.
void read_seconds(R&, const Entry& entry, Step& step) {
  R::only_keys(entry, {});
  step.seconds = R::need_seconds(entry.v, entry.kat);
}
std::string describe_seconds(const Step& step) { return "seconds " + format_number(step.seconds); }
bool perform_seconds(Session& session, const Step& step) {
  session.world().step_seconds(step.seconds);
  return true;
}

// {"expect": EXPECTATION} and {"until": EXPECTATION, "within_seconds": s} ----

void read_expect(R& r, const Entry& entry, Step& step) {
  R::only_keys(entry, {});
  // The expectation is parsed here, once. perform_expect only evaluates the parsed form, so a
  // malformed one comes to light while the scenario is read and not halfway through its run.
  step.expectation = r.expectation(entry.v, entry.kat);
}
std::string describe_expect(const Step& step) { return "expect " + step.expectation.describe(); }
bool perform_expect(Session& session, const Step& step) {
  const Verdict v = evaluate(session.world(), session.marks(), step.expectation);
  session.count(v.ok);
  // A verdict with an error has no useful expected and got pair to print, so the error text
  // replaces that wording.
  if (!v.ok) session.report(step, v.error.empty() ? "expected " + v.expected + ", got " + v.got : v.error);
  return true;
}

void read_until(R& r, const Entry& entry, Step& step) {
  R::only_keys(entry, {"within_seconds"});
  step.expectation = r.expectation(entry.v, entry.kat);
  step.seconds = within_seconds(entry);
}
std::string describe_until(const Step& step) { return "until " + step.expectation.describe(); }
// Checked before every frame, so an expectation that already holds costs no frame.
bool perform_until(Session& session, const Step& step) {
  runtime::World& world = session.world();
  // The deadline is fixed once, before the first check, and must be compared with the same
  // unscaled reading in the loop. A time scale set by an earlier step would make a scaled reading
  // run at another rate than the seconds written in the scenario.
  const double end = world.clock().unscaled_time() + step.seconds;
  while (true) {
    // Evaluated before the deadline is looked at, so an expectation that comes true on the very
    // last frame still passes, and a limit of 0 seconds still gets one check. A verdict with an
    // error does not end the wait; the next frame may clear it, and only the last one reaches the
    // message.
    const Verdict v = evaluate(world, session.marks(), step.expectation);
    if (v.ok) {
      session.count(true);
      return true;
    }
    // Frame times add up with rounding errors, so the deadline counts as reached a hair early.
    // Starting at 2.0 with a limit of 10, end is 12.0; a clock at 11.9999999999 is only 1e-10
    // short and stops here, where an exact comparison would run one frame more.
    if (world.clock().unscaled_time() >= end - 1e-9) {
      const std::string within = " within " + format_number(step.seconds) + " s";
      return session.fail(step, v.error.empty() ? "expected " + v.expected + within + ", got " + v.got
                                                : "not reached" + within + ": " + v.error);
    }
    world.step();
  }
}

// {"call": {"object", "component", "operation", "arg"}} ---------------------

void read_call(R& r, const Entry& entry, Step& step) {
  // The call's own members sit inside the value of "call", so nothing is allowed beside that key
  // here, and the second only_keys below checks the four members inside.
  R::only_keys(entry, {});
  const json& j = entry.v;
  const std::string& at = entry.kat;
  if (!j.is_object()) R::fail(at, "expected {\"component\", \"operation\"}, found " + R::type(j));
  R::only_keys(j, at, {"object", "component", "operation", "arg"}, "a call");
  // The class has to be known first, because the operation is looked up in its ClassInfo. Both
  // names are settled while reading, so perform_call can use them without checking the spelling
  // again.
  const platform::ClassInfo& info = R::need_class(R::need_key(j, at, "component", "a call"), at + "/component");
  step.component = info.name();
  step.operation = R::need_string(R::need_key(j, at, "operation", "a call"), at + "/operation");
  const platform::OperationInfo* op = info.operation(step.operation);
  if (op == nullptr)
    R::fail(at + "/operation", "class " + info.name() + " has no operation '" + step.operation + "'" +
                                   info.suggest_operation(step.operation));
  // "object" may be left out. step.object then stays empty, and component_for is given just the
  // component's name to go by.
  if (j.contains("object")) step.object = r.object(j["object"], at + "/object");
  // Kept because perform_call must know whether to use the ready value in step.arg or to find an
  // object at run time.
  step.arg_kind = op->arg;
  // A missing "arg" and an explicit null both become a JSON null here; the check further down asks
  // j itself when the two must be told apart.
  const json arg = j.value("arg", json());
  // An object can't be looked up without a world, so only its description is stored and
  // perform_call resolves it. Null or no "arg" is accepted and means a reference to nothing, which
  // is why this branch returns before the check that demands an argument.
  if (op->arg == platform::ArgKind::object) {
    if (!arg.is_null()) step.arg_object = r.object(arg, at + "/arg");
    return;
  }
  // Looks for the member and not its value: a written null gets past this and is left for read_arg
  // to judge.
  if (op->arg != platform::ArgKind::none && !j.contains("arg")) {
    R::fail(at, info.name() + "." + step.operation + " takes " + platform::arg_kind_name(op->arg) +
                    " argument: give \"arg\"");
  }
  // read_arg reports by exception with its own pointer into the value. Turning that into R::fail
  // gives a bad argument the same form as the reader's other errors, still pointing at the exact
  // spot.
  try {
    step.arg = platform::read_arg(op->arg, arg, NoScene{}, at + "/arg");
  } catch (const platform::FieldError& e) {
    R::fail(e.pointer, e.what());
  }
}
std::string describe_call(const Step& step) {
  return "call " + step.component + "." + step.operation + (step.object ? " on " + step.object->describe() : "");
}
bool perform_call(Session& session, const Step& step) {
  std::string error;
  // Looked up each time the step runs, since the object may have been created, replaced or
  // destroyed after the scenario was read.
  platform::Component* c = component_for(session.world(), step.object, step.component, error);
  if (c == nullptr) return session.fail(step, error);
  platform::Arg arg = step.arg;
  if (step.arg_kind == platform::ArgKind::object) {
    platform::GameObject* target = nullptr;
    // Without a described object, target stays null and the operation is called with an empty
    // reference. A described object that can't be found is different: the step fails and the
    // operation is not called.
    if (step.arg_object) {
      target = resolve(session.world(), *step.arg_object, error);
      if (target == nullptr) return session.fail(step, error);
    }
    arg = platform::Ref<platform::GameObject>(target);
  }
  // A failure inside the operation is the engine's to log, as for any
  // binding; scenarios look for it with a log expectation.
  platform::call_operation(*c, step.operation, arg);
  return true;
}

// {"time_scale": v} ---------------------------------------------------------

void read_time_scale(R&, const Entry& entry, Step& step) {
  R::only_keys(entry, {});
  step.number = R::need_float(entry.v, entry.kat);
  // Zero is allowed; only values below it are refused.
  if (step.number < 0) R::fail(entry.kat, "the time scale cannot be negative");
}
std::string describe_time_scale(const Step& step) { return "time_scale " + format_number(step.number); }
bool perform_time_scale(Session& session, const Step& step) {
  session.world().clock().set_time_scale(step.number);
  return true;
}

// {"set_active": OBJ, "active": bool} ---------------------------------------

void read_set_active(R& r, const Entry& entry, Step& step) {
  R::only_keys(entry, {"active"});
  step.object = r.object(entry.v, entry.kat);
  // "active" has no default, so a set_active entry without it is an error and not a silent switch
  // on or off. The missing key is reported at the step, a wrong value at the member.
  step.flag = R::need_bool(R::need_key(entry.j, entry.at, "active", entry.what), entry.member("active"));
}
std::string describe_set_active(const Step& step) {
  return "set_active " + step.object->describe() + (step.flag ? " true" : " false");
}
bool perform_set_active(Session& session, const Step& step) {
  std::string error;
  platform::GameObject* object = resolve(session.world(), *step.object, error);
  if (object == nullptr) return session.fail(step, error);
  object->set_active(step.flag);
  return true;
}

// {"destroy": OBJ} ----------------------------------------------------------

void read_destroy(R& r, const Entry& entry, Step& step) {
  R::only_keys(entry, {});
  step.object = r.object(entry.v, entry.kat);
}
std::string describe_destroy(const Step& step) { return "destroy " + step.object->describe(); }
// At once, with its subtree: every reference to it reads as none from the
// next frame's first step on, as after a destruction in the game.
bool perform_destroy(Session& session, const Step& step) {
  std::string error;
  // The lookup waits until the step runs, so it sees the objects the preceding steps have left in
  // the world.
  platform::GameObject* object = resolve(session.world(), *step.object, error);
  if (object == nullptr) return session.fail(step, error);
  platform::destroy_now(*object);
  return true;
}

// {"ads": {"rewarded_available", "rewarded_completed", ...}} ----------------

void read_ads(R&, const Entry& entry, Step& step) {
  R::only_keys(entry, {});
  const json& v = entry.v;
  const std::string& kat = entry.kat;
  if (!v.is_object()) R::fail(kat, "expected an object of ad settings, found " + R::type(v));
  R::only_keys(v, kat, {"rewarded_available", "rewarded_completed", "rewarded_advertiser", "rewarded_delay_frames"},
               "ad settings");
  // Each setting is optional, and one that is left out stays empty in step.ads, so that
  // perform_ads can tell "not mentioned" from false, 0 or an empty name.
  if (v.contains("rewarded_available"))
    step.ads.rewarded_available = R::need_bool(v["rewarded_available"], kat + "/rewarded_available");
  if (v.contains("rewarded_completed"))
    step.ads.rewarded_completed = R::need_bool(v["rewarded_completed"], kat + "/rewarded_completed");
  if (v.contains("rewarded_advertiser"))
    step.ads.rewarded_advertiser = R::need_string(v["rewarded_advertiser"], kat + "/rewarded_advertiser");
  if (v.contains("rewarded_delay_frames")) {
    step.ads.rewarded_delay_frames = R::need_int(v["rewarded_delay_frames"], kat + "/rewarded_delay_frames");
    if (*step.ads.rewarded_delay_frames < 0) R::fail(kat + "/rewarded_delay_frames", "a delay cannot be negative");
  }
}
std::string describe_ads(const Step&) { return "ads"; }
bool perform_ads(Session& session, const Step& step) {
  auto& ads = session.world().ads();
  if (step.ads.rewarded_available) ads.set_rewarded_available(*step.ads.rewarded_available);
  if (step.ads.rewarded_delay_frames) ads.set_rewarded_delay_frames(*step.ads.rewarded_delay_frames);
  // A reference, so what is written below stays in the session for later "ads" steps. The ad
  // service takes completed and advertiser as a pair, while a step may give just one: after a step
  // with completed false, a step with only advertiser "x" sends false and "x".
  Session::RewardedResult& result = session.rewarded_result();
  if (step.ads.rewarded_completed) result.completed = *step.ads.rewarded_completed;
  if (step.ads.rewarded_advertiser) result.advertiser = *step.ads.rewarded_advertiser;
  // A step that touches only availability or delay must not send the stored pair, which no
  // scenario may have set yet.
  if (step.ads.rewarded_completed || step.ads.rewarded_advertiser) {
    ads.set_rewarded_result(result.completed, result.advertiser);
  }
  return true;
}

// {"log": "text"} and {"mark": "name"} --------------------------------------

void read_log(R&, const Entry& entry, Step& step) {
  R::only_keys(entry, {});
  step.text = R::need_string(entry.v, entry.kat);
}
std::string describe_log(const Step&) { return "log"; }
bool perform_log(Session& session, const Step& step) {
  session.note(step.text);
  return true;
}

void read_mark(R& r, const Entry& entry, Step& step) {
  R::only_keys(entry, {});
  step.text = R::need_string(entry.v, entry.kat);
  if (step.text.empty()) R::fail(entry.kat, "a mark needs a name");
  // Tells the reader the name as soon as the step is read. The Mark itself comes into being only
  // when perform_mark runs.
  r.add_mark(step.text);
}
std::string describe_mark(const Step& step) { return "mark " + step.text; }
bool perform_mark(Session& session, const Step& step) {
  runtime::World& world = session.world();
  // Stores two positions, the ad requests and the log lines so far: with 3 requests and 40 lines
  // written, the mark holds 3 and 40. Expectations get these marks through evaluate. Marking the
  // same name again replaces the earlier positions.
  session.marks()[step.text] = Mark{world.ads().requests().size(), world.log().written()};
  return true;
}

// {"load_scene": "Name"} ----------------------------------------------------

void read_load_scene(R&, const Entry& entry, Step& step) {
  R::only_keys(entry, {});
  step.text = R::need_string(entry.v, entry.kat);
  // Checked while reading, so perform_load_scene hands world.load only names that
  // is_safe_scene_name accepts.
  if (!runtime::is_safe_scene_name(step.text)) {
    R::fail(entry.kat, "'" + step.text + "' is no scene name (letters, digits, '_', '-' and ' ' only)");
  }
}
std::string describe_load_scene(const Step& step) { return "load_scene " + step.text; }
bool perform_load_scene(Session& session, const Step& step) {
  runtime::World& world = session.world();
  // Both values must be taken before the load; they are what the outcome is measured against.
  const std::size_t log_before = world.log().lines().size();
  const std::uint64_t changes = world.scene_changes();
  world.load(step.text);
  world.step();
  // Neither test is enough alone. Loading the current scene again leaves the name equal even if
  // the load failed, so the counter must have moved; and a moved counter could belong to a change
  // to some other scene, so the name must match as well.
  if (world.scene_changes() != changes && world.current_scene() == step.text) return true;
  std::string error = "cannot open scene '" + step.text + "'";
  // The old line count is also the index of the first line logged since: with 12 lines before,
  // lines()[12] is the first new one. The size check keeps the index in range when nothing was
  // logged.
  if (world.log().lines().size() > log_before) error += ": " + world.log().lines()[log_before].text;
  return session.fail(step, error);
}

// {"set_preference": {"key", "value", "type"}} ------------------------------

void read_set_preference(R&, const Entry& entry, Step& step) {
  R::only_keys(entry, {});
  const json& v = entry.v;
  const std::string& kat = entry.kat;
  if (!v.is_object()) R::fail(kat, "expected {\"key\", \"value\"}, found " + R::type(v));
  R::only_keys(v, kat, {"key", "value", "type"}, "a preference to set");
  step.text = R::need_string(R::need_key(v, kat, "key", "a preference to set"), kat + "/key");
  step.value = R::need_key(v, kat, "value", "a preference to set");
  const std::string vat = kat + "/value";
  if (v.contains("type")) {
    step.value_type = R::need_string(v["type"], kat + "/type");
    if (step.value_type != "int" && step.value_type != "float" && step.value_type != "string") {
      R::fail(kat + "/type", "a preference type is \"int\", \"float\" or \"string\"");
    }
  } else {
    // Integers are tested first because is_number() holds for them too. So 3 becomes "int", 3.0
    // "float" and "3" "string". A bool, null, array or object also lands on "string" and is
    // refused by the is_string check below.
    step.value_type = step.value.is_number_integer() ? "int" : step.value.is_number() ? "float" : "string";
  }
  if (step.value_type == "int") {
    // Called only for its check; the result is dropped and the JSON value kept. It is what lets
    // perform_set_preference call get<int>() without meeting another kind of value.
    R::need_int(step.value, vat);
  } else if (step.value_type == "float") {
    R::need_float(step.value, vat);
  } else if (!step.value.is_string()) {
    R::fail(vat, "a preference is an int, a float or a string, found " + R::type(step.value));
  }
}
std::string describe_set_preference(const Step& step) { return "set_preference " + step.text; }
bool perform_set_preference(Session& session, const Step& step) {
  auto& prefs = session.world().preferences();
  // read_set_preference lets only three type names through, so the last branch can take "string"
  // for granted.
  if (step.value_type == "int") {
    prefs.set_int(step.text, step.value.get<int>());
  } else if (step.value_type == "float") {
    prefs.set_float(step.text, step.value.get<float>());
  } else {
    prefs.set_string(step.text, step.value.get<std::string>());
  }
  return true;
}

// Ties each step's key to its three functions. They share nothing but the Step: whatever a perform
// or describe function uses must have been filled by the read function in the same row, as
// set_active's describe relies on step.object being set.
constexpr StepKind rows[] = {
    {"frames", read_frames, describe_frames, perform_frames, ""},
    {"seconds", read_seconds, describe_seconds, perform_seconds, ""},
    {"until", read_until, describe_until, perform_until, ""},
    {"expect", read_expect, describe_expect, perform_expect, ""},
    {"call", read_call, describe_call, perform_call, "calls an operation"},
    {"time_scale", read_time_scale, describe_time_scale, perform_time_scale, "sets the time scale"},
    {"set_active", read_set_active, describe_set_active, perform_set_active, "switches an object"},
    {"destroy", read_destroy, describe_destroy, perform_destroy, "destroys an object"},
    {"ads", read_ads, describe_ads, perform_ads, ""},
    {"log", read_log, describe_log, perform_log, ""},
    {"mark", read_mark, describe_mark, perform_mark, ""},
    {"load_scene", read_load_scene, describe_load_scene, perform_load_scene, "loads a scene"},
    {"set_preference", read_set_preference, describe_set_preference, perform_set_preference, "writes a preference"},
};

}  // namespace

// The span refers to the constant table itself, which lives as long as the program, so callers may
// keep it.
std::span<const StepKind> world_step_kinds() { return rows; }

}  // namespace app::scenario_detail
