/*
 * Turns a scene file into a tree of game objects, or into an error that names the file, line and
 * JSON pointer. A load checks the name, reads the file, takes its parse from a small cache or
 * makes a new one, then builds the scene from that document. Building has two passes: the first
 * creates objects and components, the second reads component fields, which may refer to any object
 * in the scene. The first problem ends the build, and a partly built scene is not handed out.
 */
#include "runtime/scene_loader.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/field_codec.h"
#include "platform/registry.h"
#include "runtime/animator_controller_files.h"
#include "runtime/file_reader.h"
#include "runtime/scene_lighting.h"
#include "runtime/scene_physics.h"
#include "runtime/strict_json.h"

namespace runtime {

using nlohmann::json;
using platform::GameObject;

std::string SceneError::message() const { return located_message(file, line, pointer, problem); }

std::string SceneLoadResult::error_text() const {
  std::string out;
  for (const auto& e : errors) {
    if (!out.empty()) out += '\n';
    out += e.message();
  }
  return out;
}

// This check is what keeps a name inside the scenes folder: with no '.', '/' or '\' allowed,
// "../x" fails at its first character, while "Level 2" passes. The ranges are spelled out so that
// the result does not depend on the locale.
bool is_safe_scene_name(std::string_view name) {
  if (name.empty() || name.size() > 128 || name.front() == ' ') return false;
  for (char c : name) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ' ';
    if (!ok) return false;
  }
  return true;
}

// Joins the name unchecked, so callers pass it through is_safe_scene_name first. "GamePlay"
// becomes scenes/GamePlay.json under the content folder.
std::filesystem::path scene_file(const std::filesystem::path& content_dir, std::string_view name) {
  return content_dir / "scenes" / (std::string(name) + ".json");
}

namespace {

/// "; did you mean 'x'?" for the nearest of the keys allowed here, or "".
std::string key_hint(const std::string& key, const std::vector<std::string>& allowed) {
  const auto near = platform::nearest_name(key, allowed);
  return near ? "; did you mean '" + *near + "'?" : std::string();
}

/// Collects the first error; building stops at it.
struct Failure {
  std::string pointer;
  std::string problem;
};

class Builder final : public platform::FieldContext {
 public:
  Builder(SceneData& scene, const std::filesystem::path& content_dir) : scene_(scene), controllers_(content_dir) {
    // An empty content folder means there is nowhere to read controllers from; animator_controller
    // then leaves the answer to the base class.
    has_content_ = !content_dir.empty();
  }

  std::shared_ptr<const platform::AnimatorController> animator_controller(std::string_view name) const override {
    if (!has_content_) return FieldContext::animator_controller(name);
    return controllers_.get(name);
  }

  // Finds the root by the first part of the path, then lets that root look up the rest. Only roots
  // already passed to add_root can be found, which is why fields wait for the second pass.
  GameObject* find_object(std::string_view path) const override {
    const auto [first, rest] = platform::split_scene_path(path);
    if (first.empty()) return nullptr;
    const auto it = roots_by_name_.find(first);
    return it != roots_by_name_.end() ? it->second->find_descendant(rest) : nullptr;
  }

  /// Adds a built root to the scene; false when a root of that name is there already.
  bool add_root(std::unique_ptr<GameObject> root) {
    // Keyed by a view of the object's own name, which the loader never changes.
    if (!roots_by_name_.emplace(std::string_view(root->name()), root.get()).second) return false;
    scene_.roots.push_back(std::move(root));
    return true;
  }

