// Evaluating a long run of points through the array entry point a block at a time, for
// every caller that holds more points than it wants to lay out at once: the C interface's
// array calls, the Python loops, the batch grid and the web server's lists of points.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "model/co2_solubility.h"

namespace karventolumis {

// Points per call of evaluate_co2_molalities: enough that its one switch of the
// floating-point environment costs nothing per point, few enough that a block of
// conditions and outcomes (some 40 kB) lives on the stack.
inline constexpr std::size_t co2_block_size = 256;

// Evaluates points 0 .. count-1. `point(i)` gives the Co2Conditions of point i;
// `take(i, conditions, outcome)` receives its outcome, exactly what evaluate_co2_molalities
// gives. The points are asked for in order of i, a block at a time, and every point of a
// block is asked for before the first outcome of that block is handed over: a caller that
// keeps something of its own per point may keep it in a slot `i % co2_block_size`.
// Allocates nothing; throws only what `point` and `take` throw.
template <class Point, class Take>
void evaluate_co2_in_blocks(std::size_t count, Point&& point, Take&& take) {
    std::array<Co2Conditions, co2_block_size> conditions;
    std::array<Co2Outcome, co2_block_size> outcomes;
    for (std::size_t start = 0; start < count; start += co2_block_size) {
        const std::size_t size = count - start < co2_block_size ? count - start : co2_block_size;
        for (std::size_t j = 0; j < size; ++j) conditions[j] = point(start + j);
        evaluate_co2_molalities(std::span<const Co2Conditions>(conditions.data(), size),
                                std::span<Co2Outcome>(outcomes.data(), size));
        for (std::size_t j = 0; j < size; ++j) take(start + j, conditions[j], outcomes[j]);
    }
}

}  // namespace karventolumis
