/*
 * Builds the tour's script as a list of polled steps and runs it against the world, printing what
 * changes as a timeline. run() sets its cursors to the present, opens the first scene, then
 * alternates a step's poll, observe() and one world frame until the step is done, fails or runs
 * out of time. observe() compares the world with those cursors and the remembered watch states, so
 * calling it often repeats nothing; it also starts and closes the level records that print_table()
 * lists. The factories in namespace tour return closures that act through the Tour passed to them.
 */
#include "app/tour.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <ostream>
#include <utility>

#include "app/scenario.h"
#include "app/scenario_lookup.h"
#include "app/tour_playthroughs.h"
#include "platform/registry.h"
#include "platform/widgets.h"
#include "runtime/world.h"

namespace app {

using Progress = TourStep::Progress;

// The script ------------------------------------------------------------------------

TourPlan default_tour(const Playthroughs& by_input) {
  using namespace tour;
  TourPlan plan;
  plan.title = "Haunted House, headless tour";
  plan.first_scene = "Splash";
  plan.watches = {
      {{"GameManager", "story", {}}},
      {{"UIManager", "objectives", {}}},
      {{"UIManager", "winPanel", {}}},
      {{"UIManager", "GameOverPanel", {}}},
      {{"UIManager", "pausePanel", {}}},
      {{"UIManager", "skipLvlPanel", {}}},
      {{"GameManager", "loading", {}}},  // the in-level loading panel is the manager's, not the HUD's
      {{"GameManager", "player", {}}, "switched on", "switched off"},
      {{"GameManager", "butcher", {}}, "switched on", "switched off"},
  };
  plan.sliders = {{{"LevelSelection", "sliderBar", {}}, "loading progress bar"}};
  plan.win_panel = {"UIManager", "winPanel", {}};
  plan.lose_panel = {"UIManager", "GameOverPanel", {}};

  // Notes become steps that finish on their first poll, so they are printed right after the first
  // scene opens, before any further frame runs.
  for (const std::string& note : by_input.notes) plan.steps.push_back(say(note));
  // A press is done as soon as it has queued its click, so the three menu presses are polled back
  // to back with no frame between them. The wait for LevelSelection is what lets frames run again.
  plan.steps.insert(plan.steps.end(),
                    {
                        wait_for_scene("MainMenu"),
                        press({"", "Canvas/MoreGames", {}}, "MenuManager", "moreGames"),
                        press({"", "Canvas/RateUs", {}}, "MenuManager", "rateUs"),
                        press({"", "Canvas/Play", {}}, "MenuManager", "play"),
                        wait_for_scene("LevelSelection"),
                        press({"LevelSelection", "levels", {0}}, "LevelSelection", "Play"),
                        wait_for_scene("GamePlay"),
                    });
  constexpr int last_level = 9;
  for (int level = 0; level <= last_level; ++level) {
    // From level 1 on, the scene is already GamePlay when this step begins, so wait_for_scene
    // would be done at once while the old level is still up. Only a counted scene change tells the
    // new level from the old.
    if (level > 0) plan.steps.push_back(wait_for_new_scene("GamePlay"));
    const auto playthrough = by_input.by_level.find(level);
    if (playthrough != by_input.by_level.end()) {
      plan.steps.push_back(play_by_input(playthrough->second));
    } else {
      // No playthrough wins this level by input yet: its opening is played
      // as a person would, then the win is called.
      if (level == 0) {
        // Level 0 alone has its story waited for and dismissed; the objectives panel awaited next
        // is common to the levels won by call.
        plan.steps.insert(plan.steps.end(), {wait_until_shown({"GameManager", "story", {}}), play_for(1.0),
                                             press({"soryTeller", "Continue", {}}, "soryTeller", "continueBtn")});
      }
      plan.steps.insert(plan.steps.end(),
                        {wait_until_shown({"UIManager", "objectives", {}}), play_for(1.0),
                         press({"UIManager", "ok", {}}, "UIManager", "onCloseObjectives"), play_for(2.0),
                         win_by_call(level)});
    }
    // Both ways of playing meet here: a playthrough or a call that leaves the win panel hidden
    // ends the tour at this step's time limit instead of moving on to the next level.
    plan.steps.push_back(wait_until_shown(plan.win_panel));
    plan.steps.push_back(play_for(1.0));
    if (level < last_level) {
      // The indexes walk down from the panel: {0, 0} is the first child of its first child, {0, 1}
      // the second child of that same first child. The last level leaves through the latter, as
      // the script has no level after it.
      plan.steps.push_back(press({"UIManager", "winPanel", {0, 0}}, "GameManager", "nextLevel"));
    } else {
      plan.steps.push_back(press({"UIManager", "winPanel", {0, 1}}, "GameManager", "MainMenu"));
    }
  }
  plan.steps.push_back(wait_for_scene("MainMenu"));
  return plan;
}

std::string default_playthrough_dir() { return HAUNTED_DEFAULT_PLAYTHROUGHS; }

// The runner ------------------------------------------------------------------------

std::string TourObject::describe() const {
  // For component "UIManager", field "winPanel" and children {0, 1} this gives
  // "UIManager.winPanel/#0/#1"; without a component the text starts with the bare path.
  std::string out = component.empty() ? field : component + "." + field;
  for (std::size_t c : children) out += "/#" + std::to_string(c);
  return out;
}

Tour::Tour(runtime::World& world, std::ostream& out) : world_(world), out_(out) {}

int Tour::run(const TourPlan& plan) {
  plan_ = &plan;
  watch_states_.assign(plan.watches.size(), -1);
  slider_values_.assign(plan.sliders.size(), std::numeric_limits<float>::quiet_NaN());
  // The cursors start at the world's present totals, so log lines, ad requests and addresses from
  // before the run are not reported as events.
  seen_log_lines_ = world_.log().written();
  seen_ads_ = world_.ads().requests().size();
  seen_addresses_ = world_.device().opened_addresses().size();
  seen_scene_changes_ = world_.scene_changes();
  levels_opened_.clear();
  records_.clear();
  refusal_.clear();

  out_ << (plan.title.empty() ? std::string("tour") : plan.title) << " from scene " << plan.first_scene
       << ". Columns: [game time] scene, level being played ('-' outside GamePlay), event\n";
  say("opening " + plan.first_scene);
  if (!world_.open_scene(plan.first_scene)) {
    observe();  // prints the refusal from the log
    missing("the scene '" + plan.first_scene + "' could not be opened");
    return 1;
  }
  // Prints the scene opening and takes the first watch states before step 1 is polled, so that
  // changes made by that step are seen as changes.
  observe();

  int result = 0;
  for (std::size_t i = 0; i < plan.steps.size() && result == 0; ++i) {
    const TourStep& step = plan.steps[i];
    step_began_ = world_.clock().unscaled_time();
    step_scene_changes_ = world_.scene_changes();
    while (true) {
      // The poll comes before the time check, so a condition that became true in the last allowed
      // frame still counts as done.
      const Progress progress = step.poll(*this);
      observe();  // what the step's own action changed, at the time it did
      // A refusal outranks the step's own answer: even a step that reports done ends the tour if a
      // load was refused meanwhile.
      if (progress == Progress::failed || stopped_by_refusal()) {
        result = 1;
        break;
      }
      if (progress == Progress::done) break;
      // The small slack absorbs rounding in the summed frame times: with a limit of 30, a sum of
      // 29.9999999999 already counts as reached.
      if (seconds_in_step() >= step.limit_seconds - 1e-9) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", step.limit_seconds);
        say("gave up: " + step.label + " did not happen within " + limit + " s");
        result = 1;
        break;
      }
      world_.step();
      observe();
      // Checked again after the frame so that the step is not polled, and cannot act, once a load
      // has been refused.
      if (stopped_by_refusal()) {
        result = 1;
        break;
      }
    }
    if (result != 0) say("stopped at step " + std::to_string(i + 1) + " of " + std::to_string(plan.steps.size()));
  }

