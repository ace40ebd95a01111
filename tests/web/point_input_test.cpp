// A point's fields to the library's conditions, and the page's copy of the console's words.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "dialogue/dialogue_texts.h"
#include "web/point_input.h"
#include "web/json_writer.h"
#include "web/point_results.h"

namespace karventolumis::web {
namespace {

// A result's text read back as JSON.
nlohmann::json parsed_result(const PointInput& point, const Co2Outcome& outcome) {
    // The third argument is left empty here. parse throws on text that is not JSON, so a malformed
    // answer fails the calling test before any of its comparisons.
    return nlohmann::json::parse(result_json(point, outcome, {}));
}

// Reads fields that a test expects to be good. On a RequestError the library's message is recorded
// first, then std::get throws because the variant holds no PointInput, so the test stops with the
// reason already in its output.
PointInput read_ok(const FieldTexts& fields) {
    auto r = read_point(fields);
    if (auto* e = std::get_if<RequestError>(&r)) ADD_FAILURE() << e->message;
    return std::get<PointInput>(r);
}

TEST(ReadPoint, EachFunctionGivesItsSolution) {
    // The spaces round 323.15 must go both from the number and from the text echoed in
    // column_texts. Index 1 there is the T_K column, index 2 the P_bar column.
    const PointInput nacl = read_ok({{"function", "1"}, {"T_K", " 323.15 "}, {"P_bar", "100"}, {"m_NaCl", "1"}});
    EXPECT_EQ(nacl.conditions.T_K, 323.15);
    EXPECT_EQ(std::get<NaClSolution>(nacl.conditions.solution).m_NaCl, 1.0);
    EXPECT_EQ(nacl.column_texts[1], "323.15");

    // 25 °C + 273.15 = 298.15 K and 5 MPa × 10 = 50 bar, compared exactly. column_texts holds the
    // converted values, not the typed ones.
    const PointInput sea = read_ok({{"function", "2"}, {"T_C", "25"}, {"P_MPa", "5"}, {"salinity_permil", "35.1"}});
    EXPECT_EQ(sea.conditions.T_K, 298.15);
    EXPECT_EQ(sea.conditions.P_bar, 50.0);
    // The salinity is the float of the double, as the console rounds it.
    EXPECT_EQ(std::get<Seawater>(sea.conditions.solution).salinity_permil, static_cast<float>(35.1));
    EXPECT_EQ(sea.column_texts[1], "298.15");
    EXPECT_EQ(sea.column_texts[2], "50");

    const PointInput brine = read_ok({{"function", "3"}, {"T_K", "350"}, {"P_bar", "200"}, {"Na", "0.5"},
                                      {"K", "0.05"}, {"Mg", "0.1"}, {"Ca", "0.02"}, {"Cl", "0.8"}, {"SO4", "0.05"}});
    const Brine& b = std::get<Brine>(brine.conditions.solution);
    EXPECT_EQ(b.na, 0.5);
    EXPECT_EQ(b.cl, 0.8);
    EXPECT_EQ(b.so4, 0.05);
}

// Equality is exact, with no tolerance. Adding 273.15 to a parsed double can round to a neighbour
// of the double that the kelvin text gives, so a conversion done that way may fail these checks.
TEST(ReadPoint, OtherUnitsGiveTheDoubleOfTheTypedKelvinAndBar) {
    struct Case { const char* T_C; const char* T_K; const char* P_MPa; const char* P_bar; };
    // Each row pairs two spellings of one point: 25.37 + 273.15 = 298.52, and -0.65 + 273.15 =
    // 272.50, whose text must drop the last zero. 1e2 °C and 1.5e-3 MPa come out as 373.15 and
    // 0.015, without an exponent.
    const Case cases[] = {{"25.37", "298.52", "5", "50"}, {"0.01", "273.16", "20.01", "200.1"},
                          {"-0.65", "272.5", "0.1", "1"}, {"1e2", "373.15", "1.5e-3", "0.015"}};
    for (const Case& c : cases) {
        const PointInput typed = read_ok({{"function", "1"}, {"T_K", c.T_K}, {"P_bar", c.P_bar}, {"m_NaCl", "0"}});
        const PointInput converted = read_ok({{"function", "1"}, {"T_C", c.T_C}, {"P_MPa", c.P_MPa}, {"m_NaCl", "0"}});
        EXPECT_EQ(converted.conditions.T_K, typed.conditions.T_K) << c.T_C;
        EXPECT_EQ(converted.conditions.P_bar, typed.conditions.P_bar) << c.P_MPa;
        // The table's text of a converted value is the typed kelvin or bar.
        EXPECT_EQ(converted.column_texts[1], c.T_K);
        EXPECT_EQ(converted.column_texts[2], c.P_bar);
    }
}

TEST(ReadPoint, NamesTheFieldOfEachProblem) {
    struct Case { const char* name; FieldTexts fields; const char* field; };
    // A missing temperature is named T_K and two pressure units together are named P_bar, while a
    // bad value is named by the field it came in, such as T_C. Function 2 with m_NaCl=0 and no
    // salinity names the missing salinity_permil, not the foreign salt. 1e308 is a finite double,
    // but times 10 for bar it passes the largest, about 1.8e308.
    const Case cases[] = {
        {"no function", {{"T_K", "300"}}, "function"},
        {"function 0", {{"function", "0"}, {"T_K", "300"}, {"P_bar", "1"}}, "function"},
        {"a field twice", {{"function", "1"}, {"T_K", "300"}, {"T_K", "301"}, {"P_bar", "1"}, {"m_NaCl", "0"}}, "T_K"},
        {"two pressure units", {{"function", "1"}, {"T_K", "300"}, {"P_bar", "1"}, {"P_MPa", "1"}, {"m_NaCl", "0"}}, "P_bar"},
        {"no temperature", {{"function", "1"}, {"P_bar", "1"}, {"m_NaCl", "0"}}, "T_K"},
        {"salt of another function", {{"function", "2"}, {"T_K", "300"}, {"P_bar", "1"}, {"salinity_permil", "35"}, {"m_NaCl", "0.5"}}, "m_NaCl"},
        {"no salt of its own", {{"function", "2"}, {"T_K", "300"}, {"P_bar", "1"}, {"m_NaCl", "0"}}, "salinity_permil"},
        {"an ion missing", {{"function", "3"}, {"T_K", "300"}, {"P_bar", "1"}, {"Na", "1"}, {"K", "0"},
                            {"Mg", "0"}, {"Ca", "0"}, {"Cl", "1"}}, "SO4"},
        {"not a number in °C", {{"function", "1"}, {"T_C", "x"}, {"P_bar", "1"}, {"m_NaCl", "0"}}, "T_C"},
        {"beyond the doubles in MPa", {{"function", "1"}, {"T_K", "300"}, {"P_MPa", "1e308"}, {"m_NaCl", "0"}}, "P_MPa"},
        {"nan", {{"function", "1"}, {"T_K", "nan"}, {"P_bar", "1"}, {"m_NaCl", "0"}}, "T_K"},
        {"unknown", {{"function", "1"}, {"T_K", "300"}, {"P_bar", "1"}, {"m_NaCl", "0"}, {"pH", "7"}}, "pH"},
    };
    for (const Case& c : cases) {
        auto r = read_point(c.fields);
        ASSERT_TRUE(std::holds_alternative<RequestError>(r)) << c.name;
        EXPECT_EQ(std::get<RequestError>(r).field, c.field) << c.name << ": " << std::get<RequestError>(r).message;
        EXPECT_EQ(std::get<RequestError>(r).http_status, 400) << c.name;
    }
}

TEST(PointResults, RefusalsCarryTheConsolesWordsAndTheLimit) {
    // The page's sentence is the one the dialogue prints, for each kind of refusal.
    struct Case {
        const char* T_K;
        const char* P_bar;
        std::string_view sentence;
    };
    // At 373.15 K water's own vapour pressure is about 1.013 bar, above the 1 bar given, hence the
    // vapour refusal. 275 K with 100 bar is the hydrate case.
    for (const Case& c : {Case{"373.15", "1", dialogue_text::vapor_refusal},
                          Case{"275", "100", dialogue_text::hydrate_refusal}}) {
        const PointInput p = read_ok({{"function", "1"}, {"T_K", c.T_K}, {"P_bar", c.P_bar}, {"m_NaCl", "0"}});
        const auto o = evaluate_points(std::span(&p, 1));
        EXPECT_EQ(parsed_result(p, o[0])["message"], c.sentence) << c.T_K << " K " << c.P_bar << " bar";
    }

    // 600 K lies past the 533.2 K bound. The note names the field as typed, T_K, while
    // refusal.field carries the short form T.
    const PointInput hot = read_ok({{"function", "1"}, {"T_K", "600"}, {"P_bar", "1"}, {"m_NaCl", "0"}});
    const auto outcomes = evaluate_points(std::span(&hot, 1));
    const auto j = parsed_result(hot, outcomes[0]);
    EXPECT_EQ(j["status"], "range");
    EXPECT_EQ(j["message"], dialogue_text::range_warning);
    EXPECT_EQ(j["note"], "T_K at or above 533.2");
    EXPECT_EQ(j["refusal"]["field"], "T");
    // j is const, so operator[] cannot add a missing key: m_CO2 has to be present in the answer,
    // with null as its value.
    EXPECT_TRUE(j["m_CO2"].is_null());
}

TEST(PointResults, CsvHasTheBatchColumnsAndShortestMolality) {
    const PointInput p = read_ok({{"function", "1"}, {"T_K", "323.15"}, {"P_bar", "100"}, {"m_NaCl", "1"}});
    const auto outcomes = evaluate_points(std::span(&p, 1));
    const std::string csv = result_csv(std::span(&p, 1), outcomes, evaluate_saturations(std::span(&p, 1)));
    const std::string m = shortest_text(outcomes[0].molality);
    // Function 1 fills only m_NaCl among the salts; the seven columns after it stay empty but keep
    // their commas, so that m_CO2 lands under its heading. An ok row ends with an empty note.
    EXPECT_EQ(csv, "function,T_K,P_bar,m_NaCl,salinity_permil,Na,K,Mg,Ca,Cl,SO4,m_CO2,status,note\n"
                   "1,323.15,100,1,,,,,,,," + m + ",ok,\n");
    // The shortest text has to read back as the very same double. The console's form keeps four
    // decimals and no zero before the point: 1.04462580505612 gives 1.0446 and 0.0325 gives .0325.
    EXPECT_EQ(std::stod(m), outcomes[0].molality);
    EXPECT_EQ(console_molality_text(outcomes[0].molality), ".9356");
    EXPECT_EQ(console_molality_text(0.0325), ".0325");
    EXPECT_EQ(console_molality_text(1.04462580505612), "1.0446");
}

}  // namespace
}  // namespace karventolumis::web

