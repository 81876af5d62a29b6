#include "platform/registry.h"

#include "platform/errors.h"
#include "platform/services.h"

namespace platform {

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
    report_failure(&target, operation, "no such operation on " + target.class_name());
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
