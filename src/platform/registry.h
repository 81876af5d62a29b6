#pragma once
// Every component class registers, once, its name, what it is, its fields and
// its public operations, so that scene files can create it by class name and
// set its fields, and bindings (buttons, animation events, scenarios) can call
// its operations by name.
//
//   void GameManager::describe(ClassBuilder<GameManager>& c) {
//     c.summary("The record of the running level");
//     c.field("maxPropsCount", &GameManager::maxPropsCount);
//     c.operation("gameWinPanel", &GameManager::gameWinPanel);
//   }
//   registry().add<GameManager>("GameManager");

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "platform/arg.h"
#include "platform/component.h"
#include "platform/field_codec.h"

namespace platform {

struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::none;
  std::function<void(Component&, const Arg&)> call;
};

struct FieldInfo {
  std::string name;
  std::string type;  // human-readable, for errors and docs
  std::function<void(Component&, const nlohmann::json&, const FieldContext&)> read;
  std::function<nlohmann::json(const Component&)> write;
  bool is_static = false;  // one value for the class (a named single instance), not per component
  /// Labels the references the field holds with "Class.field" (empty for a
  /// static field, labelled once when registered).
  std::function<void(Component&)> label = {};
  /// State the component keeps itself (a state machine's state, a counter):
  /// readable by name like any field, refused when a scene file sets it.
  bool read_only = false;
};

/// The name among `names` nearest to `wanted` (ignoring case, by edit
/// distance), when it is near enough to be a likely slip; ties go to the
/// first. Used by error messages to offer a way forward.
std::optional<std::string> nearest_name(std::string_view wanted, const std::vector<std::string>& names);

class ClassInfo {
 public:
  ClassInfo(std::string name, std::type_index type, std::function<std::unique_ptr<Component>()> make,
            std::string registered_in = {})
      : name_(std::move(name)), type_(type), make_(std::move(make)), registered_in_(std::move(registered_in)) {}
  const std::string& name() const { return name_; }
  std::type_index type() const { return type_; }
  /// The source file holding the registration line, from the source tree's
  /// root (e.g. "src/flow/flow_components.cpp").
  const std::string& registered_in() const { return registered_in_; }
  /// What the class is, in a line: the "what it is" of `haunted classes` and
  /// docs/classes.md ("" until its `describe` gives one).
  const std::string& summary() const { return summary_; }
  void set_summary(std::string text) { summary_ = std::move(text); }
  std::unique_ptr<Component> create() const { return make_(); }
  const FieldInfo* field(std::string_view name) const;
  const OperationInfo* operation(std::string_view name) const;
  const std::vector<FieldInfo>& fields() const { return fields_; }
  const std::vector<OperationInfo>& operations() const { return operations_; }
  /// Names every reference field of `component` (an instance of this class)
  /// for its missing-reference messages.
  void label_references(Component& component) const;
  /// "; did you mean 'x'?" naming the nearest field or operation, or "".
  std::string suggest_field(std::string_view wanted) const;
  std::string suggest_operation(std::string_view wanted) const;

  void add_field(FieldInfo field) { fields_.push_back(std::move(field)); }
  void add_operation(OperationInfo op) { operations_.push_back(std::move(op)); }

 private:
  std::string name_;
  std::type_index type_;
  std::function<std::unique_ptr<Component>()> make_;
  std::string registered_in_;
  std::string summary_;
  std::vector<FieldInfo> fields_;
  std::vector<OperationInfo> operations_;
};

template <class T>
struct ArgTraits;
template <>
struct ArgTraits<bool> {
  static constexpr ArgKind kind = ArgKind::boolean;
};
template <>
struct ArgTraits<int> {
  static constexpr ArgKind kind = ArgKind::integer;
};
template <>
struct ArgTraits<float> {
  static constexpr ArgKind kind = ArgKind::number;
};
template <>
struct ArgTraits<std::string> {
  static constexpr ArgKind kind = ArgKind::text;
};
template <>
struct ArgTraits<GameObject*> {
  static constexpr ArgKind kind = ArgKind::object;
};