  std::string levels;
  for (int level : levels_opened_) levels += (levels.empty() ? "" : ", ") + std::to_string(level);
  char summary[160];
  std::snprintf(summary, sizeof summary, "%s after %.2f s of game time, %llu frames: ", result == 0 ? "done" : "failed",
                world_.clock().time(), static_cast<unsigned long long>(world_.clock().frame_count()));
  say(std::string(summary) + std::to_string(world_.scene_changes()) + " scenes opened, levels played: " +
      (levels.empty() ? "none" : levels) + ", " + std::to_string(world_.ads().requests().size()) + " ad requests");
  // A level still open when the run ends has only its starting readings; closing it here gives its
  // table row real totals up to this moment.
  close_level();
  print_table();
  // Without a plan, a later catch_up() still reports scenes, log lines, ad requests and addresses,
  // but looks at no panels, watches or sliders.
  plan_ = nullptr;
  return result;
}

// Changes only the record of the level now open. Records are started by observe(), so a call made
// before GamePlay has been observed, or after its record was closed, does nothing.
void Tour::level_played_as(std::string how) {
  if (!records_.empty() && records_.back().open) records_.back().how = std::move(how);
}

// Turns the readings taken at the opening into differences. The `open` flag makes a second call
// harmless: the one at the end of run() does not stretch a level that a scene change has already
// closed.
void Tour::close_level() {
  if (records_.empty() || !records_.back().open) return;
  LevelRecord& r = records_.back();
  r.open = false;
  r.game_time = world_.clock().time() - r.began;
  r.frames = world_.clock().frame_count() - r.first_frame;
  r.ad_requests = world_.ads().requests().size() - r.first_ad;
}