namespace karventolumis::web {
namespace {

// A refused point is noted in the units its temperature and pressure were given in, in the
// JSON answer and in the CSV table alike; field names are matched without regard to case.
TEST(PointResults, NotesSpeakInTheUnitsOfTheInput) {
    struct Case {
        FieldTexts fields;
        const char* note;
    };
    // 260.05 is the bound 533.2 K less 273.15. The three hydrate rows are one point, since 5 °C is
    // 278.15 K and 10 MPa is 100 bar; its limit of 22.41 bar reads 2.241 MPa when the pressure
    // came as P_MPa, even if typed in lower case.
    const Case cases[] = {
        {{{"function", "1"}, {"T_C", "300"}, {"P_bar", "100"}, {"m_NaCl", "0"}}, "T_C at or above 260.05"},
        {{{"function", "1"}, {"T_K", "278.15"}, {"P_MPa", "10"}, {"m_NaCl", "0"}},
         "P_MPa at or above the hydrate pressure 2.241 MPa"},
        {{{"function", "1"}, {"t_c", "5"}, {"p_mpa", "10"}, {"M_NaCl", "0"}},
         "P_MPa at or above the hydrate pressure 2.241 MPa"},
        {{{"function", "1"}, {"T_K", "278.15"}, {"P_bar", "100"}, {"m_NaCl", "0"}},
         "P_bar at or above the hydrate pressure 22.41 bar"},
    };
    for (const Case& c : cases) {
        const PointInput p = read_ok(c.fields);
        const auto o = evaluate_points(std::span(&p, 1));
        const auto j = parsed_result(p, o[0]);
        EXPECT_EQ(j["note"], c.note);
        EXPECT_NE(result_csv(std::span(&p, 1), o, evaluate_saturations(std::span(&p, 1))).find(c.note), std::string::npos)
            << c.note;
    }
}

}  // namespace
}  // namespace karventolumis::web

