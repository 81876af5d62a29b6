/*
 * Judges one expectation against the live world and returns a verdict: met or not, both sides as
 * text, or an error when the check could not be made. The switch first finds the subject through
 * resolve or component_for, which write their message straight into the verdict, so a null result
 * just returns it. Most kinds then pass the value they read to the shared compare lambda, while
 * log, address, rotation and limit checks fill the verdict in themselves. A mark named by the
 * expectation must already be in the marks map, because at() throws for an unknown name.
 */
#include "app/scenario_expectations.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/scenario_lookup.h"
#include "app/scenario_values.h"
#include "platform/animator.h"
#include "platform/audio_source.h"
#include "platform/math.h"
#include "platform/registry.h"
#include "platform/widgets.h"
#include "runtime/world.h"

namespace app::scenario_detail {

namespace {

std::uint64_t log_start(const Marks& marks, const Expectation& e) {
  return e.mark.empty() ? 0 : marks.at(e.mark).log_lines;
}

// A vector as reports show it: float noise such as -0 or 6e-08 reads 0.
json shown_vector(const glm::dvec3& v) {
  json out = json::array();
  for (int i = 0; i < 3; ++i) out.push_back(std::fabs(v[i]) < 1e-5 ? 0.0 : v[i]);
  return out;
}

}  // namespace

Verdict evaluate(runtime::World& world, const Marks& marks, const Expectation& e) {
  using Kind = Expectation::Kind;
  Verdict v;
  // Writes into the captured verdict as well as returning a copy, so a caller may ignore the
  // result and go on editing v, as the near match does. A tolerance of 0 asks for an exact match.
  auto compare = [&](const json& got, double tolerance) {
    v.expected = show(e.expected);
    v.got = show(got);
    v.ok = same(e.expected, got, tolerance);
    return v;
  };
  auto object = [&]() -> platform::GameObject* { return resolve(world, *e.object, v.error); };
  switch (e.kind) {
    case Kind::scene:
      return compare(world.current_scene(), 0.0);
    case Kind::active: {
      platform::GameObject* o = object();
      if (o == nullptr) return v;
      return compare(e.self ? o->active_self() : o->active_in_hierarchy(), 0.0);
    }
    case Kind::exists: {
      std::string ignored;
      // Not finding the object is an answer here, not an error, so the message goes to a throwaway
      // string and v.error stays empty.
      return compare(resolve(world, *e.object, ignored) != nullptr, 0.0);
    }
    case Kind::field: {
      platform::Component* c = component_for(world, e.object, e.component, v.error);
      if (c == nullptr) return v;
      // A component may have no class info. It then fails like an unknown field, but without a
      // suggested name.
      const platform::FieldInfo* field = c->class_info() != nullptr ? c->class_info()->field(e.name) : nullptr;
      if (field == nullptr) {
        v.error = c->class_name() + " on '" + c->game_object().path() + "' has no field '" + e.name + "'" +
                  (c->class_info() != nullptr ? c->class_info()->suggest_field(e.name) : "");
        return v;
      }
      const json got = field->write(*c);
      // Only a near match uses the expectation's own tolerance, and it adds that to the expected
      // text so the report shows how close was close enough. Other matches get a fixed 1e-4.
      if (e.match == Match::near) {
        compare(got, e.tolerance);
        v.expected += " (within " + format_number(e.tolerance) + ")";
        return v;
      }
      return compare(got, 1e-4);
    }
    case Kind::animator: {
      platform::Animator* animator = nullptr;
      if (e.object) {
        platform::GameObject* o = object();
        if (o == nullptr) return v;
        animator = o->get_component<platform::Animator>();
        if (animator == nullptr) {
          v.error = "'" + o->path() + "' has no Animator";
          return v;
        }
      } else {
        const auto all = world.find_all<platform::Animator>();
        if (all.empty()) {
          v.error = "no live Animator component";
          return v;
        }
        animator = all.front();
      }
      const platform::AnimatorParameter* p = animator->find(e.name);
      if (p == nullptr) {
        v.error = "the Animator on '" + animator->game_object().path() + "' has no parameter '" + e.name + "'";
        return v;
      }
      using PK = platform::AnimatorParameter::Kind;
      switch (p->kind) {
        // A trigger is kept in the same flag as a boolean, so both are compared as true or false.
        case PK::boolean:
        case PK::trigger:
          return compare(p->flag, 0.0);
        case PK::integer:
          return compare(p->integer, 1e-4);
        case PK::number:
          return compare(p->number, 1e-4);
      }
      return v;
    }
    case Kind::text: {
      platform::GameObject* o = object();
      if (o == nullptr) return v;
      const auto* text = o->get_component<platform::Text>();
      if (text == nullptr) {
        v.error = "'" + o->path() + "' has no Text";
        return v;
      }
      if (e.match == Match::contains) {
        v.expected = "a text containing " + show(e.expected);
        v.got = show(text->text);
        v.ok = text->text.find(e.expected.get<std::string>()) != std::string::npos;
        return v;
      }
      return compare(text->text, 0.0);
    }
    case Kind::preference: {
      const platform::PreferenceStore& store = world.preferences();
      // Presence is checked before reading, so that a missing key can be told from a stored 0.
      // Apart from the int case below, a missing key compares as null: an absent float does not
      // read as 0.
      if (!store.has_key(e.name)) {
        // An absent int reads 0, so "is": 0 holds for an absent int key.
        if (e.value_type == "int" && !e.expected.is_null()) return compare(store.get_int(e.name), 0.0);
        return compare(nullptr, 0.0);
      }
      if (e.value_type == "int") return compare(store.get_int(e.name), 0.0);
      if (e.value_type == "float") return compare(store.get_float(e.name), 1e-4);
      if (e.value_type == "string") return compare(store.get_string(e.name), 0.0);
      // Reached when the key exists but value_type is none of the three types. The verdict keeps
      // its initial false, since a stored value is itself the mismatch.
      v.expected = "no value";
      v.got = "a stored value";
      return v;
    }
    case Kind::ads: {
      const auto& requests = world.ads().requests();
      const std::size_t start = e.mark.empty() ? 0 : marks.at(e.mark).ads;
      std::size_t count = 0;
      // The mark holds how many requests there were, which is also the index of the first later
      // one: with a mark of 3 and 5 requests, entries 3 and 4 are looked at.
      for (std::size_t i = start; i < requests.size(); ++i) count += requests[i].kind == e.name ? 1 : 0;
      return compare(count, 0.0);
    }
    case Kind::log: {
      const auto& log = world.log();
      const auto& lines = log.lines();
      const std::string& needle = e.expected.get_ref<const std::string&>();
      // Line numbers count every line written; the log keeps only the last ones.
      const std::uint64_t start = log_start(marks, e);
      // With 25 lines dropped, a start of 10 gives lost 15 and first 0, while a start of 40 gives
      // lost 0 and first 15. Comparing before subtracting keeps these unsigned values from
      // wrapping below zero.
      const std::uint64_t lost = log.dropped() > start ? log.dropped() - start : 0;
      const std::size_t first = static_cast<std::size_t>(std::max(start, log.dropped()) - log.dropped());
      for (std::size_t i = first; i < lines.size(); ++i) {
        if (lines[i].text.find(needle) == std::string::npos) continue;
        // The first hit settles both kinds of match: it meets a contains, and it breaks a
        // not_contains, which quotes the offending line.
        if (e.match == Match::contains) {
          v.ok = true;
          return v;
        }
        v.expected = "no log line containing " + show(needle);
        v.got = show(lines[i].text);
        return v;
      }
      const std::string dropped_note = lost == 0 ? ""
                                                 : " (and " + std::to_string(lost) +
                                                       " dropped unseen: the log keeps the last " +
                                                       std::to_string(log.capacity()) + " lines)";
      if (e.match == Match::not_contains) {
        // A dropped line might have held it: that cannot pass as absent.
        v.ok = lost == 0;
        if (!v.ok) {
          v.expected = "no log line containing " + show(needle);
          v.got = "no kept line with it" + dropped_note;
        }
        return v;
      }
      v.expected = "a log line containing " + show(needle);
      // Counts the kept lines from the start point on. It can be 0 when nothing was logged since
      // the mark, and then no last line is quoted.
      const std::size_t n = lines.size() - first;
      v.got = std::to_string(n) + (n == 1 ? " line" : " lines") + " without it" + dropped_note;
      if (n > 0) v.got += " (last: " + show(lines.back().text) + ")";
      return v;
    }
    case Kind::opened_address: {
      const auto& opened = world.device().opened_addresses();
      const std::string& needle = e.expected.get_ref<const std::string&>();
      // Takes no mark: any address opened since the world began can satisfy it.
      for (const auto& address : opened) {
        if (address.find(needle) != std::string::npos) {
          v.ok = true;
          return v;
        }
      }
      v.expected = "an opened address containing " + show(needle);
      v.got = opened.empty() ? "no address opened" : show(json(opened));
      return v;
    }
    case Kind::time_scale:
      return compare(world.clock().time_scale(), e.tolerance);
    case Kind::master_volume:
      return compare(world.mixer().master_volume(), e.tolerance);
    case Kind::position: {
      platform::GameObject* o = object();
      if (o == nullptr) return v;
      const platform::Vec3 p = o->transform().position();
      return compare(json::array({p.x, p.y, p.z}), e.tolerance);
    }
    case Kind::rotation: {
      platform::GameObject* o = object();
      if (o == nullptr) return v;
      const platform::Vec3 want{e.expected[0].get<float>(), e.expected[1].get<float>(), e.expected[2].get<float>()};
      const platform::Transform& t = o->transform();
      // Angles from atan2 in double: acos of a float cosine near 1 alone is
      // off by hundredths of a degree.
      double off = 0.0;  // degrees between what is and what was expected
      if (e.name == "forward") {
        const glm::dvec3 f(t.forward());
        const glm::dvec3 w = glm::normalize(glm::dvec3(want));
        // The cross product's length and the dot product are the sine and cosine of the angle, so
        // (0,0,1) against (1,0,0) gives atan2(1, 0), 90 degrees. The expected vector is
        // normalized, so its length does not matter.
        off = glm::degrees(std::atan2(glm::length(glm::cross(f, w)), glm::dot(f, w)));
        v.got = "forward " + show(shown_vector(f));
      } else {
        // Compared as rotations: different Euler angles can name the same one.
        const glm::dquat turn = glm::inverse(glm::dquat(t.rotation())) * glm::dquat(platform::euler(want));
        off = glm::degrees(2.0 * std::atan2(glm::length(glm::dvec3(turn.x, turn.y, turn.z)), std::fabs(turn.w)));
        v.got = "euler " + show(shown_vector(glm::dvec3(platform::euler_angles(t.rotation()))));
      }
      v.expected = e.name + " " + show(e.expected) + " (within " + format_number(e.tolerance) + " degrees)";
      v.got += ", " + format_number(off) + " degrees off";
      v.ok = off <= e.tolerance;
      return v;
    }
    case Kind::enabled: {
      platform::Component* c = component_for(world, e.object, e.component, v.error);
      if (c == nullptr) return v;
      return compare(c->enabled(), 0.0);
    }
    case Kind::audio: {
      platform::GameObject* o = object();
      if (o == nullptr) return v;
      const auto* source = o->get_component<platform::AudioSource>();
      if (source == nullptr) {
        v.error = "'" + o->path() + "' has no AudioSource";
        return v;
      }
      if (e.name == "clip") return compare(source->clip.name, 0.0);
      if (e.name == "playing") return compare(source->is_playing(), 0.0);
      // Any name other than clip or playing ends up here and is compared with the play count.
      return compare(source->play_count(), 0.0);
    }
    case Kind::distance: {
      platform::GameObject* a = object();
      if (a == nullptr) return v;
      platform::GameObject* b = resolve(world, *e.other, v.error);
      if (b == nullptr) return v;
      const double d = platform::distance(a->transform().position(), b->transform().position());
      // Only an equals match uses the tolerance. The limits are inclusive and exact: with a limit
      // of 5, a distance of 5 meets both at_most and at_least.
      if (e.match == Match::equals) return compare(d, e.tolerance);
      const double limit = e.expected.get<double>();
      v.expected = (e.match == Match::at_most ? "at most " : "at least ") + format_number(limit);
      v.got = format_number(d);
      v.ok = e.match == Match::at_most ? d <= limit : d >= limit;
      return v;
    }
  }
  return v;
}

}  // namespace app::scenario_detail
