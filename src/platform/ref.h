#pragma once
// Weak references between scene objects and components.
//
// Every engine object carries a liveness token; a Ref holds the object's
// address together with a weak handle on that token. Once the object is
// destroyed the token is gone and the Ref reads as none. Dereferencing none
// raises MissingReference instead of touching freed memory.

#include <memory>
#include <string>
#include <typeinfo>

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

template <class T>
class Ref {
 public:
  Ref() = default;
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
    if (target == nullptr) throw MissingReference(std::string("a reference to ") + type_label() + " is none");
    return *target;
  }

  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.get() == nullptr; }

 private:
  static const char* type_label() noexcept;
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> token_;
};

/// Readable (demangled, namespace-free) name of a type, for error messages.
std::string readable_type_name(const std::type_info& type);

template <class T>
const char* Ref<T>::type_label() noexcept {
  static const std::string label = readable_type_name(typeid(T));
  return label.c_str();
}

}  // namespace platform
