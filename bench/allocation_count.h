#pragma once
// Heap allocations made through operator new so far in this benchmark
// binary (the counting replacement lives in frame_bench.cpp).

#include <cstdint>

namespace bench {
std::uint64_t heap_allocations();
}