void Tour::print_table() {
  if (records_.empty()) return;
  // The column is at least as wide as its heading "played", 6 characters, and grows with the
  // longest entry: "by calling GameManager.gameWinPanel" makes it 35.
  std::size_t how_width = 6;
  for (const LevelRecord& r : records_) how_width = std::max(how_width, r.how.size());
  char line[320];
  std::snprintf(line, sizeof line, "%-5s  %-12s  %-*s  %10s  %7s  %11s\n", "level", "result", static_cast<int>(how_width),
                "played", "game time", "frames", "ad requests");
  out_ << line;
  for (const LevelRecord& r : records_) {
    // The time takes 9 characters plus the "s", which matches the 10 of its heading.
    std::snprintf(line, sizeof line, "%-5d  %-12s  %-*s  %9.2fs  %7llu  %11zu\n", r.level, r.result.c_str(),
                  static_cast<int>(how_width), r.how.c_str(), r.game_time, static_cast<unsigned long long>(r.frames),
                  r.ad_requests);
    out_ << line;
  }
}

void Tour::say(std::string_view what) { event("tour: " + std::string(what)); }

Progress Tour::missing(std::string_view what) {
  say("missing: " + std::string(what));
  return Progress::failed;
}

// Names are looked up afresh on each call and no pointer is kept, because objects go away with
// their scene. `why` may be null, as it is for the callers in observe(), which treat a missing
// object as an ordinary state.
platform::GameObject* Tour::resolve(const TourObject& object, std::string* why) const {
  if (object.component.empty()) {
    scenario_detail::ObjectRef ref;
    ref.path = object.field;
    ref.children = object.children;
    std::string error;
    platform::GameObject* found = scenario_detail::resolve(world_, ref, error);
    if (found == nullptr && why != nullptr) *why = error;
    return found;
  }
  const platform::Component* owner = first_component(world_, object.component);
  if (owner == nullptr) {
    if (why != nullptr) *why = "no live " + object.component + " in " + world_.current_scene();
    return nullptr;
  }
  platform::GameObject* found = referenced_object(world_, *owner, object.field, std::nullopt, why);
  // Each index applies to the object the previous one led to. It is checked against the child
  // count before use, and the message names the parent at which the walk ended.
  for (std::size_t i = 0; found != nullptr && i < object.children.size(); ++i) {
    if (object.children[i] >= found->child_count()) {
      if (why != nullptr) *why = "'" + found->path() + "' has no child " + std::to_string(object.children[i]);
      return nullptr;
    }
    found = &found->child(static_cast<std::ptrdiff_t>(object.children[i]));
  }
  return found;
}

// Based on unscaled time, so it keeps growing while the game is paused with time scale 0, when a
// scaled clock would stand still and the limit would not be reached.
double Tour::seconds_in_step() const { return world_.clock().unscaled_time() - step_began_; }

std::uint64_t Tour::scene_changes_in_step() const { return world_.scene_changes() - step_scene_changes_; }

// The level stored when GamePlay opened: a win stores the next level while
// the won one is still on screen, and that is not the level being played.
std::string Tour::level_column() const {
  if (world_.current_scene() != "GamePlay" || levels_opened_.empty()) return "-";
  return std::to_string(levels_opened_.back());
}

