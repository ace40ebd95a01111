// The library's interface on conditions written as chemistry: what a refusal says about the
// limit it met, the array entry point against single calls, and the derived quantities.
// That the outcomes themselves are the console's is console_agreement_test's part.

#include "model/co2_solubility.h"
#include "model/co2_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/hydrate_pressure.h"
#include "model/seawater_composition.h"
#include "model/water_vapor_pressure.h"
#include "tests/library/agreement_table.h"
#include "point_text/refusal_notes.h"
#include "point_text/status_words.h"

namespace karventolumis {
namespace {

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// ---------------------------------------------------------------------------------------
// Refusals

struct RefusalCase {
    const char* name;
    Co2Conditions point;
    InputRefusal kind;
    CheckedQuantity quantity;
    LimitSide side;
    double limit;
    double value;
    const char* note;
};

constexpr auto below = LimitSide::AtOrBelow;
constexpr auto above = LimitSide::AtOrAbove;
const NaClSolution water{0.0};

// The NaCl-equivalent molality of 213 permil, rounded to single precision as checked.
const double salinity_213 = static_cast<double>(static_cast<float>(213.0 * 1000.0 / 60.0 / 787.0));

const RefusalCase refusal_cases[] = {
    {"T_at_the_lowest", {272.5, 100.0, water}, InputRefusal::Range, CheckedQuantity::T_K, below,
     272.5, 272.5, "T_K at or below 272.5"},
    {"T_below_and_P_above", {200.0, 3000.0, water}, InputRefusal::Range, CheckedQuantity::T_K,
     below, 272.5, 200.0, "T_K at or below 272.5"},
    {"T_above_the_single_precision_533_2", {533.20002, 100.0, water}, InputRefusal::Range,
     CheckedQuantity::T_K, above, 0x1.0a999ap+9, 533.20002, "T_K at or above 533.2"},
    {"P_at_2001", {300.0, 2001.0, water}, InputRefusal::Range, CheckedQuantity::P_bar, above,
     2001.0, 2001.0, "P_bar at or above 2001"},
    {"NaCl_at_4_5", {300.0, 100.0, NaClSolution{4.5}}, InputRefusal::Range,
     CheckedQuantity::m_NaCl, above, 4.5, 4.5, "m_NaCl at or above 4.5"},
    {"NaCl_below_zero", {300.0, 100.0, NaClSolution{-1e-10}}, InputRefusal::Range,
     CheckedQuantity::m_NaCl, below, static_cast<double>(-1e-10f), static_cast<double>(-1e-10f),
     "m_NaCl at or below -1e-10"},
    {"seawater_of_213_permil", {300.0, 100.0, Seawater{213.0f}}, InputRefusal::Range,
     CheckedQuantity::SalinityNaClEquivalent, above, 4.5, salinity_213,
     "NaCl-equivalent molality of the salinity at or above 4.5"},
    {"brine_cations_of_4_5", {300.0, 100.0, Brine{1.5, 1.0, 1.0, 1.0, 0.0, 0.0}},
     InputRefusal::Range, CheckedQuantity::CationSum, above, 4.5, 4.5,
     "Na+K+Mg+Ca at or above 4.5"},
    {"vapor_at_373_15K", {373.15, 1.0, water}, InputRefusal::Vapor, CheckedQuantity::P_bar,
     below, water_vapor_pressure(373.15), 1.0, "P_bar at or below the vapour pressure 1.02 bar"},
    {"vapor_at_300K", {300.0, 0.03, water}, InputRefusal::Vapor, CheckedQuantity::P_bar, below,
     water_vapor_pressure(300.0), 0.03, "P_bar at or below the vapour pressure 0.03547 bar"},
    {"hydrate_at_280K", {280.0, 100.0, Seawater{35.0f}}, InputRefusal::Hydrate,
     CheckedQuantity::P_bar, above, hydrate_pressure(280.0), 100.0,
     "P_bar at or above the hydrate pressure 28.62 bar"},
    {"none", {300.0, 100.0, water}, InputRefusal::None, CheckedQuantity::None, LimitSide::None,
     0.0, 0.0, ""},
};

TEST(Refusal, NamesTheLimitMetAndItsValue) {
    for (const RefusalCase& c : refusal_cases) {
        SCOPED_TRACE(c.name);
        const Co2Refusal checked = check_co2_inputs(c.point);
        const Co2Evaluation evaluated = evaluate_co2_molality(c.point);
        for (const Co2Refusal& r : {checked, evaluated.refusal}) {
            EXPECT_EQ(r.kind, c.kind);
            EXPECT_EQ(r.quantity, c.quantity);
            EXPECT_EQ(r.side, c.side);
            EXPECT_EQ(bits(r.limit), bits(c.limit)) << r.limit << " " << c.limit;
            EXPECT_EQ(bits(r.value), bits(c.value)) << r.value << " " << c.value;
            EXPECT_EQ(refusal_note(r), c.note);
            EXPECT_EQ(static_cast<bool>(r), c.kind != InputRefusal::None);
        }
        if (c.kind != InputRefusal::None) {
            EXPECT_EQ(evaluated.molality, 0.0);
        }
    }
}

// ---------------------------------------------------------------------------------------
// NaN arguments: the same outcome whatever the compiler's comparisons do with a NaN

struct NanCase {
    const char* name;
    Co2Conditions point;
    int stop;            // the ModelError expected, 0 for a refusal
    InputRefusal kind;   // the refusal otherwise
};

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

const NanCase nan_cases[] = {
    {"temperature", {nan, 100.0, water}, 6101, InputRefusal::None},
    {"pressure", {300.0, nan, water}, 6101, InputRefusal::None},
    {"NaCl_molality", {300.0, 100.0, NaClSolution{nan}}, 6101, InputRefusal::None},
    {"salinity", {300.0, 100.0, Seawater{std::numeric_limits<float>::quiet_NaN()}}, 6101,
     InputRefusal::None},
    {"sodium", {300.0, 100.0, Brine{nan, 0, 0, 0, 1.0, 0}}, 6101, InputRefusal::None},
    // The range check stops at a temperature outside the range: the salt is not compared.
    {"salt_after_a_refused_temperature", {200.0, 100.0, NaClSolution{nan}}, 0,
     InputRefusal::Range},
    // An overflow of the cation sum comes before any comparison.
    {"temperature_after_a_cation_overflow", {nan, 100.0, Brine{1e308, 1e308, 0, 0, 0, 0}}, 6104,
     InputRefusal::None},
    // Chloride is not checked; the model's exponential meets the NaN.
    {"chloride", {300.0, 100.0, Brine{1.0, 0, 0, 0, nan, 0}}, 6201, InputRefusal::None},
};

TEST(NanArgument, StopsOrIsRefusedAsTheConsolesComparisonsWould) {
    for (const NanCase& c : nan_cases) {
        SCOPED_TRACE(c.name);
        int single_stop = 0;
        InputRefusal single_kind = InputRefusal::None;
        try {
            single_kind = evaluate_co2_molality(c.point).refusal.kind;
        } catch (const ModelError& error) {
            single_stop = error.number();
        }
        EXPECT_EQ(single_stop, c.stop);
        EXPECT_EQ(single_kind, c.kind);

        Co2Outcome array;
        evaluate_co2_molalities({&c.point, 1}, {&array, 1});
        EXPECT_EQ(array.stop_number, c.stop);
        EXPECT_EQ(array.refusal.kind, c.kind);
    }
    EXPECT_THROW(check_co2_inputs({nan, 100.0, water}), ModelError);
    EXPECT_EQ(check_co2_inputs({300.0, 100.0, Brine{1.0, 0, 0, 0, nan, nan}}).kind,
              InputRefusal::None);
}

// ---------------------------------------------------------------------------------------
// Many points

// What a single call gives for a point, in the shape of an array outcome; the message of a
// math stop is kept in `message`.
Co2Outcome single_call(const Co2Conditions& point, std::string& message) {
    Co2Outcome o;
    try {
        const Co2Evaluation e = evaluate_co2_molality(point);
        o.refusal = e.refusal;
        o.molality = e.molality;
        switch (e.refusal.kind) {
            case InputRefusal::None: o.status = Co2Status::Ok; break;
            case InputRefusal::Range: o.status = Co2Status::Range; break;
            case InputRefusal::Vapor: o.status = Co2Status::Vapor; break;
            case InputRefusal::Hydrate: o.status = Co2Status::Hydrate; break;
        }
    } catch (const ModelError& error) {
        o.status = Co2Status::MathStop;
        o.stop_number = error.number();
        message = error.what();
        o.stop_message = message;
    }
    return o;
}

std::string expected_status_text(const Co2Outcome& single, const agreement::Row& row) {
    switch (row.outcome) {
        case agreement::Outcome::Result: return "ok";
        case agreement::Outcome::Range: return "range";
        case agreement::Outcome::Vapor: return "vapour";
        case agreement::Outcome::Hydrate: return "hydrate";
        case agreement::Outcome::Stop: break;
    }
    return "M" + std::to_string(row.stop_number) + " " + std::string(single.stop_message);
}

// The agreement table in its order and reversed, so that math stops come both after and
// before points that must be computed as if alone: no flag of a stop may reach the next.
TEST(ArrayEntry, GivesEachPointWhatASingleCallAndTheOutcomeEntryGiveBitForBit) {
    std::vector<const agreement::Row*> order;
    for (const agreement::Row& row : agreement::rows) order.push_back(&row);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<Co2Conditions> points;
        for (const agreement::Row* row : order) points.push_back(agreement::conditions_of(*row));
        std::vector<Co2Outcome> outcomes(points.size());
        evaluate_co2_molalities(points, outcomes);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const agreement::Row& row = *order[i];
            SCOPED_TRACE(row.name);
            const Co2Outcome& array = outcomes[i];
            std::string single_message;
            const Co2Outcome single = single_call(points[i], single_message);
            EXPECT_EQ(array.status, single.status);
            EXPECT_EQ(array.refusal.kind, single.refusal.kind);
            EXPECT_EQ(array.refusal.quantity, single.refusal.quantity);
            EXPECT_EQ(bits(array.refusal.limit), bits(single.refusal.limit));
            EXPECT_EQ(bits(array.refusal.value), bits(single.refusal.value));
            EXPECT_EQ(array.stop_number, single.stop_number);
            EXPECT_EQ(array.stop_message, single.stop_message);
            if (array.status == Co2Status::Ok) {
                EXPECT_EQ(bits(array.molality), bits(single.molality));
            } else {
                EXPECT_TRUE(std::isnan(array.molality));
            }
            EXPECT_EQ(status_text(array), expected_status_text(single, row));
            if (row.outcome == agreement::Outcome::Stop) {
                EXPECT_EQ(array.stop_number, row.stop_number);
            }
            // The one-point outcome entry (the C interface's) is the array's element.
            const Co2Outcome one = evaluate_co2_outcome(points[i]);
            EXPECT_EQ(one.status, array.status);
            EXPECT_EQ(one.refusal.kind, array.refusal.kind);
            EXPECT_EQ(one.refusal.quantity, array.refusal.quantity);
            EXPECT_EQ(one.refusal.side, array.refusal.side);
            EXPECT_EQ(bits(one.refusal.limit), bits(array.refusal.limit));
            EXPECT_EQ(bits(one.refusal.value), bits(array.refusal.value));
            EXPECT_EQ(one.stop_number, array.stop_number);
            EXPECT_EQ(one.stop_message, array.stop_message);
            EXPECT_EQ(bits(one.molality), bits(array.molality));
        }
        std::reverse(order.begin(), order.end());
    }
}

