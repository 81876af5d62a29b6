#pragma once
// Building and editing scene files as JSON in fixtures: the few moves every
// fixture scene needs, so that each fixture states only what it adds.

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace support::scene_json {

using nlohmann::json;

inline json object(const std::string& name, bool active = true) { return {{"name", name}, {"active", active}}; }

inline json with_component(json o, const std::string& cls, json fields = json::object()) {
  o["components"].push_back({{"class", cls}, {"fields", std::move(fields)}});
  return o;
}

/// The child of `parent` called `name`; a fixture naming a child that is not
/// there is a broken fixture, so this throws.
inline json& child_named(json& parent, const std::string& name) {
  for (json& c : parent["children"]) {
    if (c["name"] == name) return c;
  }
  throw std::logic_error("no child " + name);
}

inline json& component_of(json& object, const std::string& cls) {
  for (json& c : object["components"]) {
    if (c["class"] == cls) return c;
  }
  throw std::logic_error("no component " + cls);
}

}  // namespace support::scene_json