  // First pass: objects and components, without fields.
  std::unique_ptr<GameObject> build_object(const json& j, const std::string& at) {
    // `at` is the JSON pointer of this object, such as "/objects/2/children/0". It grows with each
    // level of the recursion, so a Failure thrown at any depth names its exact place.
    if (!j.is_object()) throw Failure{at, "expected an object, found " + platform::json_found(j)};
    static const std::vector<std::string> keys = {"name",     "tag",      "layer",      "active",
                                                  "position", "rotation", "components", "children"};
    // Unknown keys are refused before anything is built, so a misspelt "postion" is an error with
    // a hint and not an object silently left at its default place.
    for (const auto& [key, value] : j.items()) {
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
        throw Failure{at + "/" + escape_pointer_token(key), "unknown object key '" + key + "'" + key_hint(key, keys)};
      }
    }
    // The order matters: operator[] on a const json object must not be given a missing key, so
    // each access in this class follows a contains check.
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
      throw Failure{at + "/name", "an object needs a non-empty string name"};
    }
    const auto name = j["name"].get<std::string>();
    if (name.find('/') != std::string::npos) throw Failure{at + "/name", "an object name cannot contain '/'"};
    auto object = std::make_unique<GameObject>(name);
    if (j.contains("tag")) object->set_tag(string_at(j, "tag", at));
    if (j.contains("layer")) object->set_layer(string_at(j, "layer", at));
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) throw Failure{at + "/active", "expected a bool"};
      // Applied after the whole scene is built, so that creation steps see the full tree.
      pending_active_.emplace_back(object.get(), j["active"].get<bool>());
    }
    if (j.contains("position")) object->transform().set_local_position(vec3_at(j, "position", at));
    if (j.contains("rotation")) object->transform().set_local_rotation(platform::euler(vec3_at(j, "rotation", at)));
    if (j.contains("components")) {
      const json& list = j["components"];
      if (!list.is_array()) throw Failure{at + "/components", "expected an array"};
      for (std::size_t i = 0; i < list.size(); ++i) {
        build_component(*object, list[i], at + "/components/" + std::to_string(i));
      }
    }
    if (j.contains("children")) {
      const json& list = j["children"];
      if (!list.is_array()) throw Failure{at + "/children", "expected an array"};
      std::set<std::string> names;
      for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string child_at = at + "/children/" + std::to_string(i);
        auto child = build_object(list[i], child_at);
        // Siblings need distinct names so that a path leads to one object. add_root applies the
        // same rule to the roots.
        if (!names.insert(child->name()).second) {
          throw Failure{child_at + "/name", "duplicate sibling name '" + child->name() + "'"};
        }
        object->add_child(std::move(child));
      }
    }
    return object;
  }

  // Second pass: fields, once every object and component exists.
  void read_fields() {
    // Runs once, after the last add_root. The builder passes itself as the context of each read,
    // so a field can name an object that comes later in the file than its own component.
    for (const auto& p : pending_fields_) {
      const json& fields = *p.fields;
      for (const auto& [key, value] : fields.items()) {
        const std::string at = p.pointer + "/" + escape_pointer_token(key);
        const platform::FieldInfo* field = p.info->field(key);
        if (field == nullptr)
          throw Failure{at, "unknown field '" + key + "' of class " + p.info->name() + p.info->suggest_field(key)};
        try {
          field->read(*p.component, value, *this);
        } catch (const platform::FieldError& e) {
          // The inner pointer locates the fault within the value and is appended to the field's
          // own, so a bad element of an array is reported at that element.
          throw Failure{at + e.pointer, e.what()};
        } catch (const json::exception& e) {
          throw Failure{at, std::string("bad value: ") + e.what()};
        }
      }
    }
    for (auto& [object, active] : pending_active_) object->set_active(active);
  }

 private:
  static platform::Vec3 vec3_at(const json& j, const char* key, const std::string& at) {
    platform::Vec3 v;
    try {
      // Fills the vector as three consecutive floats starting at x, so this depends on Vec3
      // keeping x, y and z adjacent and in that order.
      platform::read_floats(&v.x, 3, j[key]);
    } catch (const platform::FieldError& e) {
      throw Failure{at + "/" + key + e.pointer, e.what()};
    }
    return v;
  }

  // The key must be present; callers test with contains first.
  static std::string string_at(const json& j, const char* key, const std::string& at) {
    if (!j[key].is_string()) throw Failure{at + "/" + key, "expected a string, found " + platform::json_found(j[key])};
    return j[key].get<std::string>();
  }

  // Creates the component at once but only queues its fields, since the objects they name may not
  // exist yet. An unknown class stops the build, with the registry's suggestion added to the
  // message.
  void build_component(GameObject& object, const json& j, const std::string& at) {
    if (!j.is_object()) throw Failure{at, "expected a component object"};
    for (const auto& [key, value] : j.items()) {
      if (key != "class" && key != "enabled" && key != "fields") {
        throw Failure{at + "/" + escape_pointer_token(key),
                      "unknown component key '" + key + "'" + key_hint(key, {"class", "enabled", "fields"})};
      }
    }
    if (!j.contains("class") || !j["class"].is_string()) throw Failure{at + "/class", "a component needs a class name"};
    const auto class_name = j["class"].get<std::string>();
    const platform::ClassInfo* info = platform::registry().find(class_name);
    if (info == nullptr)
      throw Failure{at + "/class",
                    "unknown class '" + class_name + "'" + platform::registry().suggest_class(class_name)};
    platform::Component& component = object.add_component(info->create(), info);
    if (j.contains("enabled")) {
      if (!j["enabled"].is_boolean()) throw Failure{at + "/enabled", "expected a bool"};
      component.set_enabled(j["enabled"].get<bool>());
    }
    if (j.contains("fields")) {
      if (!j["fields"].is_object()) throw Failure{at + "/fields", "expected an object of fields"};
      // Holds a pointer into the parsed document, not a copy, so the document must stay alive and
      // unchanged until read_fields is done. build_scene ensures this by taking the parse as a
      // const reference for the whole build.
      pending_fields_.push_back({&component, info, &j["fields"], at + "/fields"});
    }
  }

  struct PendingFields {
    platform::Component* component;
    const platform::ClassInfo* info;
    const json* fields;
    std::string pointer;
  };
  SceneData& scene_;
  std::unordered_map<std::string_view, GameObject*> roots_by_name_;
  // Mutable because animator_controller is const in the interface, while a lookup may have to fill
  // the cache.
  mutable AnimatorControllerCache controllers_;
  bool has_content_ = false;
  std::vector<PendingFields> pending_fields_;
  std::vector<std::pair<GameObject*, bool>> pending_active_;
};

}  // namespace

namespace {

/// A scene file's text and its strict parse, or why it was refused.
struct ParsedText {
  std::string text;
  json doc;
  std::optional<JsonRefusal> refusal;
};

std::shared_ptr<const ParsedText> parse_text(std::string text) {
  auto parsed = std::make_shared<ParsedText>();
  parsed->text = std::move(text);
  // Parsed from the stored text, not from the argument, which has been moved from by now. A
  // refusal is kept beside the document, so a cached bad file gives the same error again without
  // another parse.
  parsed->refusal = parse_strict_json(parsed->text, parsed->doc);
  return parsed;
}

/// The last parse of each scene file read, kept with the text it came from:
/// the game opens GamePlay again for every level, and parsing its JSON was
/// most of the load. A file whose text differs is parsed afresh. Documents
/// are only read once parsed, so a background load and the main thread may
/// build from the same one. A few files at most are kept.
class ParsedScenes {
 public:
  // The lock is dropped while parsing, so a long parse does not hold up another thread's lookup.
  // Two threads may then parse the same file at once; the later one replaces the earlier entry,
  // and whoever holds the earlier parse keeps it alive through the shared pointer.
  std::shared_ptr<const ParsedText> get(const std::string& file, std::string text) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& [name, parsed] : kept_) {
        // The whole text is compared, so an edited file is noticed even if its size is unchanged.
        if (name == file && parsed->text == text) return parsed;
      }
    }
    auto parsed = parse_text(std::move(text));
    const std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(kept_, [&](const auto& entry) { return entry.first == file; });
    // With eight files kept, a ninth pushes out the first. A hit does not move its entry, so age
    // counts from the last parse, not from the last use.
    if (kept_.size() >= max_kept) kept_.erase(kept_.begin());
    kept_.emplace_back(file, parsed);
    return parsed;
  }

 private:
  static constexpr std::size_t max_kept = 8;
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::shared_ptr<const ParsedText>>> kept_;  // oldest first
};

ParsedScenes& parsed_scenes() {
  // A function-local static is initialised once even when two threads arrive together.
  static ParsedScenes scenes;
  return scenes;
}