TEST(ArrayEntry, RefusesSpansOfDifferentSizes) {
    const Co2Conditions points[2] = {{300.0, 100.0, NaClSolution{}}, {300.0, 100.0, Seawater{}}};
    Co2Outcome outcomes[3];
    EXPECT_THROW(evaluate_co2_molalities(points, std::span(outcomes, 1)), std::invalid_argument);
    EXPECT_THROW(evaluate_co2_molalities(points, outcomes), std::invalid_argument);
    EXPECT_NO_THROW(evaluate_co2_molalities(std::span(points, 0), std::span(outcomes, 0)));
}

// Runs longer than a block, cut at and around the block size: every point asked for once
// and in order, a whole block before its outcomes, and each outcome the one-point entry's.
// The points cycle through the agreement table, so refusals and math stops fall on both
// sides of every cut.
TEST(InBlocks, CutLongRunsWithoutChangingAnOutcome) {
    std::vector<Co2Conditions> table;
    for (const agreement::Row& row : agreement::rows) table.push_back(agreement::conditions_of(row));
    ASSERT_FALSE(table.empty());
    const std::size_t b = co2_block_size;
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, b - 1, b, b + 1, 2 * b + 3}) {
        SCOPED_TRACE("count " + std::to_string(count));
        std::size_t asked = 0;
        std::size_t taken = 0;
        evaluate_co2_in_blocks(
            count,
            [&](std::size_t i) {
                EXPECT_EQ(i, asked);
                ++asked;
                return table[i % table.size()];
            },
            [&](std::size_t i, const Co2Conditions& point, const Co2Outcome& outcome) {
                EXPECT_EQ(i, taken);
                ++taken;
                EXPECT_EQ(asked, std::min(count, (i / b + 1) * b));
                const Co2Conditions& expected_point = table[i % table.size()];
                EXPECT_EQ(bits(point.T_K), bits(expected_point.T_K));
                EXPECT_EQ(bits(point.P_bar), bits(expected_point.P_bar));
                const Co2Outcome one = evaluate_co2_outcome(expected_point);
                EXPECT_EQ(outcome.status, one.status);
                EXPECT_EQ(outcome.refusal.kind, one.refusal.kind);
                EXPECT_EQ(bits(outcome.refusal.limit), bits(one.refusal.limit));
                EXPECT_EQ(outcome.stop_number, one.stop_number);
                EXPECT_EQ(bits(outcome.molality), bits(one.molality));
            });
        EXPECT_EQ(asked, count);
        EXPECT_EQ(taken, count);
    }
}