// Waiting out the step's limit after a refused load would only end in "gave
// up" with the reason scrolled far away: the tour stops on the loader's word.
bool Tour::stopped_by_refusal() {
  // Relies on observe() having read the log first, since that is where refusal_ is filled. It
  // stays set until the next run() clears it.
  if (refusal_.empty()) return false;
  say("stopped: a scene load was refused: " + refusal_);
  return true;
}

void Tour::event(std::string_view text) {
  // The head has a fixed buffer, so a very long scene name is cut there; the event text is
  // streamed separately and printed whole.
  char head[64];
  std::snprintf(head, sizeof head, "[%7.2fs] %-15s %-3s ", world_.clock().time(), world_.current_scene().c_str(),
                level_column().c_str());
  out_ << head << text << '\n';
}

void Tour::observe() {
  // Handled before everything else because it starts the level record and number that the lines
  // printed below carry in their level column.
  if (world_.scene_changes() != seen_scene_changes_) {
    seen_scene_changes_ = world_.scene_changes();
    // Watched objects of the old scene are gone; only what the new one shows is news.
    watch_states_.assign(watch_states_.size(), -1);
    // NaN is unequal to every number, itself included, so the first reading in the new scene is
    // printed whatever it is, even 0.
    slider_values_.assign(slider_values_.size(), std::numeric_limits<float>::quiet_NaN());
    // Must come before the new record is added, since it works on the last record in the list.
    close_level();
    if (world_.current_scene() == "GamePlay") {
      levels_opened_.push_back(world_.preferences().get_int("CurrentLevel"));
      LevelRecord record;
      record.level = levels_opened_.back();
      record.began = world_.clock().time();
      record.first_frame = world_.clock().frame_count();
      record.first_ad = world_.ads().requests().size();
      records_.push_back(std::move(record));
    }
    event("scene " + world_.current_scene() + " opened");
  }
  const auto& log = world_.log();
  // Lines are numbered from the log's start, and dropped() is the number of the oldest one kept.
  // With 40 seen and 100 dropped, 60 lines are reported lost and the cursor jumps to 100, which is
  // then index 0 of lines(). Without the jump the subtraction below would wrap around.
  if (seen_log_lines_ < log.dropped()) {
    event("log: " + std::to_string(log.dropped() - seen_log_lines_) + " lines dropped (the log keeps the last " +
          std::to_string(log.capacity()) + ")");
    seen_log_lines_ = log.dropped();
  }
  for (; seen_log_lines_ < log.written(); ++seen_log_lines_) {
    const std::string& text = log.lines()[static_cast<std::size_t>(seen_log_lines_ - log.dropped())].text;
    event("log: " + text);
    // The world's one line for a refused scene file (runtime/world.cpp).
    static constexpr std::string_view refused = "scene load refused: ";
    // rfind from position 0 tests for a prefix only. The first refusal is kept, so later ones do
    // not replace the message the tour stops with.
    if (refusal_.empty() && text.rfind(refused, 0) == 0) refusal_ = text.substr(refused.size());
  }
  const auto& requests = world_.ads().requests();
  for (; seen_ads_ < requests.size(); ++seen_ads_) event("ad request: " + requests[seen_ads_].kind);
  const auto& addresses = world_.device().opened_addresses();
  for (; seen_addresses_ < addresses.size(); ++seen_addresses_) event("opened address: " + addresses[seen_addresses_]);
  if (plan_ == nullptr) return;
  // The result is settled once: after "won" or "lost" is stored, panels shown later in the same
  // level do not change it. The win panel is asked first, so it decides if both are up.
  if (!records_.empty() && records_.back().open && records_.back().result == "not finished") {
    const auto shown = [this](const TourObject& o) {
      // An empty field means that the plan names no such panel.
      if (o.field.empty()) return false;
      const platform::GameObject* object = resolve(o, nullptr);
      return object != nullptr && object->active_in_hierarchy();
    };
    if (shown(plan_->win_panel)) records_.back().result = "won";
    else if (shown(plan_->lose_panel)) records_.back().result = "lost";
  }
  for (std::size_t i = 0; i < plan_->watches.size(); ++i) {
    const TourWatch& watch = plan_->watches[i];
    const platform::GameObject* object = resolve(watch.object, nullptr);
    const int now = object == nullptr ? -1 : (object->active_in_hierarchy() ? 1 : 0);
    const int before = watch_states_[i];
    // Stored even when nothing is printed, so the next look compares with the true state: unknown
    // to off is silent, and the following off to on prints the on word.
    watch_states_[i] = now;
    // An object that cannot be found makes no event. If it was on, vanishes and comes back on, the
    // on word is printed again, because its state was unknown in between.
    if (now == -1 || now == before) continue;
    // Objects that start hidden are not news; objects that start shown are.
    if (before == -1 && now == 0) continue;
    event(watch.object.describe() + " " + (now == 1 ? watch.on_word : watch.off_word));
  }
  for (std::size_t i = 0; i < plan_->sliders.size(); ++i) {
    const platform::GameObject* object = resolve(plan_->sliders[i].object, nullptr);
    const auto* slider = object != nullptr ? object->get_component<platform::Slider>() : nullptr;
    if (slider == nullptr || !object->active_in_hierarchy()) continue;
    // Compares the exact value, not the printed one, so a move from 0.501 to 0.502 gives two lines
    // that both read 0.50.
    if (slider->value == slider_values_[i]) continue;
    slider_values_[i] = slider->value;
    char value[32];
    std::snprintf(value, sizeof value, "%.2f", slider->value);
    event(plan_->sliders[i].label + " at " + value);
  }
}

