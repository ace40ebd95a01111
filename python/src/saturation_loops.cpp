/*
 * Answers saturation-pressure questions, either by the column or one at a time with words. The
 * loop copies a block of rows into stack arrays, evaluates them together and then writes the
 * outputs, so position j means the same row in all three arrays. saturation_words evaluates its
 * question anew, since the loop's outputs keep only a pressure and a code, and it applies the same
 * single-precision test to a salinity before evaluating.
 */
#include "saturation_loops.h"

#include <array>
#include <cstddef>
#include <limits>
#include <span>

#include "loop_columns.h"
#include "model/co2_saturation.h"
#include "point_text/refusal_notes.h"
#include "point_text/status_words.h"
#include "status_codes.h"

namespace karventolumis::python {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Questions per call of the array entry: each costs some twenty evaluations, so a block
// of this size pays for its switch of the floating-point environment many times over.
constexpr std::size_t block_size = 64;

template <SolutionKind kind>
void saturation(char** args, const LoopIndex* dimensions, const LoopIndex* steps, void*) {
    constexpr int inputs = 2 + salt_inputs(kind);
    std::array<Co2SaturationConditions, block_size> questions;
    std::array<Co2SaturationOutcome, block_size> outcomes;
    std::array<bool, block_size> unreadable;
    const auto count = static_cast<std::size_t>(dimensions[0]);
    for (std::size_t start = 0; start < count; start += block_size) {
        // The last block may be short: 150 rows go as 64, 64 and 22, and with no rows the body
        // never runs.
        const std::size_t size = count - start < block_size ? count - start : block_size;
        for (std::size_t j = 0; j < size; ++j) {
            const auto at = static_cast<LoopIndex>(start + j);
            Co2SaturationConditions& q = questions[j];
            q.T_K = read_double(args[0], at, steps[0]);
            q.m_CO2 = read_double(args[1], at, steps[1]);
            // A refused salinity leaves a default Seawater in q, so the row still takes its place
            // in the block and later rows keep their positions; the flag overrides its outcome
            // below.
            unreadable[j] = !read_solution<kind>(args + 2, steps + 2, at, q.solution);
        }
        // The spans end at size because the arrays are reused: after a full block, the entries
        // beyond a short one still hold the earlier questions.
        evaluate_co2_saturations(std::span(questions.data(), size),
                                 std::span(outcomes.data(), size));
        for (std::size_t j = 0; j < size; ++j) {
            const auto at = static_cast<LoopIndex>(start + j);
            // The code has to stay one byte wide, since write takes the number of bytes from the
            // type of its argument.
            const std::uint8_t code =
                unreadable[j] ? code_malformed
                              : static_cast<std::uint8_t>(status_code(outcomes[j].status));
            write(args[inputs], at, steps[inputs], code == code_ok ? outcomes[j].P_bar : nan);
            write(args[inputs + 1], at, steps[inputs + 1], code);
        }
    }
}

}  // namespace

LoopFunction saturation_loop(SolutionKind kind) {
    switch (kind) {
        case SolutionKind::NaCl: return &saturation<SolutionKind::NaCl>;
        case SolutionKind::Seawater: return &saturation<SolutionKind::Seawater>;
        case SolutionKind::Brine: return &saturation<SolutionKind::Brine>;
    }
    return nullptr;
}

SaturationWords saturation_words(SolutionKind kind, double T_K, double m_CO2,
                                 const double* salt, InputUnits units) {
    // salt[0] exists for every kind, so NaCl can serve as the starting value that the other kinds
    // replace.
    Co2SaturationConditions q{T_K, NaClSolution{salt[0]}, m_CO2};
    if (kind == SolutionKind::Seawater) {
        float salinity = 0.0f;
        // No outcome exists yet at this point, so the note is made from the code alone, with NaN
        // for the numbers.
        if (!single_precision_salinity(salt[0], salinity)) {
            return {std::string(status_word(StatusCode::Malformed)),
                    refusal_note(code_malformed, 0, nan, nan, units)};
        }
        q.solution = Seawater{salinity};
    } else if (kind == SolutionKind::Brine) {
        // Reads six values, so a caller with a brine must supply all of them.
        q.solution = Brine{salt[0], salt[1], salt[2], salt[3], salt[4], salt[5]};
    }
    const Co2SaturationOutcome o = evaluate_co2_saturation(q);
    return {status_text(o), saturation_note(o, units)};
}

}  // namespace karventolumis::python
