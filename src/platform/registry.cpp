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
  return guarded(&target, operation, [&] { op->call(target, arg); });
}

}  // namespace platform