// ---------------------------------------------------------------------------------------
// Derived quantities

TEST(DerivedQuantities, FollowTheirFormulas) {
    EXPECT_EQ(co2_grams_per_kg_water(1.5), 66.0135);  // 1.5 mol/kg x 44.009 g/mol

    // x = m / (m + 1000/18.015 + ions): an NaCl solution counts 2 m_NaCl of ions.
    EXPECT_DOUBLE_EQ(co2_mole_fraction(1.0, NaClSolution{1.0}), 0.017091300656044098);
    // A brine counts its six ions: 1.2 + 0.02 + 0.05 + 0.03 + 1.34 + 0.02 = 2.66 mol/kg.
    EXPECT_DOUBLE_EQ(co2_mole_fraction(0.5, Brine{1.2, 0.02, 0.05, 0.03, 1.34, 0.02}),
                     0.008522345054163607);
    // Seawater counts the six ions made from its salinity.
    const BrineComposition sea = seawater_composition(35.0f);
    EXPECT_DOUBLE_EQ(co2_mole_fraction(1.0, Seawater{35.0f}),
                     co2_mole_fraction(1.0, Brine{sea}));
    EXPECT_EQ(co2_mole_fraction(0.0, Seawater{35.0f}), 0.0);
}

}  // namespace
}  // namespace karventolumis
