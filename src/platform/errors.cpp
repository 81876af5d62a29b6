/*
 * Builds the text behind error reports: type names cut to their last part, labels stored once for
 * good, and failures joined into one line for the log service, if there is one.
 */
#include "platform/errors.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <typeinfo>
#include <utility>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/services.h"

namespace platform {

std::string readable_type_name(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns malloc memory, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
  // Keeps what follows the last "::", so "platform::Camera" gives "Camera".
  if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

const std::string* intern_label(std::string label) {
  // Node-based: an element's address never changes. Registration runs on one
  // thread at start-up.
  static std::set<std::string, std::less<>> labels;
  // A duplicate label inserts nothing and yields the stored one, so equal labels share an address.
  return &*labels.insert(std::move(label)).first;
}

void report_failure(const Component* component, std::string_view operation, std::string_view what) {
  std::string line = "MissingReference: ";
  if (component != nullptr) {
    line += component->class_name();
    line += '.';
  }
  line += operation;
  // A component that is no longer alive gets its class name but no object path.
  if (component != nullptr && component->alive()) {
    line += " on '";
    line += component->game_object().path();
    line += '\'';
  }
  line += ": ";
  line += what;
  if (services().log != nullptr) services().log->write(line);
}

}  // namespace platform