SceneLoadResult build_scene(const ParsedText& parsed, std::string_view file_label,
                            const std::filesystem::path& content_dir) {
  const std::string_view text = parsed.text;
  const json& doc = parsed.doc;
  SceneLoadResult result;
  auto fail = [&](std::string pointer, std::string problem, int line = -1) {
    if (line < 0) line = pointer.empty() ? 0 : line_of_pointer(text, pointer);
    result.errors.push_back(SceneError{std::string(file_label), line, std::move(pointer), std::move(problem)});
    result.scene.reset();
    return std::move(result);
  };
  // Must come before any use of the document, which is only meaningful when the parse succeeded.
  if (const auto& refusal = parsed.refusal) {
    return fail(refusal->pointer, refusal->detailed_problem(), refusal->line);
  }
  if (!doc.is_object()) return fail("", "a scene file holds a JSON object");
  for (const auto& [key, value] : doc.items()) {
    if (key != "format" && key != "name" && key != "objects" && key != "lighting" && key != "physics" &&
        key != "navigation" && key != "$schema") {
      return fail("/" + escape_pointer_token(key),
                  "unknown scene key '" + key + "'" +
                      key_hint(key, {"format", "name", "objects", "lighting", "physics", "navigation", "$schema"}));
    }
  }
  if (!doc.contains("format") || !doc["format"].is_number_integer()) {
    return fail("/format", "a scene needs an integer format version");
  }
  if (doc["format"] != scene_format_version) {  // compared as JSON: a huge number must not wrap to 1
    return fail("/format", "unsupported format version " + doc["format"].dump() + " (this build reads " +
                               std::to_string(scene_format_version) + ")");
  }
  if (!doc.contains("objects") || !doc["objects"].is_array())
    return fail("/objects", "a scene needs an array of objects");
  // Owned locally until the end and put in the result only after the second pass, so each early
  // return destroys what was built.
  auto scene = std::make_unique<SceneData>();
  if (doc.contains("name")) {
    if (!doc["name"].is_string()) return fail("/name", "expected a string");
    scene->name = doc["name"].get<std::string>();
  }
  if (doc.contains("lighting")) {
    try {
      read_scene_lighting(doc["lighting"], scene->lighting);
    } catch (const platform::FieldError& e) {
      return fail("/lighting" + e.pointer, e.what());
    }
  }
  if (doc.contains("physics")) {
    try {
      read_scene_physics(doc["physics"], scene->physics);
    } catch (const platform::FieldError& e) {
      return fail("/physics" + e.pointer, e.what());
    }
  }
  if (doc.contains("navigation")) {
    try {
      read_scene_navigation(doc["navigation"], scene->navigation);
    } catch (const platform::FieldError& e) {
      return fail("/navigation" + e.pointer, e.what());
    }
  }
  Builder builder(*scene, content_dir);
  try {
    const json& objects = doc["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const std::string at = "/objects/" + std::to_string(i);
      auto root = builder.build_object(objects[i], at);
      // Copied first because add_root takes ownership and destroys the object when it refuses it,
      // and the message still needs the name.
      const std::string name = root->name();
      if (!builder.add_root(std::move(root))) return fail(at + "/name", "duplicate sibling name '" + name + "'");
    }
    builder.read_fields();
  } catch (const Failure& f) {
    return fail(f.pointer, f.problem);
  }
  result.scene = std::move(scene);
  return result;
}

}  // namespace

SceneLoadResult parse_scene(std::string_view text, std::string_view file_label,
                            const std::filesystem::path& content_dir) {
  // Goes round the cache: the text is copied and parsed afresh on each call. The temporary parse
  // lives until build_scene returns, which covers the pointers the builder keeps into it.
  return build_scene(*parse_text(std::string(text)), file_label, content_dir);
}

std::vector<SceneError> refuse_scene_request(const std::filesystem::path& content_dir, std::string_view name) {
  if (!is_safe_scene_name(name)) {
    return {SceneError{std::string(name), 0, "",
                       "refused scene name '" + std::string(name) +
                           "': a scene name is letters, digits, '_', '-' and ' ' only, so that it "
                           "cannot leave the content folder"}};
  }
  std::error_code error;
  // The error_code overload does not throw; a path that cannot be examined counts as absent and
  // gets the same message.
  if (!std::filesystem::exists(scene_file(content_dir, name), error)) {
    return {SceneError{(content_dir / "scenes" / (std::string(name) + ".json")).string(), 0, "", "no such scene file"}};
  }
  return {};
}

SceneLoadResult load_scene(const std::filesystem::path& content_dir, std::string_view name) {
  SceneLoadResult result;
  const std::string label = (content_dir / "scenes" / (std::string(name) + ".json")).string();
  // Comes before the file is touched. The label above is only text for messages and opens nothing.
  if (!is_safe_scene_name(name)) {
    result.errors = refuse_scene_request(content_dir, name);
    return result;
  }
  FileRead read = read_regular_file(scene_file(content_dir, name), max_scene_bytes);
  if (!read.ok()) {
    // A missing file gets the same words as in refuse_scene_request; other failures keep the
    // reader's own explanation.
    std::string problem = read.status == FileRead::Status::missing ? "no such scene file" : read.problem;
    result.errors.push_back(SceneError{label, 0, "", std::move(problem)});
    return result;
  }
  // The shared pointer returned by the cache lasts for this whole statement, so another thread
  // pushing the entry out cannot free the document during the build.
  result = build_scene(*parsed_scenes().get(label, std::move(read.text)), label, content_dir);
  // A scene without a "name", or with an empty one, takes the name it was requested by. The ok()
  // test comes first because a failed result has no scene to look into.
  if (result.ok() && result.scene->name.empty()) result.scene->name = std::string(name);
  return result;
}

}  // namespace runtime
