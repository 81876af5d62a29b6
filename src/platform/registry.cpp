#include "platform/registry.h"

#include <algorithm>
#include <cctype>

#include "platform/errors.h"
#include "platform/services.h"

namespace platform {

namespace {
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Edit distance ignoring case, a swap of two neighbours counting as one
// edit (optimal string alignment): a slip of case ("Describe") or of typing
// order ("Txet") is the commonest mistake.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  const std::size_t width = b.size() + 1;
  std::vector<std::size_t> d((a.size() + 1) * width);
  auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * width + j]; };
  for (std::size_t i = 0; i <= a.size(); ++i) at(i, 0) = i;
  for (std::size_t j = 0; j <= b.size(); ++j) at(0, j) = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1])) {
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
      }
    }
  }
  return at(a.size(), b.size());
}

std::string did_you_mean(std::string_view wanted, const std::vector<std::string>& names) {
  const auto near = nearest_name(wanted, names);
  return near ? "; did you mean '" + *near + "'?" : std::string();
}
}  // namespace

std::optional<std::string> nearest_name(std::string_view wanted, const std::vector<std::string>& names) {
  // A third of the shorter name may be wrong, and at least one letter:
  // "FrameCountr" finds "FrameCounter" and "open" finds "Open", but "Close"
  // does not find "Open", nor "x" "go", nor "FrameCounterPanel" "FrameCounter".
  if (wanted.empty()) return std::nullopt;
  std::optional<std::string> best;
  std::size_t best_distance = 0;
  for (const auto& name : names) {
    const std::size_t limit = std::max<std::size_t>(1, std::min(wanted.size(), name.size()) / 3);
    const std::size_t d = edit_distance(wanted, name);
    if (d <= limit && (!best || d < best_distance) && name != wanted) {
      best = name;
      best_distance = d;
    }
  }
  return best;
}

std::string ClassInfo::suggest_field(std::string_view wanted) const {
  std::vector<std::string> names;
  for (const auto& f : fields_) names.push_back(f.name);
  return did_you_mean(wanted, names);
}

std::string ClassInfo::suggest_operation(std::string_view wanted) const {
  std::vector<std::string> names;
  for (const auto& op : operations_) names.push_back(op.name);
  return did_you_mean(wanted, names);
}

const FieldInfo* ClassInfo::field(std::string_view name) const {
  for (const auto& f : fields_) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

void ClassInfo::label_references(Component& component) const {
  for (const auto& f : fields_) {
    if (f.label) f.label(component);
  }
}

const OperationInfo* ClassInfo::operation(std::string_view name) const {
  for (const auto& op : operations_) {
    if (op.name == name) return &op;
  }
  return nullptr;
}

const ClassInfo* Registry::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second.get();
}

const ClassInfo* Registry::find(std::type_index type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> Registry::classes() const {
  std::vector<const ClassInfo*> out;
  for (const auto& [name, info] : by_name_) out.push_back(info.get());
  return out;
}

std::string Registry::suggest_class(std::string_view wanted) const {
  std::vector<std::string> names;
  for (const auto& [name, info] : by_name_) names.push_back(name);
  if (const auto near = nearest_name(wanted, names)) {
    const std::string& file = by_name_.find(*near)->second->registered_in();
    return "; did you mean '" + *near + "'" + (file.empty() ? "" : " (registered in " + file + ")") + "?";
  }
  return "; classes are registered in src/<folder>/<folder>_components.cpp (`haunted classes` lists them)";
}

// The compiler's path of the registering file, from the source tree's root:
// the same in every checkout and build tree. The later of the two roots wins,
// so that a checkout inside some other "src" folder still reads right.
std::string Registry::source_file_name(std::string_view compiled_path) {
  const auto src = compiled_path.rfind("/src/");
  const auto tests = compiled_path.rfind("/tests/");
  const auto root = src == std::string_view::npos     ? tests
                    : tests == std::string_view::npos ? src
                                                      : std::max(src, tests);
  return std::string(root == std::string_view::npos ? compiled_path : compiled_path.substr(root + 1));
}

Registry& registry() {
  static Registry instance;
  return instance;
}

namespace {
// Whether `arg` can be passed to an operation taking `kind`. An int widens
// to a number; none is a valid object.
bool arg_fits(ArgKind kind, const Arg& arg) {
  switch (kind) {
    case ArgKind::none:
      return std::holds_alternative<std::monostate>(arg);
    case ArgKind::boolean:
      return std::holds_alternative<bool>(arg);
    case ArgKind::integer:
      return std::holds_alternative<int>(arg);
    case ArgKind::number:
      return std::holds_alternative<float>(arg) || std::holds_alternative<int>(arg);
    case ArgKind::text:
      return std::holds_alternative<std::string>(arg);
    case ArgKind::object:
      return std::holds_alternative<Ref<GameObject>>(arg) || std::holds_alternative<std::monostate>(arg);
  }
  return false;
}

ArgKind kind_of(const Arg& arg) {
  static_assert(std::variant_size_v<Arg> == 6, "one kind per alternative of Arg, in order");
  constexpr ArgKind kinds[] = {ArgKind::none,   ArgKind::boolean, ArgKind::integer,
                               ArgKind::number, ArgKind::text,    ArgKind::object};
  return kinds[arg.index()];
}
}  // namespace

bool call_operation(Component& target, std::string_view operation, const Arg& arg) {
  if (!target.alive()) {
    report_failure(nullptr, operation, "the target component is none");
    return false;
  }
  const ClassInfo* info = target.class_info();
  const OperationInfo* op = info != nullptr ? info->operation(operation) : nullptr;
  if (op == nullptr) {
    report_failure(
        &target, operation,
        "no such operation on " + target.class_name() + (info != nullptr ? info->suggest_operation(operation) : ""));
    return false;
  }
  if (!arg_fits(op->arg, arg)) {
    // Converting it would pass a made-up value (false, 0, "") instead.
    const std::string wanted = op->arg == ArgKind::none
                                   ? std::string("the operation takes no argument")
                                   : std::string("expected ") + arg_kind_name(op->arg) + " argument";
    report_failure(&target, operation, wanted + ", found " + arg_kind_name(kind_of(arg)));
    return false;
  }
  return guarded(&target, operation, [&] { op->call(target, arg); });
}

}  // namespace platform
