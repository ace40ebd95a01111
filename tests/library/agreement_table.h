/*
 * Holds a fixed table of input points as typed text, each with its expected outcome, and turns a
 * row into the structure the library takes. The text is parsed only when a row is converted:
 * conditions_of splits both strings through values_of, then lets the row's choice decide how the
 * salt numbers are read. Keeping text rather than numbers lets the same characters serve as
 * console input and as library input. The table is constant, so rows can be read in any order and
 * no call depends on an earlier one.
 */
#pragma once
// The points on which the library is held against the console program: each row as typed
// into the calculator, with what the calculator was seen to do with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <ostream>
#include <string_view>
#include <vector>

#include "model/co2_solubility.h"

namespace karventolumis::agreement {

// Stop is the one outcome that needs more detail: its rows carry a nonzero stop_number and a
// stage, while rows with the other outcomes hold 0 and none.
enum class Outcome { Result, Range, Vapor, Hydrate, Stop };

// Where a stop comes from in the library: its checks, or the model after the checks passed.
enum class Stage { None, Checks, Model };

// The table fills this by position, so a field added or moved here has to be added or moved in
// every row.
struct Row {
    const char* name;
    int choice;              // the console's function: 1 NaCl solution, 2 seawater, 3 brine
    // Exactly one space separates the numbers: values_of takes a doubled space as an empty number
    // and reports a test failure.
    const char* conditions;  // T (K) and P (bar), as typed
    // Choices 1 and 2 need one number and choice 3 needs six. With fewer, at() in conditions_of
    // throws; extra numbers are ignored.
    const char* salt;        // 1: NaCl molality; 2: salinity; 3: Na+ K+ Mg2+ Ca2+ Cl- SO4(2-)
    Outcome outcome;         // what the calculator does with it
    int stop_number;         // for Outcome::Stop
    Stage stage;             // for Outcome::Stop
};

inline constexpr Outcome result = Outcome::Result;
inline constexpr Outcome range = Outcome::Range;
inline constexpr Outcome vapor = Outcome::Vapor;
inline constexpr Outcome hydrate = Outcome::Hydrate;
inline constexpr Outcome stop = Outcome::Stop;
inline constexpr Stage none = Stage::None;
inline constexpr Stage checks = Stage::Checks;
inline constexpr Stage model = Stage::Model;

// Grouped by outcome, with several rows paired closely around a limit: 533.2 K passes and
// 533.20002 K is refused, salinity 212 passes and 213 does not, and at 280 K a pressure of
// 28.6205654 gives a result while 28.620565414428711 meets the hydrate refusal. Rounding such a
// number can move its row to another outcome. The extreme rows depend on magnitude: 1e39 fits a
// double but not a float, and 1e308 + 1e308 exceeds even a double.
inline const Row rows[] = {
    // name                                    f  T, P                      salt                                outcome  stop  stage
    {"f1_pure_water_300K_100bar",              1, "300 100",                "0",                                result,  0,    none},
    {"f1_nacl_2m_450K_800bar",                 1, "450 800",                "2",                                result,  0,    none},
    {"f1_highest_pressure_and_molality",       1, "300 2000.9999",          "4.4999",                           result,  0,    none},
    {"f1_533_2K_as_typed_passes",              1, "533.2 100",              "0",                                result,  0,    none},
    {"f1_molality_just_below_zero_passes",     1, "300 100",                "-1e-11",                           result,  0,    none},
    {"f1_near_freezing",                       1, "273.15 10",              "0",                                result,  0,    none},
    {"f1_293K_runs_the_hydrate_check",         1, "293 100",                "0",                                result,  0,    none},
    {"f1_just_below_hydrate_pressure",         1, "280 28.6205654",         "0",                                result,  0,    none},
    {"f2_seawater_35_permil",                  2, "300 100",                "35",                               result,  0,    none},
    {"f2_salinity_zero",                       2, "300 100",                "0",                                result,  0,    none},
    {"f2_salinity_212_passes",                 2, "300 100",                "212",                              result,  0,    none},
    {"f3_brine_350K_300bar",                   3, "350 300",                "1 0.2 0.3 0.1 2 0.5",              result,  0,    none},
    {"f3_extreme_chloride_without_cations",    3, "300 100",                "0 0 0 0 1.7e308 0",                result,  0,    none},
    {"f3_extreme_negative_sulfate_underflows", 3, "300 100",                "0 0 0 0 0 -1e308",                 result,  0,    none},

    {"f1_272_5K",                              1, "272.5 100",              "0",                                range,   0,    none},
    {"f1_533_20002K",                          1, "533.20002 100",          "0",                                range,   0,    none},
    {"f1_2001bar",                             1, "300 2001",               "0",                                range,   0,    none},
    {"f1_molality_4_5",                        1, "300 100",                "4.5",                              range,   0,    none},
    {"f1_molality_minus_1e_10",                1, "300 100",                "-1e-10",                           range,   0,    none},
    {"f2_salinity_213",                        2, "300 100",                "213",                              range,   0,    none},
    {"f2_salinity_above_1000",                 2, "300 100",                "1001",                             range,   0,    none},
    {"f3_cations_4_5",                         3, "300 100",                "4.5 0 0 0 0 0",                    range,   0,    none},

    {"f1_negative_pressure",                   1, "300 -5",                 "0",                                vapor,   0,    none},
    {"f1_1bar_at_373_15K",                     1, "373.15 1",               "0",                                vapor,   0,    none},
    {"f2_5bar_at_450K",                        2, "450 5",                  "35",                               vapor,   0,    none},

    {"f1_280K_100bar",                         1, "280 100",                "0",                                hydrate, 0,    none},
    {"f1_equal_to_hydrate_pressure",           1, "280 28.620565414428711", "0",                                hydrate, 0,    none},
    {"f2_280K_100bar",                         2, "280 100",                "35",                               hydrate, 0,    none},
    {"f3_275K_50bar",                          3, "275 50",                 "1 0 0 0 1 0",                      hydrate, 0,    none},

    {"f2_salinity_1000_divides_by_zero",       2, "300 100",                "1000",                             stop,    6103, checks},
    {"f1_molality_beyond_single_precision",    1, "300 100",                "1e39",                             stop,    6104, checks},
    {"f3_cation_sum_overflows",                3, "300 100",                "1e308 1e308 0 0 0 0",              stop,    6104, checks},
    {"f3_cation_sum_beyond_single_precision",  3, "300 100",                "1e308 0 1e308 -1e308 0 0",         stop,    6104, checks},
    {"f3_doubled_magnesium_overflows",         3, "300 100",                "0 0 1e308 -1e308 0 0",             stop,    6104, model},
    {"f3_extreme_chloride_overflows",          3, "300 100",                "0 0.8e308 -0.8e308 4e291 1e308 0", stop,    6104, model},
    {"f3_sulfate_exp_overflow",                3, "300 100",                "0 0 0 0 0 1e5",                    stop,    6203, model},
    {"f3_extreme_sulfate_exp_overflow",        3, "300 100",                "0 0 0 0 0 1e308",                  stop,    6203, model},
    {"f3_extreme_chloride_exp_overflow",       3, "300 100",                "4 0 0 0 1.7e308 0",                stop,    6203, model},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Row's namespace. Without
// it a row would be printed as raw bytes, pointers included, which says nothing about the case.
inline void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// The numbers of a row's text, read as the console reads them into 64-bit values.
inline std::vector<double> values_of(std::string_view text) {
    std::vector<double> values;
    std::size_t i = 0;
    while (i < text.size()) {
        // For the last number find returns npos, and min turns that into the text's length. In
        // "300 100" the ends are 3 and then 7.
        const std::size_t end = std::min(text.find(' ', i), text.size());
        double value = 0.0;
        const auto parsed = std::from_chars(text.data() + i, text.data() + end, value);
        // Both tests are needed: from_chars stops at the first character it cannot use and still
        // reports success, so "1.5x" would otherwise pass as 1.5. A number too large for a double
        // fails through ec.
        if (parsed.ec != std::errc{} || parsed.ptr != text.data() + end) {
            ADD_FAILURE() << "not a number: " << text.substr(i, end - i);
        }
        // ADD_FAILURE does not leave the function, so a value is stored even for a bad number, and
        // the numbers after it keep their positions.
        values.push_back(value);
        // Steps over the space. After the last number this lands one past the length, 8 for "300
        // 100", which is why the loop tests with < and not for equality.
        i = end + 1;
    }
    return values;
}

// The point the row types into the console, as the library takes it.
inline Co2Conditions conditions_of(const Row& row) {
    const std::vector<double> conditions = values_of(row.conditions);
    const std::vector<double> salt = values_of(row.salt);
    // The empty NaClSolution only fills the place until the choice is examined; a choice other
    // than 1, 2 or 3 would leave it there.
    Co2Conditions point{conditions.at(0), conditions.at(1), NaClSolution{}};
    if (row.choice == 1) point.solution = NaClSolution{salt.at(0)};
    // The console reads the salinity as a 64-bit value, then rounds it to single precision.
    if (row.choice == 2) point.solution = Seawater{static_cast<float>(salt.at(0))};
    // The six numbers are passed by position, so the typed order has to match Brine's members: in
    // "1 0.2 0.3 0.1 2 0.5" the fifth number, 2, becomes the chloride.
    if (row.choice == 3) {
        point.solution =
            Brine{salt.at(0), salt.at(1), salt.at(2), salt.at(3), salt.at(4), salt.at(5)};
    }
    return point;
}

}  // namespace karventolumis::agreement
