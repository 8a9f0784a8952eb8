#pragma once
// Small systems are solved many times a step; their loops run fastest unrolled for the exact size.
// Long loops of a few instructions gain from unrolling too.

#include <cstddef>
#include <type_traits>

namespace kestrovale {

// Calls f with n as a compile-time constant (std::integral_constant) from `From` up to `Largest`,
// so that loops bounded by it are unrolled whole, and as a plain number above.
template <std::size_t Largest, std::size_t From = 1, class F>
auto withSize(std::size_t n, F f) {
    if constexpr (From > Largest) {
        return f(n);
    } else {
        if (n == From) return f(std::integral_constant<std::size_t, From>{});
        return withSize<Largest, From + 1>(n, f);
    }
}

} // namespace kestrovale

// Asks GCC to unroll the next loop whole where its bound is a compile-time size of up to 16, or
// four times over where it is a long loop of a few instructions, whose count and test are then
// paid once per four. Clang unrolls loops by its own measure, and warns where an unroll it was
// asked for cannot be done (a loop with an early return, or one the sanitizers instrument).
#if defined(__clang__)
#define KESTROVALE_UNROLL_SMALL
#define KESTROVALE_UNROLL_FOUR
#else
#define KESTROVALE_UNROLL_SMALL _Pragma("GCC unroll 16")
#define KESTROVALE_UNROLL_FOUR _Pragma("GCC unroll 4")
#endif
