// Expectations about the world at large: the scene, the preference store,
// the ad requests, the log, opened addresses and the global values.

#include <algorithm>
#include <iterator>

#include "app/scenario_kinds.h"
#include "app/scenario_reader.h"
#include "app/scenario_values.h"
#include "runtime/world.h"

namespace app::scenario_detail {

namespace {

using R = ScenarioReader;

// The kinds of request the headless ad service records.
constexpr const char* ad_kinds[] = {"initialise",    "interstitial", "banner-top",
                                    "banner-bottom", "hide-banner",  "rewarded-video"};

// The file with the object checks has its own function of this name. Both sit in unnamed
// namespaces, so a change to one does not reach the other.
Verdict compare(const Expectation& e, const json& got, double tolerance) {
  Verdict v;
  v.expected = show(e.expected);
  v.got = show(got);
  v.ok = same(e.expected, got, tolerance);
  return v;
}

// An empty mark means the entry counts from the start of the run, and the description then says
// nothing about it.
std::string since(const Expectation& e) { return e.mark.empty() ? "" : " since " + e.mark; }

// {"scene": "Name"} ---------------------------------------------------------

void read_scene(R&, const Entry& entry, Expectation& e) {
  // The scene's name is the entry's own value, so there is no "is" to go with it.
  R::only_keys(entry, {});
  e.expected = R::need_string(entry.v, entry.kat);
}
std::string describe_scene(const Expectation&) { return "scene"; }
Verdict evaluate_scene(runtime::World& world, const Marks&, const Expectation& e) {
  return compare(e, world.current_scene(), 0.0);
}

// {"preference": {"key", "type"}, "is": value} ------------------------------

std::string value_type_of(const json& value) {
  // The order matters, because is_number is true for integers as well. 3 gives "int", 3.0 gives
  // "float", and a bool or null gives the empty string, which read_preference treats as no known
  // type.
  if (value.is_number_integer()) return "int";
  if (value.is_number()) return "float";
  return value.is_string() ? "string" : "";
}

void read_preference(R&, const Entry& entry, Expectation& e) {
  R::only_keys(entry, {"is"});
  if (!entry.v.is_object()) R::fail(entry.kat, "expected {\"key\", \"type\"}, found " + R::type(entry.v));
  R::only_keys(entry.v, entry.kat, {"key", "type"}, "a preference");
  e.name = R::need_string(R::need_key(entry.v, entry.kat, "key", entry.what), entry.kat + "/key");
  e.expected = R::need_key(entry.j, entry.at, "is", "this expectation");
  if (entry.v.contains("type")) {
    e.value_type = R::need_string(entry.v["type"], entry.kat + "/type");
    if (e.value_type != "int" && e.value_type != "float" && e.value_type != "string") {
      R::fail(entry.kat + "/type", "a preference type is \"int\", \"float\" or \"string\"");
    }
  } else {
    // Without a "type" the expected value decides it. A float preference that is expected to be 1
    // therefore needs either "type": "float" or the value written as 1.0, or it is read as an int.
    e.value_type = value_type_of(e.expected);
  }
  // null fits every type and stands for a key that is not stored. A float accepts a whole number
  // such as 2, but an int refuses 2.5. For "is": true the inferred type is empty, so none of the
  // cases match and the entry is refused.
  const bool fits = e.expected.is_null() || (e.value_type == "int" && e.expected.is_number_integer()) ||
                    (e.value_type == "float" && e.expected.is_number()) ||
                    (e.value_type == "string" && e.expected.is_string());
  if (!fits)
    R::fail(entry.member("is"),
            "expected " + (e.value_type.empty() ? "an int, a float, a string" : "a value of type " + e.value_type) +
                " or null, found " + R::type(e.expected));
}
std::string describe_preference(const Expectation& e) { return "preference " + e.name; }
Verdict evaluate_preference(runtime::World& world, const Marks&, const Expectation& e) {
  const platform::PreferenceStore& store = world.preferences();
  if (!store.has_key(e.name)) {
    // An absent int reads 0, so "is": 0 holds for an absent int key.
    if (e.value_type == "int" && !e.expected.is_null()) return compare(e, store.get_int(e.name), 0.0);
    // An absent key is compared as null, so "is": null passes here, with or without a type, and an
    // expected string or float is reported against null.
    return compare(e, nullptr, 0.0);
  }
  if (e.value_type == "int") return compare(e, store.get_int(e.name), 0.0);
  if (e.value_type == "float") return compare(e, store.get_float(e.name), 1e-4);
  if (e.value_type == "string") return compare(e, store.get_string(e.name), 0.0);
  // Reached when the type is empty, which read_preference lets through only for "is": null without
  // a "type". The key does exist, so the expectation fails, and with no type to read the value by,
  // the report can only say that there is one.
  Verdict v;
  v.expected = "no value";
  v.got = "a stored value";
  return v;
}

// {"ads": {"kind", "count", "since_step_mark"}} -----------------------------

void read_ads(R& r, const Entry& entry, Expectation& e) {
  R::only_keys(entry, {});
  const json& v = entry.v;
  if (!v.is_object()) R::fail(entry.kat, "expected {\"kind\", \"count\"}, found " + R::type(v));
  R::only_keys(v, entry.kat, {"kind", "count", "since_step_mark"}, entry.what);
  e.name = R::need_string(R::need_key(v, entry.kat, "kind", entry.what), entry.kat + "/kind");
  // A misspelt kind would count nothing, so "count": 0 of it could never fail.
  if (std::find(std::begin(ad_kinds), std::end(ad_kinds), e.name) == std::end(ad_kinds)) {
    std::string known;
    for (const char* k : ad_kinds) known += (known.empty() ? "" : ", ") + std::string(k);
    R::fail(entry.kat + "/kind", "unknown ad request kind '" + e.name + "' (expected " + known + ")");
  }
  e.expected = R::need_count(R::need_key(v, entry.kat, "count", entry.what), entry.kat + "/count");
  // Stores the mark's name in e.mark. If the key is missing the name stays empty, and the count
  // covers all requests.
  if (v.contains("since_step_mark")) r.need_mark(v["since_step_mark"], entry.kat + "/since_step_mark", e.mark);
}
std::string describe_ads(const Expectation& e) { return "ads " + e.name + since(e); }
Verdict evaluate_ads(runtime::World& world, const Marks& marks, const Expectation& e) {
  const auto& requests = world.ads().requests();
  // The mark holds how many requests there were when it was set, which is also the index of the
  // first one after it: with a mark at 2 and 5 requests, 2, 3 and 4 are counted. marks.at throws
  // for an unknown name, so the mark step must have run before this.
  const std::size_t start = e.mark.empty() ? 0 : marks.at(e.mark).ads;
  std::size_t count = 0;
  for (std::size_t i = start; i < requests.size(); ++i) count += requests[i].kind == e.name ? 1 : 0;
  return compare(e, count, 0.0);
}

// {"log": {"contains" or "not_contains", "since_step_mark"}} ----------------

void read_log(R& r, const Entry& entry, Expectation& e) {
  R::only_keys(entry, {});
  const json& v = entry.v;
  if (!v.is_object()) R::fail(entry.kat, "expected {\"contains\"} or {\"not_contains\"}, found " + R::type(v));
  R::only_keys(v, entry.kat, {"contains", "not_contains", "since_step_mark"}, entry.what);
  // The choice is made inside the entry's value, not beside it as in most kinds, so v and
  // entry.kat are passed here.
  const std::string which = R::one_of(v, entry.kat, {"contains", "not_contains"}, entry.what);
  e.match = which == "contains" ? Match::contains : Match::not_contains;
  e.expected = R::need_string(v[which], entry.kat + "/" + which);
  if (v.contains("since_step_mark")) r.need_mark(v["since_step_mark"], entry.kat + "/since_step_mark", e.mark);
}
std::string describe_log(const Expectation& e) { return "log" + since(e); }
Verdict evaluate_log(runtime::World& world, const Marks& marks, const Expectation& e) {
  Verdict v;
  const auto& log = world.log();
  const auto& lines = log.lines();
  // get_ref throws if the JSON value is not a string; read_log has made sure that it is one.
  const std::string& needle = e.expected.get_ref<const std::string&>();
  // Line numbers count every line written; the log keeps only the last ones.
  const std::uint64_t start = e.mark.empty() ? 0 : marks.at(e.mark).log_lines;
  // Counts the lines after the start that are no longer kept. With 130 lines dropped, a mark at
  // 100 has lost 30 and the search begins at index 0, while a mark at 150 has lost none and begins
  // at index 20.
  const std::uint64_t lost = log.dropped() > start ? log.dropped() - start : 0;
  // Turns a line number into an index among the kept lines. Taking the larger value first keeps
  // the unsigned subtraction from wrapping when the mark is older than the oldest kept line.
  const std::size_t first = static_cast<std::size_t>(std::max(start, log.dropped()) - log.dropped());
  for (std::size_t i = first; i < lines.size(); ++i) {
    // The first line that holds the text settles both forms: "contains" passes at once and leaves
    // the texts empty, and "not_contains" fails and shows that line.
    if (lines[i].text.find(needle) == std::string::npos) continue;
    if (e.match == Match::contains) {
      v.ok = true;
      return v;
    }
    v.expected = "no log line containing " + show(needle);
    v.got = show(lines[i].text);
    return v;
  }
  const std::string dropped_note = lost == 0
                                       ? ""
                                       : " (and " + std::to_string(lost) + " dropped unseen: the log keeps the last " +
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
  // The text is in none of the kept lines. If some were dropped, it may have been in one of those,
  // so the note in the report tells the reader that the search was not complete.
  v.expected = "a log line containing " + show(needle);
  const std::size_t n = lines.size() - first;
  v.got = std::to_string(n) + (n == 1 ? " line" : " lines") + " without it" + dropped_note;
  // lines.back() needs at least one line, and n > 0 also makes sure that the line shown was
  // written after the mark.
  if (n > 0) v.got += " (last: " + show(lines.back().text) + ")";
  return v;
}

// {"opened_address": {"contains": "text"}} ----------------------------------

void read_opened_address(R&, const Entry& entry, Expectation& e) {
  R::only_keys(entry, {});
  if (!entry.v.is_object()) R::fail(entry.kat, "expected {\"contains\"}, found " + R::type(entry.v));
  R::only_keys(entry.v, entry.kat, {"contains"}, entry.what);
  e.match = Match::contains;
  e.expected = R::need_string(R::need_key(entry.v, entry.kat, "contains", entry.what), entry.kat + "/contains");
}
std::string describe_opened_address(const Expectation&) { return "opened_address"; }
Verdict evaluate_opened_address(runtime::World& world, const Marks&, const Expectation& e) {
  Verdict v;
  const auto& opened = world.device().opened_addresses();
  const std::string& needle = e.expected.get_ref<const std::string&>();
  // One match among all the addresses the device has recorded is enough. There is no mark for this
  // kind, so an address opened early in the run counts too.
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

// {"time_scale": v} and {"master_volume": v}, with an optional tolerance ----

void read_global(R&, const Entry& entry, Expectation& e) {
  // Serves both "time_scale" and "master_volume", so the allowed key is taken from entry.key
  // instead of being spelt out. The number is the entry's own value, with the tolerance beside it.
  R::only_keys(entry.j, entry.at, {entry.key, "tolerance"}, "this expectation");
  e.expected = R::need_number(entry.v, entry.kat);
  R::tolerance(entry, e.tolerance);
}
std::string describe_time_scale(const Expectation&) { return "time_scale"; }
Verdict evaluate_time_scale(runtime::World& world, const Marks&, const Expectation& e) {
  return compare(e, world.clock().time_scale(), e.tolerance);
}
std::string describe_master_volume(const Expectation&) { return "master_volume"; }
Verdict evaluate_master_volume(runtime::World& world, const Marks&, const Expectation& e) {
  return compare(e, world.mixer().master_volume(), e.tolerance);
}

// read_global appears in two rows; what tells those kinds apart is their evaluate function, which
// picks the value to read from the world.
constexpr ExpectationKind rows[] = {
    {"scene", read_scene, describe_scene, evaluate_scene},
    {"preference", read_preference, describe_preference, evaluate_preference},
    {"ads", read_ads, describe_ads, evaluate_ads},
    {"log", read_log, describe_log, evaluate_log},
    {"opened_address", read_opened_address, describe_opened_address, evaluate_opened_address},
    {"time_scale", read_global, describe_time_scale, evaluate_time_scale},
    {"master_volume", read_global, describe_master_volume, evaluate_master_volume},
};

}  // namespace

// expectation_kinds() copies these rows ahead of the object kinds, so their order here is also the
// order in which expectation_kind_names() lists them.
std::span<const ExpectationKind> world_expectation_kinds() { return rows; }

}  // namespace app::scenario_detail
