/*
 * Carries out a scenario's steps one by one in a live world, counting expectations and printing a
 * line for what goes wrong. run() hands each step to run_step(), which evaluates expectations
 * itself and leaves the other kinds to perform(). The bool that comes back says whether the run
 * may go on: a missed expect is counted and the run continues, while a missed until or a step that
 * cannot be done ends it. The world, the marks and the remembered ad result carry over from step
 * to step, so the order of steps matters.
 */
#include "app/scenario_steps.h"

#include <ostream>

#include "app/scenario_lookup.h"
#include "app/scenario_moves.h"
#include "app/scenario_press.h"
#include "app/scenario_values.h"
#include "platform/registry.h"
#include "platform/widgets.h"
#include "runtime/world.h"

namespace app::scenario_detail {

void Session::run(const Scenario& scenario) {
  for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
    const Step& step = scenario.steps[i];
    if (!run_step(i, step)) {
      // With 5 steps and a stop at index 1, 5 - 1 - 1 = 3 are left. A stop at the last step leaves
      // 0 and prints no extra line.
      const std::size_t left = scenario.steps.size() - i - 1;
      if (left > 0) {
        out_ << label_ << ": stopped at step " << i << "; " << left << (left == 1 ? " later step" : " later steps")
             << " not run\n";
      }
      return;
    }
  }
}

// Raises the count so that failed() is not 0 even though no step ran.
void Session::fail_setup(const std::string& message) {
  out_ << label_ << ": " << message << '\n';
  ++failed_;
}

// Prints without counting; callers raise failed_ themselves. Step numbers start at 0.
void Session::report(std::size_t index, const Step& step, const std::string& message) {
  out_ << label_ << ": step " << index << " (" << step.describe() << "): " << message << '\n';
}

bool Session::run_step(std::size_t index, const Step& step) {
  using Kind = Step::Kind;
  switch (step.kind) {
    case Kind::expect: {
      const Verdict v = evaluate(world_, marks_, step.expectation);
      if (v.ok) {
        ++passed_;
      } else {
        ++failed_;
        report(index, step, v.error.empty() ? "expected " + v.expected + ", got " + v.got : v.error);
      }
      // True even after a miss, so one run can report several missed expectations.
      return true;
    }
    case Kind::until: {
      // Checked before every frame, so an expectation that already holds costs no frame.
      const double end = world_.clock().unscaled_time() + step.seconds;
      // With 0 seconds the expectation is evaluated once and no frame runs. With 0.04 s and frames
      // of 0.02 s it is evaluated at 0, 0.02 and 0.04.
      while (true) {
        const Verdict v = evaluate(world_, marks_, step.expectation);
        if (v.ok) {
          ++passed_;
          return true;
        }
        // Tested after the evaluation, so the state at the deadline itself still counts. The 1e-9
        // absorbs rounding: ten frames of 0.1 s can add up to 0.9999999999999999, which would
        // otherwise cost one more frame.
        if (world_.clock().unscaled_time() >= end - 1e-9) {
          ++failed_;
          const std::string within = " within " + format_number(step.seconds) + " s";
          // An error does not end the wait, since a later frame may clear it; what gets reported
          // is the last verdict.
          report(index, step,
                 v.error.empty() ? "expected " + v.expected + within + ", got " + v.got
                                 : "not reached" + within + ": " + v.error);
          return false;
        }
        world_.step();
      }
    }
    default: {
      std::string error;
      if (perform(step, error)) return true;
      ++failed_;
      report(index, step, error);
      return false;
    }
  }
}

