#pragma once
// Weak references between scene objects and components.
//
// Every engine object carries a liveness token; a Ref holds the object's
// address together with a weak handle on that token. Once the object is
// destroyed the token is gone and the Ref reads as none. Dereferencing none
// raises MissingReference instead of touching freed memory.

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/errors.h"

namespace platform {

struct LifeToken {};

/// Base of everything a Ref can point at.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  /// False once the object is destroyed (its memory may live on to frame end).
  bool alive() const noexcept { return token_ != nullptr; }
  const std::shared_ptr<LifeToken>& token() const noexcept { return token_; }

 protected:
  /// Ends the object's life: every Ref to it reads as none from now on.
  void kill() noexcept { token_.reset(); }

 private:
  std::shared_ptr<LifeToken> token_ = std::make_shared<LifeToken>();
};

/// The missing-reference message names the field a reference sits in
/// ("GameManager.butcher is none", "GameManager.doors[2] is none"). The
/// registry labels the reference fields of every component it knows; a
/// reference elsewhere (a local, a facility's) names only its type.
///
/// The label belongs to where the reference is kept, not to its target:
/// assigning to a labelled reference keeps its label, and a copy (also a
/// vector's when it grows) takes the label of what it was copied from.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(const Ref&) = default;
  Ref(Ref&&) noexcept = default;
  Ref& operator=(const Ref& other) noexcept {
    ptr_ = other.ptr_;
    token_ = other.token_;
    keep_or_take_label(other);
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    ptr_ = other.ptr_;
    token_ = std::move(other.token_);
    keep_or_take_label(other);
    return *this;
  }
  ~Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: none converts implicitly, like a pointer
  Ref(T* target) {        // NOLINT: so do live objects
    if (target != nullptr && target->alive()) {
      ptr_ = target;
      token_ = target->token();
    }
  }
  Ref(T& target) : Ref(&target) {}  // NOLINT
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT

  /// The target, or nullptr once it is destroyed or was never set.
  T* get() const noexcept { return (ptr_ != nullptr && !token_.expired()) ? ptr_ : nullptr; }
  explicit operator bool() const noexcept { return get() != nullptr; }
  bool is_none() const noexcept { return get() == nullptr; }

  T& operator*() const { return need(); }
  T* operator->() const { return &need(); }
  T& need() const {
    T* target = get();
    if (target == nullptr) throw MissingReference(none_text());
    return *target;
  }

  /// Names the field this reference is kept in; `index` for an array entry.
  /// `label` ("Class.field") must outlive the reference (see intern_label).
  void set_label(const std::string* label, std::int32_t index = -1) noexcept {
    label_ = label;
    index_ = index;
  }
  /// "Class.field" or "Class.field[index]"; the type's name when unlabelled.
  std::string label_text() const {
    if (label_ == nullptr) return std::string("a reference to ") + type_label();
    return index_ < 0 ? *label_ : *label_ + "[" + std::to_string(index_) + "]";
  }

  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.get() == nullptr; }

 private:
  static const char* type_label() noexcept;
  std::string none_text() const { return label_text() + " is none"; }
  void keep_or_take_label(const Ref& other) noexcept {
    if (label_ == nullptr) {
      label_ = other.label_;
      index_ = other.index_;
    }
  }
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> token_;
  const std::string* label_ = nullptr;
  std::int32_t index_ = -1;
};

/// A stable copy of `label` for Ref::set_label, kept for the life of the
/// process (labels are few: one per registered reference field).
const std::string* intern_label(std::string label);

/// Labels the references a field holds: a Ref, or each entry of an array of
/// them; a field of any other type holds none.
template <class V>
void label_references(V&, const std::string*) noexcept {}
template <class U>
void label_references(Ref<U>& field, const std::string* label) noexcept {
  field.set_label(label);
}
template <class U>
void label_references(std::vector<Ref<U>>& field, const std::string* label) noexcept {
  for (std::size_t i = 0; i < field.size(); ++i) field[i].set_label(label, static_cast<std::int32_t>(i));
}

/// Readable (demangled, namespace-free) name of a type, for error messages.
std::string readable_type_name(const std::type_info& type);

template <class T>
const char* Ref<T>::type_label() noexcept {
  static const std::string label = readable_type_name(typeid(T));
  return label.c_str();
}

}  // namespace platform
