#pragma once
// Small systems are solved many times a step; their loops run fastest unrolled for the exact size.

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
