// Counts every operator new in the benchmark program. In a file of its own so
// that the compiler never pairs an inlined new with a free it cannot see.
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> g_Allocations{0};
}

long long AllocationCount() { return g_Allocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
