#include "alloc/counting_new.h"

#include <cstdlib>
#include <new>

// The replacement pair below is malloc/free on both sides; GCC cannot see that
// where it inlines library code that frees.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local std::uint64_t allocation_count = 0;
thread_local std::uint64_t large_free_count = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++allocation_count;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t size) noexcept {
  if (size >= alloc_test::large_block) ++large_free_count;
  std::free(p);
}

namespace alloc_test {

std::uint64_t allocations() { return allocation_count; }
std::uint64_t large_frees() { return large_free_count; }

}  // namespace alloc_test
