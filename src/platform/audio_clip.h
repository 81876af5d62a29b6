#pragma once
// A sound asset as the game sees it: a name and a length.

#include <string>

namespace platform {

struct AudioClip {
  std::string name;     // empty: no clip
  float length = 0.0f;  // seconds [Limit: >= 0]
  bool is_none() const { return name.empty(); }
};

}  // namespace platform
