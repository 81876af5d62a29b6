#pragma once

// FNV-1a, 64 bits, over bytes: the same value on every build and machine,
// which is what file headers (navigation meshes) and recorded state hashes
// need from a hash.

#include <cstddef>
#include <cstdint>

namespace runtime {

inline constexpr std::uint64_t fnv1a_offset = 0xcbf29ce484222325ull;

/// `h` carried on over `size` bytes at `data` (start from `fnv1a_offset`).
inline std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t h = fnv1a_offset) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

}  // namespace runtime
