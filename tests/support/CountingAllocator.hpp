// Counts heap allocations made through the global operator new, so a test can show that steady
// frames make none. Include it in exactly one source file of a test program: it replaces operator
// new for the whole program. AddressSanitizer owns operator new, so there nothing is replaced and
// kCountsAllocations is false (tests skip their count).
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace testsupport {
inline std::atomic<long> allocations{0};
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCountsAllocations = false;
#else
inline constexpr bool kCountsAllocations = true;
#endif
}  // namespace testsupport

#if !defined(__SANITIZE_ADDRESS__)
// The replaced new takes from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    testsupport::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif
