#pragma once
// The single optional argument that bindings pass to an operation.

#include <string>
#include <variant>

#include "platform/ref.h"

namespace platform {

class GameObject;

using Arg = std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>>;
enum class ArgKind { none, boolean, integer, number, text, object };
const char* arg_kind_name(ArgKind kind);
/// Readable form of an argument, for the log.
std::string describe_arg(const Arg& arg);

}  // namespace platform
