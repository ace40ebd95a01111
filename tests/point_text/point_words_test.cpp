// The words of a point's outcome: the status codes and words every face shares, and the
// refusal notes in the units of the input.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "point_text/number_text.h"
#include "point_text/refusal_notes.h"
#include "point_text/status_words.h"
#include "point_text/unit_text.h"

namespace karventolumis {
namespace {

// Follows each status through two steps, from the library's status to the shared code and from the
// code to its word, so a slip in either step is caught on its own.
TEST(StatusWords, OneNumberingAndOneWordPerStatus) {
    struct Case {
        Co2Status status;
        StatusCode code;
        std::string_view word;
    };
    for (const Case& c : {Case{Co2Status::Ok, StatusCode::Ok, "ok"},
                          Case{Co2Status::Range, StatusCode::Range, "range"},
                          Case{Co2Status::Vapor, StatusCode::Vapour, "vapour"},
                          Case{Co2Status::Hydrate, StatusCode::Hydrate, "hydrate"},
                          Case{Co2Status::MathStop, StatusCode::MathStop, "math stop"}}) {
        EXPECT_EQ(status_code(c.status), c.code) << c.word;
        EXPECT_EQ(status_word(c.code), c.word);
    }
    // The numbers themselves are pinned, because comparing enumerators would not notice a
    // renumbering. BadArgument and Malformed have no library status in the loop above, so they are
    // checked only here.
    EXPECT_EQ(static_cast<int>(StatusCode::MathStop), 4);
    EXPECT_EQ(static_cast<int>(StatusCode::BadArgument), 5);
    EXPECT_EQ(static_cast<int>(StatusCode::Malformed), 6);
    EXPECT_EQ(status_word(StatusCode::Malformed), "malformed");
    // Values just outside the codes, one past the last and one below the first, get a fixed word
    // instead of an error.
    EXPECT_EQ(status_word(status_code_count), "unknown status");
    EXPECT_EQ(status_word(-1), "unknown status");

    // For a math stop the text is the letter M, the stop's number, a space and its message; a
    // default outcome reads as its status word.
    Co2Outcome stop;
    stop.status = Co2Status::MathStop;
    stop.stop_number = 6103;
    stop.stop_message = "floating-point error: divide by zero";
    EXPECT_EQ(status_text(stop), "M6103 floating-point error: divide by zero");
    EXPECT_EQ(status_text(Co2Outcome{}), "ok");
}

// Every stop of the catalogue has one place, found again from its number and message; the
// stops real points meet are in it.
TEST(StatusWords, MathStopsHaveOnePlaceInTheCatalogue) {
    // Goes from index to stop and back. If two entries shared both number and message, the lookup
    // could not return both indices and one of them would fail here.
    for (int i = 0; i < math_stop_count; ++i) {
        const MathError stop = math_stop_at(i);
        EXPECT_EQ(math_stop_index(stop.number, stop.message), i) << stop.message;
    }
    // An unknown message gives -1, while an index one past the end throws, so callers must check a
    // looked-up index before using it.
    EXPECT_EQ(math_stop_index(6201, "no such message"), -1);
    EXPECT_THROW(math_stop_at(math_stop_count), std::out_of_range);
    // Extreme salt contents, a salinity of 1000 and a brine with 1e5 in its last member, make the
    // evaluation itself stop.
    const Co2Conditions stopping[] = {{300.0, 100.0, Seawater{1000.0f}},
                                      {300.0, 100.0, Brine{0, 0, 0, 0, 0, 1e5}}};
    Co2Outcome outcomes[2];
    evaluate_co2_molalities(stopping, outcomes);
    for (const Co2Outcome& o : outcomes) {
        ASSERT_EQ(o.status, Co2Status::MathStop);
        const int i = math_stop_index(o.stop_number, o.stop_message);
        // Must be an assertion: an index of -1 may not reach math_stop_at in the next check.
        ASSERT_GE(i, 0) << o.stop_message;
        // The catalogue's entry and the outcome must yield the same text, so a stop can be passed
        // on as an index without losing its wording.
        EXPECT_EQ(math_stop_text(math_stop_at(i).number, math_stop_at(i).message), status_text(o));
    }
}

// The refusals of real points, each in kelvin and bar and in the units a user may type.
TEST(RefusalNotes, SpeakInTheUnitsOfTheInput) {
    // Default input units are kelvin and bar.
    const InputUnits K_bar{};
    const InputUnits C_MPa{TemperatureUnit::Celsius, PressureUnit::Megapascal};
    const InputUnits C_bar{TemperatureUnit::Celsius, PressureUnit::Bar};
    struct Case {
        const char* name;
        Co2Conditions point;
        InputUnits units;
        std::string note;
    };
    // The points are always in kelvin and bar; the units change only the note. The upper limit
    // 533.2 K is shown as 533.2 - 273.15 = 260.05 in Celsius, and 2001 bar as 200.1 MPa. In the
    // mixed case the pressure keeps its bar name and number although the temperature unit is
    // Celsius.
    const Case cases[] = {
        {"hot, K", {573.15, 100.0, NaClSolution{0.0}}, K_bar, "T_K at or above 533.2"},
        {"hot, C", {573.15, 100.0, NaClSolution{0.0}}, C_MPa, "T_C at or above 260.05"},
        {"cold, C", {272.0, 100.0, NaClSolution{0.0}}, C_MPa, "T_C at or below -0.65"},
        {"high P, MPa", {300.0, 2500.0, NaClSolution{0.0}}, C_MPa, "P_MPa at or above 200.1"},
        {"high P, bar with C", {300.0, 2500.0, NaClSolution{0.0}}, C_bar, "P_bar at or above 2001"},
        {"hydrate, bar", {278.15, 100.0, NaClSolution{0.0}}, K_bar,
         "P_bar at or above the hydrate pressure 22.41 bar"},
        {"hydrate, MPa", {278.15, 100.0, NaClSolution{0.0}}, C_MPa,
         "P_MPa at or above the hydrate pressure 2.241 MPa"},
        {"vapour, MPa", {373.15, 1.0, NaClSolution{0.0}}, C_MPa,
         "P_MPa at or below the vapour pressure 0.102 MPa"},
        {"salt, units do not matter", {300.0, 100.0, NaClSolution{5.0}}, C_MPa,
         "m_NaCl at or above 4.5"},
        {"seawater", {300.0, 100.0, Seawater{300.0f}}, K_bar,
         "NaCl-equivalent molality of the salinity at or above 4.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal_note(check_co2_inputs(c.point), c.units), c.note) << c.name;
    }
    // A default refusal, one that refuses nothing, has an empty note in any units.
    EXPECT_EQ(refusal_note(Co2Refusal{}, C_MPa), "");
}

// The note's text in degrees Celsius or MPa, read back by the unit rule, is the double of
// its kelvin or bar text: the inverse is exact on the digits.
TEST(RefusalNotes, UnitTextsReadBackToTheKelvinAndBarDoubles) {
    // The list includes exponents, zero and a negative kelvin value, because the conversion works
    // on the text and sets no physical limits.
    for (const char* kelvin : {"533.2", "272.5", "273.15", "0", "0.001", "1e3", "12.5e-1", "-5"}) {
        const std::string celsius = temperature_text_in(kelvin, TemperatureUnit::Celsius);
        EXPECT_EQ(parse_temperature_K(celsius, TemperatureUnit::Celsius).value,
                  parse_decimal(kelvin).value) << kelvin << " K is " << celsius << " C";
    }
    for (const char* bar : {"22.41", "2001", "0.03535", "1.0e-05", "44.92", "0", "100"}) {
        const std::string mpa = pressure_text_in(bar, PressureUnit::Megapascal);
        EXPECT_EQ(parse_pressure_bar(mpa, PressureUnit::Megapascal).value,
                  parse_decimal(bar).value) << bar << " bar is " << mpa << " MPa";
    }
    // Here the exact spelling counts, not just the value: no trailing zeros, and no exponent, so
    // 1.0e-05 bar becomes 0.000001 MPa.
    EXPECT_EQ(temperature_text_in("273.15", TemperatureUnit::Celsius), "0");
    EXPECT_EQ(temperature_text_in("272.5", TemperatureUnit::Celsius), "-0.65");
    EXPECT_EQ(pressure_text_in("1.0e-05", PressureUnit::Megapascal), "0.000001");
    EXPECT_EQ(pressure_text_in("100", PressureUnit::Megapascal), "10");
    // A text that is no number, or one too large for a double, converts to an empty text, which
    // callers have to tell apart from a value.
    EXPECT_EQ(temperature_text_in("x", TemperatureUnit::Celsius), "");
    EXPECT_EQ(pressure_text_in("1e999", PressureUnit::Megapascal), "");
}

// A form's field switched from one unit to the other and back: the text in the new unit
// reads as the very double of the typed one, and switching back gives the typed value.
TEST(UnitTexts, SwitchingUnitsKeepsTheDoubleBothWays) {
    // Each value is checked twice: its kelvin text must parse to the double the Celsius text gives
    // directly, and that kelvin text turned back to Celsius must give the same double again. For
    // 25.37 the text in between is 298.52.
    for (const char* celsius : {"50", "25.37", "0.01", "-0.65", "260.05", "-273.15", "1e2", "7.5e-3"}) {
        const std::string kelvin = kelvin_text(celsius, TemperatureUnit::Celsius);
        EXPECT_EQ(parse_decimal(kelvin).value,
                  parse_temperature_K(celsius, TemperatureUnit::Celsius).value) << celsius << " C is " << kelvin;
        EXPECT_EQ(parse_temperature_K(temperature_text_in(kelvin, TemperatureUnit::Celsius),
                                      TemperatureUnit::Celsius).value,
                  parse_decimal(kelvin).value) << celsius;
    }
    for (const char* mpa : {"10", "20.01", "0.000001", "1.25", "1e-3", "200.1"}) {
        const std::string bar = bar_text(mpa, PressureUnit::Megapascal);
        EXPECT_EQ(parse_decimal(bar).value,
                  parse_pressure_bar(mpa, PressureUnit::Megapascal).value) << mpa << " MPa is " << bar;
    }
    // Fixed spellings in both directions; -273.15 C becomes a bare 0.
    EXPECT_EQ(kelvin_text("50", TemperatureUnit::Celsius), "323.15");
    EXPECT_EQ(kelvin_text("-273.15", TemperatureUnit::Celsius), "0");
    EXPECT_EQ(temperature_text_in("323.15", TemperatureUnit::Celsius), "50");
    EXPECT_EQ(bar_text("10", PressureUnit::Megapascal), "100");
    EXPECT_EQ(bar_text("20.01", PressureUnit::Megapascal), "200.1");
    EXPECT_EQ(pressure_text_in("100", PressureUnit::Megapascal), "10");
    // When the text is already in kelvin, it comes back as it was.
    EXPECT_EQ(kelvin_text("298.15", TemperatureUnit::Kelvin), "298.15");
    // These directions also answer unreadable or too large input with an empty text.
    EXPECT_EQ(kelvin_text("warm", TemperatureUnit::Celsius), "");
    EXPECT_EQ(bar_text("1e999", PressureUnit::Megapascal), "");
}

}  // namespace
}  // namespace karventolumis
