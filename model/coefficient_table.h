#pragma once
// Helpers for the model's coefficient tables: single-precision constants widened to double,
// and 1-based access in the numbering that the tables use (c1..c10, d1..d10, e1..e15).

#include <array>
#include <cstddef>

namespace karventolumis {

// A single-precision constant of the model: the float nearest its decimal, widened exactly
// to double where it meets double arithmetic. Writing the decimal as a double literal
// instead would change results in the trailing digits.
constexpr double widen(float value) { return static_cast<double>(value); }

// Coefficient number i (1 <= i <= N) of a table numbered from 1.
template <std::size_t N>
constexpr double coefficient(const std::array<double, N>& table, std::size_t i) {
    return table[i - 1];
}

}  // namespace karventolumis