#include "point_text/point_fields.h"
#include "web/field_catalogue.h"

namespace karventolumis::web {
namespace {

// The page's fields, units and bounds are the text layer's: every field the API reads, the
// salt of each function as read_point wants it, the bounds as the refusal notes write them.
TEST(FieldCatalogue, GivesThePageTheLayersFieldsAndBounds) {
    const auto c = field_catalogue_json();
    ASSERT_EQ(c["fields"].size(), point_field_count);
    for (const auto& f : c["fields"]) {
        EXPECT_TRUE(field_named(f["name"].get<std::string>())) << f["name"];
    }
    EXPECT_EQ(c["salt_fields"]["3"].size(), 6u);
    // Both limits are exclusive and held as text: 533.2 - 273.15 = 260.05 and 272.5 - 273.15 =
    // -0.65. The 260.06 used further down is one hundredth past the first.
    EXPECT_EQ(c["bounds"]["T_C"]["below"], "260.05");
    EXPECT_EQ(c["bounds"]["T_C"]["above"], "-0.65");
    EXPECT_EQ(c["bounds"]["T_K"]["below"], "533.2");
    EXPECT_EQ(c["bounds"]["P_MPa"]["below"], "200.1");
    // A point past the bound in °C is refused with the bound the page shows.
    const PointInput p = read_ok({{"function", "1"}, {"T_C", "260.06"}, {"P_bar", "100"}, {"m_NaCl", "0"}});
    const auto o = evaluate_points(std::span(&p, 1));
    EXPECT_EQ(parsed_result(p, o[0])["note"],
              "T_C at or above " + c["bounds"]["T_C"]["below"].get<std::string>());
}

}  // namespace
}  // namespace karventolumis::web