template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  /// What the class is, in one line (shown by `haunted classes`).
  ClassBuilder& summary(std::string text) {
    info_.set_summary(std::move(text));
    return *this;
  }

  template <class V>
  ClassBuilder& field(std::string name, V T::*member) {
    const std::string* label = intern_label(info_.name() + "." + name);
    info_.add_field(FieldInfo{
        std::move(name), FieldCodec<V>::type_name(),
        [member, label](Component& c, const nlohmann::json& j, const FieldContext& ctx) {
          V& value = static_cast<T&>(c).*member;
          FieldCodec<V>::read(value, j, ctx);
          platform::label_references(value, label);  // an array read anew has new entries
        },
        [member](const Component& c) { return FieldCodec<V>::write(static_cast<const T&>(c).*member); }, false,
        [member, label](Component& c) { platform::label_references(static_cast<T&>(c).*member, label); }});
    return *this;
  }
  /// A static field (registered so that scenarios can read it).
  template <class V>
  ClassBuilder& static_field(std::string name, V* variable) {
    const std::string* label = intern_label(info_.name() + "." + name);
    platform::label_references(*variable, label);
    info_.add_field(FieldInfo{std::move(name), FieldCodec<V>::type_name(),
                              [variable, label](Component&, const nlohmann::json& j, const FieldContext& ctx) {
                                FieldCodec<V>::read(*variable, j, ctx);
                                platform::label_references(*variable, label);
                              },
                              [variable](const Component&) { return FieldCodec<V>::write(*variable); }, true});
    return *this;
  }

  /// State the component keeps itself, readable by name (scenarios' `expect
  /// field`) and refused in scene files. `member` may be private: `describe`
  /// is the class's own.
  template <class V>
  ClassBuilder& read_only(std::string name, V T::*member) {
    return add_read_only(std::move(name), FieldCodec<V>::type_name(), [member](const Component& c) {
      return FieldCodec<V>::write(static_cast<const T&>(c).*member);
    });
  }
  /// The same for an enum, read as the name of its value (`names` in the
  /// enum's order from 0; a value past them reads as its number).
  template <class E>
  requires std::is_enum_v<E> ClassBuilder& read_only(std::string name, E T::*member, std::vector<std::string> names) {
    std::string kind = "one of";
    for (const auto& n : names) kind += (&n == names.data() ? " " : ", ") + n;
    return add_read_only(std::move(name), std::move(kind),
                         [member, names = std::move(names)](const Component& c) -> nlohmann::json {
                           const auto value = static_cast<long long>(static_cast<const T&>(c).*member);
                           if (value >= 0 && value < static_cast<long long>(names.size())) return names[value];
                           return value;
                         });
  }

  ClassBuilder& operation(std::string name, void (T::*op)()) {
    info_.add_operation(
        {std::move(name), ArgKind::none, [op](Component& c, const Arg&) { (static_cast<T&>(c).*op)(); }});
    return *this;
  }
  template <class A>
  ClassBuilder& operation(std::string name, void (T::*op)(A)) {
    using Plain = std::remove_cvref_t<A>;
    info_.add_operation({std::move(name), ArgTraits<Plain>::kind,
                         [op](Component& c, const Arg& arg) { (static_cast<T&>(c).*op)(unpack<Plain>(arg)); }});
    return *this;
  }
  /// A static operation, callable through any instance of the class.
  ClassBuilder& operation(std::string name, void (*op)()) {
    info_.add_operation({std::move(name), ArgKind::none, [op](Component&, const Arg&) { op(); }});
    return *this;
  }

 private:
  ClassBuilder& add_read_only(std::string name, std::string kind,
                              std::function<nlohmann::json(const Component&)> write) {
    std::string refusal = "'" + name + "' of " + info_.name() +
                          " is read-only: the component keeps it itself (scenarios can read it with `expect field`)";
    info_.add_field(FieldInfo{std::move(name),
                              std::move(kind),
                              [refusal = std::move(refusal)](Component&, const nlohmann::json&, const FieldContext&) {
                                throw FieldError("", refusal);
                              },
                              std::move(write),
                              false,
                              {},
                              true});
    return *this;
  }

  template <class A>
  static A unpack(const Arg& arg) {
    if constexpr (std::is_same_v<A, GameObject*>) {
      const auto* ref = std::get_if<Ref<GameObject>>(&arg);
      return ref != nullptr ? ref->get() : nullptr;
    } else {
      if (const auto* v = std::get_if<A>(&arg)) return *v;
      if constexpr (std::is_same_v<A, float>) {
        if (const auto* i = std::get_if<int>(&arg)) return static_cast<float>(*i);
      }
      return A{};  // call_operation refuses every other mismatch before this
    }
  }
  ClassInfo& info_;
};

/// A class that can be registered: a component with its own
/// `static void describe(ClassBuilder<T>&)`. A misspelt or inherited
/// `describe` would otherwise register a class with no fields and no
/// operations, which only shows when a scene names one of them.
template <class T>
concept Described = std::derived_from<T, Component> && requires(ClassBuilder<T>& builder) {
  T::describe(builder);
};

class Registry {
 public:
  template <class T>
  ClassInfo& add(std::string name, std::source_location where = std::source_location::current()) {
    static_assert(std::derived_from<T, Component>, "only components can be registered");
    static_assert(Described<T>,
                  "a registered class declares `static void describe(platform::ClassBuilder<T>& c)` with that exact "
                  "spelling (an empty body when it has no fields or operations)");
    auto info = std::make_unique<ClassInfo>(
        name, std::type_index(typeid(T)), [] { return std::unique_ptr<Component>(make_component<T>()); },
        source_file_name(where.file_name()));
    ClassInfo& ref = *info;
    ClassBuilder<T> builder(ref);
    if constexpr (Described<T>) T::describe(builder);  // keeps the static_assert the only error
    by_type_[ref.type()] = &ref;
    by_name_[std::move(name)] = std::move(info);
    return ref;
  }
  const ClassInfo* find(std::string_view name) const;
  const ClassInfo* find(std::type_index type) const;
  template <class T>
  const ClassInfo* find() const {
    return find(std::type_index(typeid(T)));
  }
  /// Every class, by name.
  std::vector<const ClassInfo*> classes() const;
  /// What follows "unknown class 'X'": the nearest registered name, if any,
  /// and where classes are registered.
  std::string suggest_class(std::string_view wanted) const;
  /// Creates a component of a registered class, bound to nothing yet.
  std::unique_ptr<Component> create(const ClassInfo& info) const { return info.create(); }

 private:
  static std::string source_file_name(std::string_view compiled_path);
  std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> by_name_;
  std::map<std::type_index, const ClassInfo*> by_type_;
};

/// The process-wide class registry.
Registry& registry();

/// Calls `operation` on `target` with `arg`, guarded: failures are logged.
/// Returns false when the operation is unknown, `arg` does not fit it (an int
/// does fit a number), or it failed.
bool call_operation(Component& target, std::string_view operation, const Arg& arg = {});

}  // namespace platform