// False comes with `error` filled in for run_step() to report. True means the step was carried
// out, not that it had an effect: a drag on a hidden slider also returns true.
bool Session::perform(const Step& step, std::string& error) {
  using Kind = Step::Kind;
  switch (step.kind) {
    case Kind::frames:
      world_.step_frames(step.frames);
      return true;
    case Kind::seconds:
      world_.step_seconds(step.seconds);
      return true;
    case Kind::call: {
      platform::Component* c = component_for(world_, step.object, step.component, error);
      if (c == nullptr) return false;
      platform::Arg arg = step.arg;
      // The argument object is looked up when the step runs, so earlier steps may have created it.
      // With no arg_object a null reference is passed; one that is given but cannot be resolved
      // fails the step.
      if (step.arg_kind == platform::ArgKind::object) {
        platform::GameObject* target = nullptr;
        if (step.arg_object) {
          target = resolve(world_, *step.arg_object, error);
          if (target == nullptr) return false;
        }
        arg = platform::Ref<platform::GameObject>(target);
      }
      // A failure inside the operation is the engine's to log, as for any
      // binding; scenarios look for it with a log expectation.
      platform::call_operation(*c, step.operation, arg);
      return true;
    }
    case Kind::click:
    case Kind::pointer_down:
    case Kind::pointer_up: {
      platform::GameObject* object = resolve(world_, *step.object, error);
      if (object == nullptr) return false;
      if (step.kind == Kind::click) {
        world_.queue_click(*object);
      } else if (step.kind == Kind::pointer_down) {
        world_.queue_pointer_down(*object, step.pointer_event);
      } else {
        world_.queue_pointer_up(*object, step.pointer_event);
      }
      // The event is only queued above; this frame lets the world handle it before the next step
      // looks.
      world_.step();
      return true;
    }
    // Touches, mouse, axes and buttons set input state and run no frame here, so several such
    // steps in a row act together on the next frame.
    case Kind::touches:
      world_.input().set_touches(step.touches);
      return true;
    case Kind::mouse:
      world_.input().set_mouse_position(step.mouse);
      return true;
    case Kind::axes:
      for (const auto& [name, value] : step.axes) world_.input().set_axis(name, value);
      return true;
    case Kind::button:
      for (const auto& [name, held] : step.buttons) world_.input().set_button(name, held);
      return true;
    case Kind::time_scale:
      world_.clock().set_time_scale(step.number);
      return true;
    case Kind::set_active: {
      platform::GameObject* object = resolve(world_, *step.object, error);
      if (object == nullptr) return false;
      object->set_active(step.flag);
      return true;
    }
    case Kind::ads: {
      auto& ads = world_.ads();
      if (step.ads.rewarded_available) ads.set_rewarded_available(*step.ads.rewarded_available);
      if (step.ads.rewarded_delay_frames) ads.set_rewarded_delay_frames(*step.ads.rewarded_delay_frames);
      // The service sets the result as a pair; keep the half not given.
      if (step.ads.rewarded_completed) rewarded_completed_ = *step.ads.rewarded_completed;
      if (step.ads.rewarded_advertiser) rewarded_advertiser_ = *step.ads.rewarded_advertiser;
      // A step that changes just the delay leaves the result alone. If one step gives completed =
      // false and a later one gives only an advertiser, the service gets false with the new
      // advertiser.
      if (step.ads.rewarded_completed || step.ads.rewarded_advertiser) {
        ads.set_rewarded_result(rewarded_completed_, rewarded_advertiser_);
      }
      return true;
    }
    case Kind::log:
      out_ << label_ << ": " << step.text << '\n';
      return true;
    case Kind::mark:
      // Records how many ad requests and log lines there are at this point. Using the same name
      // again replaces the earlier mark.
      marks_[step.text] = Mark{world_.ads().requests().size(), world_.log().written()};
      return true;
    case Kind::drag_slider: {
      platform::GameObject* object = resolve(world_, *step.object, error);
      if (object == nullptr) return false;
      auto* slider = object->get_component<platform::Slider>();
      // A missing Slider fails the step, while a hidden one only leaves a log line.
      if (slider == nullptr) {
        error = "'" + object->path() + "' has no Slider";
        return false;
      }
      // As with a click, a slider that is not shown cannot be dragged.
      if (slider->runs()) {
        slider->set_value_from_user(step.number);
      } else {
        world_.log().write("drag on '" + object->path() + "' ignored: the slider is not shown");
      }
      world_.step();
      return true;
    }
    case Kind::load_scene: {
      // Both counts must be taken before load(), as they are compared with the state after it.
      const std::size_t log_before = world_.log().lines().size();
      const std::uint64_t changes = world_.scene_changes();
      world_.load(step.text);
      world_.step();
      // Both tests are needed. The name alone would pass if the scene was already current and the
      // load failed; the count alone would pass if another scene came up.
      if (world_.scene_changes() == changes || world_.current_scene() != step.text) {
        error = "cannot open scene '" + step.text + "'";
        // The old size is the index of the first line added since, which is given as the reason.
        if (world_.log().lines().size() > log_before) error += ": " + world_.log().lines()[log_before].text;
        return false;
      }
      return true;
    }
    case Kind::set_preference: {
      auto& prefs = world_.preferences();
      // Any type other than "int" and "float" is treated as a string, and get() throws if the JSON
      // value is of another kind.
      if (step.value_type == "int") {
        prefs.set_int(step.text, step.value.get<int>());
      } else if (step.value_type == "float") {
        prefs.set_float(step.text, step.value.get<float>());
      } else {
        prefs.set_string(step.text, step.value.get<std::string>());
      }
      return true;
    }
    case Kind::look_at:
    case Kind::walk_to:
    case Kind::look_up:
      return perform_move(world_, step, error);
    case Kind::press_at:
      return perform_press(world_, step, error);
    // run_step() handles these two itself and does not pass them here.
    case Kind::until:
    case Kind::expect:
      break;
  }
  return true;
}

}  // namespace app::scenario_detail
