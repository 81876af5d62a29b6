#pragma once
// Percent-encoding of a URL query value, so that no value (an application
// identifier, a maker name) can change the address it is put into.

#include <string>
#include <string_view>

namespace game {

/// Every byte but the unreserved characters A-Z a-z 0-9 - . _ ~ becomes %XX.
std::string percent_encode(std::string_view value);

}  // namespace game
