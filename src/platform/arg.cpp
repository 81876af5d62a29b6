/*
 * Puts a binding's argument into words for messages: one function phrases a kind so that it fits
 * inside a sentence, the other prints the value an argument holds.
 */
#include "platform/arg.h"

#include "platform/game_object.h"

namespace platform {

const char* arg_kind_name(ArgKind kind) {
  switch (kind) {
    case ArgKind::none:
      return "no argument";
    case ArgKind::boolean:
      return "a bool";
    case ArgKind::integer:
      return "an int";
    case ArgKind::number:
      return "a number";
    case ArgKind::text:
      return "a string";
    case ArgKind::object:
      return "an object path";
  }
  return "?";
}

std::string describe_arg(const Arg& arg) {
  // std::visit needs an overload that accepts each alternative of Arg, so extend this together
  // with the variant.
  struct Visitor {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    // std::to_string writes six decimals, so 0.5 reads "0.500000".
    std::string operator()(float f) const { return std::to_string(f); }
    std::string operator()(const std::string& s) const { return '"' + s + '"'; }
    std::string operator()(const Ref<GameObject>& o) const { return o ? o->path() : "none"; }
  };
  return std::visit(Visitor{}, arg);
}

}  // namespace platform
