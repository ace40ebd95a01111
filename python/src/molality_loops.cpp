/*
 * Reads points from numpy's strided columns, evaluates them and writes the results back, with one
 * template instance per kind of salt where the salt matters. The switches at the end choose the
 * instance once, so no loop tests the kind for each point. Output columns follow the inputs in
 * args, so the number of salt inputs fixes where each output lies. Where read_solution refuses a
 * salt, the row gets the malformed code or NaN in place of the model's answer.
 */
#include "molality_loops.h"

#include <cmath>
#include <limits>

#include "loop_columns.h"
#include "model/co2_blocks.h"
#include "model/co2_solubility.h"
#include "status_codes.h"

namespace karventolumis::python {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

template <SolutionKind kind, bool detail>
void molality(char** args, const LoopIndex* dimensions, const LoopIndex* steps, void*) {
    // Index of the first output column: 3 for NaCl and seawater, 8 for brine, which puts the
    // status code at 4 or 9.
    constexpr int inputs = 2 + salt_inputs(kind);
    // Whether the console could read each point's salt, for the block being evaluated.
    bool unreadable[co2_block_size];
    const auto point = [&](std::size_t i) {
        const auto at = static_cast<LoopIndex>(i);
        Co2Conditions conditions;
        conditions.T_K = read_double(args[0], at, steps[0]);
        conditions.P_bar = read_double(args[1], at, steps[1]);
        // The slot is the point's place within its block, so take must have run for one block
        // before point fills the same slots for the next.
        unreadable[i % co2_block_size] =
            !read_solution<kind>(args + 2, steps + 2, at, conditions.solution);
        return conditions;
    };
    const auto take = [&](std::size_t i, const Co2Conditions&, const Co2Outcome& outcome) {
        const auto at = static_cast<LoopIndex>(i);
        // The flag is tested before the outcome, because a refused salinity was evaluated as a
        // default Seawater and that outcome says nothing about the caller's input.
        const std::uint8_t code =
            unreadable[i % co2_block_size] ? code_malformed : status_code(outcome);
        write(args[inputs], at, steps[inputs], code == code_ok ? outcome.molality : nan);
        write(args[inputs + 1], at, steps[inputs + 1], code);
        if constexpr (detail) {
            // Relies on the refusal codes lying side by side from code_range to code_hydrate: a
            // code of another meaning numbered between them would be written out as a refusal.
            const bool refused = code >= code_range && code <= code_hydrate;
            const bool stopped = code == code_math_stop;
            write(args[inputs + 2], at, steps[inputs + 2], refused ? outcome.refusal.limit : nan);
            write(args[inputs + 3], at, steps[inputs + 3], refused ? outcome.refusal.value : nan);
            // write copies as many bytes as its argument's type has, so both branches keep the
            // column's type: one byte here, four for the stop number below. A plain 0 would make
            // the expression an int and overrun the one-byte column.
            write(args[inputs + 4], at, steps[inputs + 4],
                  refused || stopped ? outcome_detail(outcome) : std::uint8_t{0});
            write(args[inputs + 5], at, steps[inputs + 5],
                  stopped ? static_cast<std::int32_t>(outcome.stop_number) : std::int32_t{0});
        }
    };
    evaluate_co2_in_blocks(static_cast<std::size_t>(dimensions[0]), point, take);
}

template <SolutionKind kind>
void mole_fraction(char** args, const LoopIndex* dimensions, const LoopIndex* steps, void*) {
    constexpr int inputs = 1 + salt_inputs(kind);
    Solution solution;
    for (LoopIndex at = 0; at < dimensions[0]; ++at) {
        const double m_co2 = read_double(args[0], at, steps[0]);
        // read_solution assigns the solution on each pass, even when it refuses the salt, so
        // nothing carries over from the row before.
        const bool readable = read_solution<kind>(args + 1, steps + 1, at, solution);
        write(args[inputs], at, steps[inputs],
              readable ? co2_mole_fraction(m_co2, solution) : nan);
    }
}

void grams_per_kg_water(char** args, const LoopIndex* dimensions, const LoopIndex* steps,
                        void*) {
    for (LoopIndex at = 0; at < dimensions[0]; ++at) {
        write(args[1], at, steps[1], co2_grams_per_kg_water(read_double(args[0], at, steps[0])));
    }
}

}  // namespace

LoopFunction molality_loop(SolutionKind kind) {
    switch (kind) {
        case SolutionKind::NaCl: return &molality<SolutionKind::NaCl, false>;
        case SolutionKind::Seawater: return &molality<SolutionKind::Seawater, false>;
        case SolutionKind::Brine: return &molality<SolutionKind::Brine, false>;
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return nullptr;
}

LoopFunction molality_detail_loop(SolutionKind kind) {
    switch (kind) {
        case SolutionKind::NaCl: return &molality<SolutionKind::NaCl, true>;
        case SolutionKind::Seawater: return &molality<SolutionKind::Seawater, true>;
        case SolutionKind::Brine: return &molality<SolutionKind::Brine, true>;
    }
    return nullptr;
}

LoopFunction mole_fraction_loop(SolutionKind kind) {
    switch (kind) {
        case SolutionKind::NaCl: return &mole_fraction<SolutionKind::NaCl>;
        case SolutionKind::Seawater: return &mole_fraction<SolutionKind::Seawater>;
        case SolutionKind::Brine: return &mole_fraction<SolutionKind::Brine>;
    }
    return nullptr;
}

LoopFunction grams_per_kg_water_loop() { return &grams_per_kg_water; }

}  // namespace karventolumis::python
