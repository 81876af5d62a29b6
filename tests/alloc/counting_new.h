#pragma once
// The heap allocations of the calling thread, counted by the replaced global
// operator new of counting_new.cpp. Linked only into the allocation test
// binary: replacing operator new in the main test binary would take the
// address sanitizer's new/delete checks from every other test.

#include <cstddef>
#include <cstdint>

namespace alloc_test {

/// Blocks at least this large are also counted when freed with their size.
inline constexpr std::size_t large_block = 2048;

/// Allocations made by this thread so far (per thread, so that a background
/// thread of the engine cannot add to a count).
std::uint64_t allocations();
/// Sized frees of blocks of at least `large_block` bytes by this thread.
std::uint64_t large_frees();

}  // namespace alloc_test