// Building blocks -------------------------------------------------------------------

namespace tour {

namespace {

// Calls `operation` on `component`, saying so; fails when the class lacks it.
Progress call_on(Tour& t, platform::Component& component, const std::string& operation, const platform::Arg& arg) {
  const platform::ClassInfo* info = component.class_info();
  // The name is checked before the call so that a misspelt operation fails the step, with a
  // suggestion where class information exists.
  if (info == nullptr || info->operation(operation) == nullptr) {
    return t.missing(component.class_name() + " has no operation " + operation +
                     (info != nullptr ? info->suggest_operation(operation) : ""));
  }
  const std::string shown_arg = platform::describe_arg(arg);
  t.say("calling " + component.class_name() + "." + operation + "(" + shown_arg + ")");
  // A failure inside is logged by the engine and shows up as a log event.
  platform::call_operation(component, operation, arg);
  // Done means that the call was made; whether it had its effect is left to a later waiting step.
  return Progress::done;
}

}  // namespace

TourStep wait_for_scene(std::string scene) {
  // The label is built before the lambda because the capture moves the name away. The other
  // factories follow the same order.
  const std::string label = "scene " + scene;
  return {label, [scene = std::move(scene)](Tour& t) {
            return t.world().current_scene() == scene ? Progress::done : Progress::waiting;
          }};
}

TourStep wait_for_new_scene(std::string scene) {
  const std::string label = "a new " + scene;
  return {label, [scene = std::move(scene)](Tour& t) {
            // Both tests are needed: the count alone would accept any other scene, the name alone
            // the old one. Passing through another scene on the way does no harm.
            return t.scene_changes_in_step() > 0 && t.world().current_scene() == scene ? Progress::done
                                                                                       : Progress::waiting;
          }};
}

TourStep wait_until_shown(TourObject object) {
  const std::string label = object.describe() + " shown";
  return {label, [object = std::move(object)](Tour& t) {
            std::string why;
            const platform::GameObject* o = t.resolve(object, &why);
            // The component may come up a frame late; only its absence at the
            // time-out counts, and the time-out says what was awaited.
            return o != nullptr && o->active_in_hierarchy() ? Progress::done : Progress::waiting;
          }};
}

TourStep play_for(double seconds) {
  char label[48];
  // The limit is the wished time plus 30, so 2 s of play gets a limit of 32 and the step's own
  // condition is met first.
  std::snprintf(label, sizeof label, "%g s of play", seconds);
  return {label,
          [seconds](Tour& t) { return t.seconds_in_step() >= seconds - 1e-9 ? Progress::done : Progress::waiting; },
          seconds + 30.0};
}

TourStep win_by_call(int level) {
  const std::string label = "win level " + std::to_string(level) + " by calling GameManager.gameWinPanel";
  // `level` goes into the text only; the call reaches the first live GameManager, whichever level
  // is open.
  return {label, [level](Tour& t) {
            t.level_played_as("by calling GameManager.gameWinPanel");
            t.say("level " + std::to_string(level) +
                  ": won by calling GameManager.gameWinPanel (no playthrough wins it by input yet)");
            platform::Component* c = first_component(t.world(), "GameManager");
            if (c == nullptr) return t.missing("no live GameManager in " + t.world().current_scene());
            return call_on(t, *c, "gameWinPanel", {});
          }};
}

TourStep say(std::string text) {
  return {"say", [text = std::move(text)](Tour& t) {
            t.say(text);
            return Progress::done;
          }};
}

TourStep call(std::string component, std::string operation, platform::Arg arg) {
  const std::string label = "call " + component + "." + operation;
  return {label, [component = std::move(component), operation = std::move(operation), arg = std::move(arg)](Tour& t) {
            // Looked up when polled, not when the script is built, since the component may belong
            // to a scene that is not open yet.
            platform::Component* c = first_component(t.world(), component);
            if (c == nullptr) return t.missing("no live " + component + " in " + t.world().current_scene());
            return call_on(t, *c, operation, arg);
          }};
}

TourStep call_or(std::string component, std::string operation, platform::Arg arg, TourStep otherwise) {
  const std::string label = "call " + component + "." + operation + " or " + otherwise.label;
  return {label, [component = std::move(component), operation = std::move(operation), arg = std::move(arg),
                  otherwise = std::move(otherwise)](Tour& t) {
            platform::Component* c = first_component(t.world(), component);
            if (c != nullptr) return call_on(t, *c, operation, arg);
            t.say("no " + component + " in " + t.world().current_scene() + ", so: " + otherwise.label);
            // Runs inside this step: its answer is passed on, but its own limit_seconds is not
            // consulted, and this step keeps the default limit.
            return otherwise.poll(t);
          }};
}

TourStep load_scene(std::string scene) {
  const std::string label = "load " + scene;
  return {label, [scene = std::move(scene)](Tour& t) {
            t.say("loading " + scene);
            // The step is done once the load is requested, so a script that needs the new scene
            // must follow it with a wait.
            t.world().load(scene);
            return Progress::done;
          }};
}

// The level column is read from "CurrentLevel" when GamePlay opens, so storing that key affects
// the timeline only if it comes before the load.
TourStep set_preference(std::string key, int value) {
  const std::string label = "store " + key + " = " + std::to_string(value);
  return {label, [key = std::move(key), value](Tour& t) {
            t.say("storing " + key + " = " + std::to_string(value));
            t.world().preferences().set_int(key, value);
            return Progress::done;
          }};
}

TourStep all_of(std::string label, std::vector<TourStep> steps) {
  return {std::move(label), [steps = std::move(steps)](Tour& t) {
            for (const auto& step : steps) {
              const Progress p = step.poll(t);
              // A step that would wait is turned into a failure, because another poll would start
              // from the first step again and repeat what the earlier ones did.
              if (p != Progress::done)
                return p == Progress::failed ? p : t.missing(step.label + " did not finish at once");
            }
            return Progress::done;
          }};
}

TourStep press(TourObject button, std::string component, std::string operation) {
  const std::string label = "press " + button.describe() + " or call " + component + "." + operation;
  return {label,
          [button = std::move(button), component = std::move(component), operation = std::move(operation)](Tour& t) {
            std::string why;
            platform::GameObject* object = t.resolve(button, &why);
            // The button may sit on a child of the referenced object; it is
            // found even while hidden, so that the click is tried and the
            // engine logs why it was ignored.
            platform::Button* widget =
                object != nullptr ? object->get_component_in_children<platform::Button>(true) : nullptr;
            // Done means that the click is queued, not that the button reacted. The fallback call
            // is for a missing Button only, not for a click without effect.
            if (widget != nullptr) {
              t.say("clicking " + widget->game_object().path());
              t.world().queue_click(widget->game_object());
              return Progress::done;
            }
            // At this point `why` holds the lookup's message if the object was not found;
            // otherwise it is filled here, so the lines below have a reason to print either way.
            if (object != nullptr) why = "no Button on or under '" + object->path() + "'";
            platform::Component* c = first_component(t.world(), component);
            if (c == nullptr) return t.missing(why + ", and no live " + component);
            t.say(why);
            return call_on(t, *c, operation, {});
          }};
}

}  // namespace tour

}  // namespace app
