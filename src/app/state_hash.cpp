/*
 * Turns the world's objects and components into hashes that can be compared between runs, and the
 * content folder into one hash. A single walk, visit_slots, names the slots and visit_fields lists
 * their values; hash_state and slot_field_value both use them, so a slot and field named in one
 * can be looked up in the other. Field values are hashed one by one, then folded into a slot hash,
 * and state_hash chains the slots. Order matters at each level.
 */
#include "app/state_hash.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "platform/registry.h"
#include "runtime/fnv1a.h"
#include "runtime/world.h"

namespace app {

namespace {

// FNV-1a (runtime/fnv1a.h) over the values' bytes in a fixed order.
class Fnv {
 public:
  void bytes(const void* data, std::size_t n) { h_ = runtime::fnv1a(data, n, h_); }
  // Feeds the low byte first by shifting, so the result does not depend on the machine's byte
  // order: 0x0102 goes in as 02, 01 and six zeros.
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      const auto b = static_cast<unsigned char>(v >> (8 * i));
      bytes(&b, 1);
    }
  }
  // The length goes in first, so that "ab" followed by "c" differs from "a" followed by "bc".
  void text(std::string_view s) {
    u64(s.size());
    bytes(s.data(), s.size());
  }
  std::uint64_t value() const { return h_; }
  // Mixes the upper half into the lower instead of dropping it.
  std::uint32_t folded() const { return static_cast<std::uint32_t>(h_ ^ (h_ >> 32)); }

 private:
  std::uint64_t h_ = runtime::fnv1a_offset;
};

void hash_number(Fnv& h, double v) {
  // Rounded to the grid; what cannot be (NaN, infinities, the huge) by kind.
  const double scaled = v * state_hash_grid;
  if (std::isnan(v)) {
    h.u64(1);
  } else if (!(std::fabs(scaled) < 9.0e18)) {
    h.u64(v > 0 ? 2 : 3);
  } else {
    // Here the scaled value is below 9.0e18 in size, under the limit of a 64-bit integer (about
    // 9.22e18), so llround can hold it. For example 0.5 and 0.5001 scale to 512 and 512.1024, and
    // both hash as 512.
    h.u64(4);
    h.u64(static_cast<std::uint64_t>(std::llround(scaled)));
  }
}

// The tags 10 to 16 keep kinds apart from each other and from the 1 to 4 of hash_number. All
// numbers go through double, so 3 and 3.0 hash alike.
void hash_json(Fnv& h, const nlohmann::json& j) {
  using T = nlohmann::json::value_t;
  switch (j.type()) {
    case T::null:
    case T::discarded:
      h.u64(10);
      break;
    case T::boolean:
      h.u64(j.get<bool>() ? 11 : 12);
      break;
    case T::number_integer:
    case T::number_unsigned:
    case T::number_float:
      hash_number(h, j.get<double>());
      break;
    case T::string:
      h.u64(13);
      h.text(j.get_ref<const std::string&>());
      break;
    case T::binary:
      h.u64(14);
      break;
    case T::array:
      h.u64(15);
      h.u64(j.size());
      for (const auto& item : j) hash_json(h, item);
      break;
    case T::object:
      h.u64(16);
      // The count marks where a nested value ends. Keys come in sorted order from nlohmann::json,
      // so the order of insertion does not show.
      h.u64(j.size());
      for (const auto& [key, value] : j.items()) {
        h.text(key);
        hash_json(h, value);
      }
      break;
  }
}

// The index is a position in transform_fields(); the cases and that list must be kept in the same
// order.
nlohmann::json transform_field(const platform::GameObject& o, std::size_t index) {
  const platform::Transform& t = o.transform();
  switch (index) {
    case 0:
      return o.active_self();
    case 1: {
      const platform::Vec3 p = t.local_position();
      return {p.x, p.y, p.z};
    }
    default: {
      const platform::Quat q = t.local_rotation();
      return {q.w, q.x, q.y, q.z};
    }
  }
}
const std::vector<std::string>& transform_fields() {
  static const std::vector<std::string> names{"active", "position", "rotation"};
  return names;
}

// The slot's field values, whatever it is: the object's own or a component's.
template <class Visit>
void visit_fields(const platform::GameObject& o, const platform::Component* c, Visit&& visit) {
  if (c == nullptr) {
    for (std::size_t i = 0; i < transform_fields().size(); ++i) visit(transform_fields()[i], transform_field(o, i));
    return;
  }
  visit("enabled", nlohmann::json(c->enabled()));
  if (const platform::ClassInfo* info = c->class_info()) {
    for (const auto& field : info->fields()) visit(field.name, field.write(*c));
  }
}

template <class Visit>
void visit_slots(const runtime::World& world, Visit&& visit) {
  std::map<std::string, int> seen;  // "path\0class" → how many so far
  world.for_each_object([&](platform::GameObject& o) {
    const std::string path = o.path();
    auto name_of = [&](const std::string& cls) {
      // Counts per path and class, so a second live Foo on one path becomes "Foo#2". Objects that
      // share a path share the count too, and the second one's own slot is "Transform#2".
      const int n = ++seen[path + '\0' + cls];
      return n == 1 ? cls : cls + "#" + std::to_string(n);
    };
    visit(o, static_cast<const platform::Component*>(nullptr), path, name_of("Transform"));
    for (const auto& c : o.components()) {
      // name_of runs only for live components, so a dead one uses up no number.
      if (c->alive()) visit(o, c.get(), path, name_of(c->class_name()));
    }
  });
}

}  // namespace

std::uint32_t hash_value(const nlohmann::json& value) {
  Fnv h;
  hash_json(h, value);
  return h.folded();
}

std::vector<SlotState> hash_state(const runtime::World& world) {
  std::vector<SlotState> slots;
  visit_slots(world, [&](const platform::GameObject& o, const platform::Component* c, const std::string& path,
                         std::string name) {
    SlotState s;
    s.object = path;
    s.component = std::move(name);
    Fnv all;
    visit_fields(o, c, [&](const std::string& field, const nlohmann::json& value) {
      s.fields.push_back(field);
      s.hashes.push_back(hash_value(value));
      all.u64(s.hashes.back());
    });
    s.hash = all.folded();
    slots.push_back(std::move(s));
  });
  return slots;
}

std::uint64_t state_hash(const std::vector<SlotState>& slots) {
  Fnv h;
  for (const auto& s : slots) {
    h.text(s.object);
    h.text(s.component);
    h.u64(s.hash);
  }
  return h.value();
}

nlohmann::json slot_field_value(const runtime::World& world, const std::string& object, const std::string& component,
                                const std::string& field) {
  nlohmann::json found;
  visit_slots(world, [&](const platform::GameObject& o, const platform::Component* c, const std::string& path,
                         const std::string& name) {
    // The name must be in the form visit_slots gives, with any "#2" included.
    if (!found.is_null() || path != object || name != component) return;
    visit_fields(o, c, [&](const std::string& f, const nlohmann::json& value) {
      if (f == field && found.is_null()) found = value;
    });
  });
  return found;
}

std::uint64_t content_hash(const std::filesystem::path& content_dir) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(content_dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  // Directory iteration has no fixed order, and the hash depends on order.
  std::sort(files.begin(), files.end());
  Fnv h;
  std::string buffer;
  for (const auto& file : files) {
    // Relative and with forward slashes, so the same content in another place gives the same hash.
    h.text(file.lexically_relative(content_dir).generic_string());
    std::ifstream in(file, std::ios::binary);
    buffer.assign(std::istreambuf_iterator<char>(in), {});
    h.text(buffer);
  }
  return h.value();
}

}  // namespace app
