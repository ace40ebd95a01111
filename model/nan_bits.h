#pragma once
// A NaN told on the bits of a double, without floating-point arithmetic: a comparison would
// raise the invalid flag on a signalling NaN, and after a scope's final reading of the flags
// would be arithmetic the scope no longer watches.

#include <bit>
#include <cstdint>

namespace karventolumis {

constexpr bool is_nan(double x) {
    constexpr std::uint64_t magnitude_mask = 0x7fff'ffff'ffff'ffffu;
    constexpr std::uint64_t infinity_bits = 0x7ff0'0000'0000'0000u;
    return (std::bit_cast<std::uint64_t>(x) & magnitude_mask) > infinity_bits;
}

}  // namespace karventolumis
