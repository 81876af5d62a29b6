#pragma once
// The engine's missing-reference error and the guard the engine wraps around
// every call into a component.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Component;

/// Raised when code needs an object or component that is none (destroyed or
/// never set), or an array index that is outside the array. The engine
/// catches it around every call it makes into a component, logs it and goes
/// on with the frame; the operation stops where it was raised.
class MissingReference : public std::runtime_error {
 public:
  explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

/// Element `index` of `items`, or MissingReference naming the index and size.
template <class T>
T& at(std::vector<T>& items, std::ptrdiff_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) {
    throw MissingReference("index " + std::to_string(index) + " outside an array of " + std::to_string(items.size()));
  }
  return items[static_cast<std::size_t>(index)];
}
template <class T>
const T& at(const std::vector<T>& items, std::ptrdiff_t index) {
  return at(const_cast<std::vector<T>&>(items), index);
}

/// Logs the failure of `operation` on `component` in the engine's one-line form.
void report_failure(const Component* component, std::string_view operation, std::string_view what);

/// Runs `body`; a MissingReference (or any other exception) is logged with the
/// component and operation, and swallowed so that the caller's frame goes on.
/// Returns false when the body failed.
template <class F>
bool guarded(const Component* component, std::string_view operation, F&& body) noexcept {
  try {
    body();
    return true;
  } catch (const MissingReference& e) {
    report_failure(component, operation, e.what());
  } catch (const std::exception& e) {
    report_failure(component, operation, std::string("unexpected error: ") + e.what());
  } catch (...) {
    report_failure(component, operation, "unexpected error");
  }
  return false;
}

}  // namespace platform
