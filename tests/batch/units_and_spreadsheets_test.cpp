// Tables as people keep them: column names in any case, other units (T_C, P_MPa) that give
// the very numbers of K and bar, a spreadsheet's semicolons and decimal commas, columns of
// their own passed through; and what the output adds: the note on a refusal and the extra
// columns, both from the library.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "model/co2_solubility.h"
#include "tests/batch/batch_run.h"
#include "point_text/refusal_notes.h"

namespace karventolumis {
namespace {

using testing::fields_of;
using testing::lines_of;
using testing::run_batch;
using testing::shortest_text;

// Starts each message the tests here expect on standard error. The expected texts are built as
// prefix + text + newline, so the tables below hold only the text after it.
const std::string prefix = "karventolumis-batch: ";

// The result columns m_CO2,status,note of each row, without the echoed input.
std::vector<std::string> results_of(const std::string& output, std::size_t input_columns) {
    std::vector<std::string> results;
    const std::vector<std::string> lines = lines_of(output);
    // Starts at 1 to leave out the header line, so entry i of the result belongs to data row i + 1
    // of the output. A table with no rows gives an empty vector.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = fields_of(lines[i]);
        std::string tail;
        // Puts a comma before each field, so that empty fields still show. With 4 input columns,
        // fields 4, 5 and 6 of a computed row become ",<molality>,ok,". Extra columns, if asked
        // for, would follow in the same text.
        for (std::size_t f = input_columns; f < fields.size(); ++f) tail += "," + fields[f];
        results.push_back(tail);
    }
    return results;
}

// ---------------------------------------------------------------------------------------
// Other units give the very doubles of K and bar

struct UnitPair {
    // One state written in both pairs of units: 25.37 + 273.15 = 298.52 for the temperatures and
    // 10.5 x 10 = 105 for the pressures. The members are text because the program's own reading
    // and conversion of the digits is what is tested.
    const char* T_C;
    const char* T_K;
    const char* P_MPa;
    const char* P_bar;
};

// Texts where adding or multiplying in double arithmetic would miss the typed K or bar
// (0.01, 20.01), exponents, signs, and points refused by both.
const UnitPair unit_pairs[] = {
    {"25.37", "298.52", "10.5", "105"},     {"0.01", "273.16", "20.01", "200.1"},
    {"-0.5", "272.65", "0.1", "1"},         {"1e2", "373.15", "2.5e1", "250"},
    {"259.85", "533", "0.0001", "0.001"},   {"+36.85", "310", "199.9", "1999"},
    {"260.05", "533.2", "200.1", "2001"},   {"4.85", "278", "1", "10"},
};

// Runs the same points through the program twice, once per unit pair, and compares the result
// columns as text. The note is among them, so its wording must not depend on the unit used for the
// input either.
TEST(Units, CelsiusAndMegapascalGiveTheKelvinAndBarResults) {
    std::string celsius = "function,T_C,P_MPa,m_NaCl\n", kelvin = "function,T_K,P_bar,m_NaCl\n";
    for (const UnitPair& p : unit_pairs) {
        // Two salt contents for each of the 8 pairs give 16 rows in each table, in the same order
        // in both.
        for (const char* salt : {"0", "1.5"}) {
            celsius += std::string("1,") + p.T_C + "," + p.P_MPa + "," + salt + "\n";
            kelvin += std::string("1,") + p.T_K + "," + p.P_bar + "," + salt + "\n";
        }
    }
    const testing::ProgramRun c = run_batch({}, celsius);
    const testing::ProgramRun k = run_batch({}, kelvin);
    // Exit status 0 is expected although some rows are refused: a point outside the model's range
    // is a result, not a failed run.
    ASSERT_EQ(c.exit_status, 0) << c.standard_error;
    ASSERT_EQ(k.exit_status, 0) << k.standard_error;
    const std::vector<std::string> from_c = results_of(c.standard_output, 4);
    // Checked before the comparison, because two empty lists would also be equal.
    ASSERT_EQ(from_c.size(), 2 * std::size(unit_pairs));
    EXPECT_EQ(from_c, results_of(k.standard_output, 4));
    // Some rows are computed, some refused: both kinds are compared.
    EXPECT_NE(c.standard_output.find(",ok,"), std::string::npos);
    EXPECT_NE(c.standard_output.find(",range,"), std::string::npos);
}

// The same conversion for grid axes, where the values come from a start, an end and a step. Each
// Celsius value must give the result of its Kelvin partner over the whole axis, so a start of 0
// and one of 273.15 may not drift apart along 0.01 steps.
TEST(Units, GridInCelsiusAndMegapascalGivesTheKelvinAndBarGrid) {
    const testing::ProgramRun c = run_batch({"--grid", "--function", "2", "--T_C", "0:100:0.01",
                                             "--P_MPa", "1,20.01", "--salinity_permil", "35"});
    const testing::ProgramRun k =
        run_batch({"--grid", "--function", "2", "--T_K", "273.15:373.15:0.01", "--P_bar",
                   "10,200.1", "--salinity_permil", "35"});
    ASSERT_EQ(c.exit_status, 0) << c.standard_error;
    ASSERT_EQ(k.exit_status, 0) << k.standard_error;
    // The header names the columns that were asked for: T_C and P_MPa are echoed, not their Kelvin
    // and bar equivalents.
    EXPECT_EQ(lines_of(c.standard_output).at(0),
              "function,T_C,P_MPa,salinity_permil,m_CO2,status,note");
    const std::vector<std::string> from_c = results_of(c.standard_output, 4);
    // From 0 to 100 in steps of 0.01 with both ends included is 10,001 temperatures; with two
    // pressures that makes 20,002 rows.
    ASSERT_EQ(from_c.size(), 2u * 10001);
    EXPECT_EQ(from_c, results_of(k.standard_output, 4));
}

// ---------------------------------------------------------------------------------------
// Names, separators and decimal commas that read as the plain table

struct SameTable {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::vector<std::string> arguments;
    // The same two points as the plain table, in the same order, since results are compared row by
    // row.
    std::string input;
};

// GoogleTest finds this through the argument's namespace and prints the case's name in its
// messages; without it the parameter would be shown as raw bytes.
void PrintTo(const SameTable& c, std::ostream* out) { *out << c.name; }

// The reference table. Both a temperature and a pressure have a decimal point, so the
// decimal-comma case exercises both columns.
const std::string plain = "function,T_K,P_bar,m_NaCl\n1,323.15,100,1\n1,300,0.01,0\n";

// Each entry changes how the plain table is written, not what it says. The last one puts columns
// of its own before and after the known ones, so the program must find columns by name rather than
// by position.
const SameTable same_tables[] = {
    {"names_in_any_case", {}, "FUNCTION,t_k,P_BAR,M_nacl\n1,323.15,100,1\n1,300,0.01,0\n"},
    {"semicolons", {"--separator", ";"}, "function;T_K;P_bar;m_NaCl\n1;323.15;100;1\n1;300;0.01;0\n"},
    {"semicolons_and_decimal_commas", {"--separator", ";", "--decimal-comma"},
     "function;T_K;P_bar;m_NaCl\n1;323,15;100;1\n1;300;0,01;0\n"},
    {"tabs", {"--separator", "tab"}, "function\tT_K\tP_bar\tm_NaCl\n1\t323.15\t100\t1\n1\t300\t0.01\t0\n"},
    {"columns_of_the_user", {}, "well,function,T_K,P_bar,m_NaCl,sample id\n"
                                "N3,1,323.15,100,1,a\nN4,1,300,0.01,0,b\n"},
};

// Holds no state of its own; it only hands each entry of the table to the test through GetParam.
class ReadAsThePlainTable : public ::testing::TestWithParam<SameTable> {};

// Compares only the result columns, because the echoed input rightly differs between the cases in
// names, number of columns and quoting.
TEST_P(ReadAsThePlainTable, SameResultsExitZero) {
    const SameTable& c = GetParam();
    const testing::ProgramRun expected = run_batch({}, plain);
    const testing::ProgramRun run = run_batch(c.arguments, c.input);
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(run.exit_status, 0);
    // The results are the last three fields of each row (the echo may quote a comma).
    const auto last_three = [](const std::string& output) {
        std::vector<std::string> tails;
        for (const std::string& line : lines_of(output)) {
            std::size_t at = line.size();
            // Steps back over three commas from the end of the line. For "1,300,100,0,0.5,ok," it
            // stops first at the comma before the empty note, then before "ok", then before "0.5",
            // which leaves ",0.5,ok,". The line needs at least three commas, and the note must
            // hold none. The header goes through the same steps and is compared too.
            for (int i = 0; i < 3; ++i) at = line.rfind(',', at - 1);
            tails.push_back(line.substr(at));
        }
        return tails;
    };
    EXPECT_EQ(last_three(run.standard_output), last_three(expected.standard_output));
    // The header and two rows. The comparison above would also pass if both runs lost the same
    // row.
    EXPECT_EQ(lines_of(run.standard_output).size(), 3u);
}

// Makes one test of each entry. The generator below names it after the case instead of its index,
// so a failure shows which table was read differently.
INSTANTIATE_TEST_SUITE_P(Units, ReadAsThePlainTable, ::testing::ValuesIn(same_tables),
                         [](const ::testing::TestParamInfo<SameTable>& info) {
                             return std::string(info.param.name);
                         });

// The echo keeps the table's own text: a decimal comma is quoted in the comma output.
TEST(Units, DecimalCommaIsEchoedQuotedAndAPointIsMalformed) {
    // One option, two rows: the first writes 323.15 with a comma, as --decimal-comma asks, the
    // second with a point. The second must be marked malformed without disturbing the first.
    const testing::ProgramRun run = run_batch(
        {"--separator", ";", "--decimal-comma"}, "function;T_K;P_bar;m_NaCl\n1;323,15;100;1\n1;323.15;100;1\n");
    const std::vector<std::string> lines = lines_of(run.standard_output);
    ASSERT_EQ(lines.size(), 3u);
    // The expected number comes from the library called in this process with the same values, so
    // no molality is written into the test.
    const double m = evaluate_co2_molality({323.15, 100.0, NaClSolution{1.0}}).molality;
    // The input separator is a semicolon but the output is separated by commas, so "323,15" needs
    // quotes there to stay one field.
    EXPECT_EQ(lines[1], "1,\"323,15\",100,1," + shortest_text(m) + ",ok,");
    // A malformed row keeps its echo, has an empty molality and gives the reason in the note. The
    // note is quoted because it holds quotes, and each inner quote is doubled as CSV requires.
    EXPECT_EQ(lines[2], "1,323.15,100,1,,malformed,\"T_K: \"\"323.15\"\" is not a number: with "
                        "--decimal-comma the decimal mark is a comma\"");
    // One malformed row is enough for exit status 1, even though the other row was computed.
    EXPECT_EQ(run.exit_status, 1);
}

// The same number without the option: the message must give the line, the column and its name, and
// point to the option that would read it.
TEST(Units, DecimalCommaWithoutItsOptionIsMalformedWithAHint) {
    const testing::ProgramRun run =
        run_batch({"--separator", ";"}, "function;T_K;P_bar;m_NaCl\n1;323,15;100;1\n");
    EXPECT_EQ(run.standard_error,
              prefix + "line 2, column 2 (T_K): \"323,15\" is not a plain decimal number "
                       "(--decimal-comma reads a decimal comma)\n" +
                  prefix + "1 of 1 rows malformed, marked so in the output\n");
    EXPECT_EQ(run.exit_status, 1);
}

// ---------------------------------------------------------------------------------------
// Tables refused as a whole: a message naming the columns or the separator, no output

struct RefusedTable {
    const char* name;
    std::vector<std::string> arguments;
    // Empty where the options alone are refused, as no table needs to be read for that.
    const char* input;
    // The whole message without the program's prefix and the final newline, which the test adds
    // before comparing exactly.
    const char* message;
};

void PrintTo(const RefusedTable& c, std::ostream* out) { *out << c.name; }

// Messages use the program's own spelling of a column, not the user's: "t_c" is reported as T_C
// and "X_co2" as x_CO2. Column numbers follow the table, so with both pressures P_bar is named
// first although it stands in column 4, after P_MPa in column 3. The pressure of 1e308 MPa is
// finite, but ten times that in bar is beyond the largest double, about 1.8e308.
const RefusedTable refused_tables[] = {
    {"semicolons_read_as_commas", {}, "function;T_K;P_bar;m_NaCl\n1;323,15;100;1\n",
     "line 1: the header \"function;T_K;P_bar;m_NaCl\" is one field; its columns seem separated "
     "by ';', not ',': --separator ';' reads such a table (with --decimal-comma for numbers "
     "such as 323,15)"},
    {"commas_read_as_semicolons", {"--separator", ";"}, "function,T_K,P_bar,m_NaCl\n1,300,1,0\n",
     "line 1: the header \"function,T_K,P_bar,m_NaCl\" is one field; its columns seem separated "
     "by ',', not ';': --separator ',' reads such a table"},
    {"both_temperatures", {}, "function,T_K,P_bar,m_NaCl,t_c\n1,300,100,0,26.85\n",
     "line 1: both T_K (column 2) and T_C (column 5); give the temperature in one of them"},
    {"both_pressures", {}, "function,T_K,P_MPa,P_bar,m_NaCl\n1,300,10,100,0\n",
     "line 1: both P_bar (column 4) and P_MPa (column 3); give the pressure in one of them"},
    {"no_temperature", {}, "function,P_bar,m_NaCl\n1,100,0\n",
     "line 1: no column T_K or T_C; every table has the columns function, T_K or T_C, and "
     "P_bar or P_MPa"},
    {"no_function", {}, "sample,T_C,P_MPa,m_NaCl\nA,25,1,0\n",
     "line 1: no column function; every table has the columns function, T_K or T_C, and "
     "P_bar or P_MPa"},
    {"decimal_comma_with_comma_separator", {"--decimal-comma"}, "",
     "--decimal-comma needs another --separator than the comma, such as --separator ';'"},
    {"unknown_separator", {"--separator", "|"}, "", "--separator: \"|\" is no separator: , ; or tab"},
    {"unknown_extra", {"--extra", "x_CO2,pH"}, "",
     "--extra: \"pH\" is no extra column: x_CO2, g_CO2_per_kg_water"},
    {"extra_twice", {"--extra", "x_CO2,X_co2"}, "", "--extra: x_CO2 twice"},
    {"grid_with_both_temperatures",
     {"--grid", "--function", "1", "--T_K", "300", "--T_C", "25", "--P_bar", "1", "--m_NaCl", "0"},
     "", "--T_K and --T_C give the same quantity; give one"},
    {"grid_without_pressure", {"--grid", "--function", "1", "--T_C", "25", "--m_NaCl", "0"}, "",
     "function 1 needs --P_bar or --P_MPa"},
    {"grid_pressure_too_large", {"--grid", "--function", "1", "--T_C", "25", "--P_MPa", "1e308",
     "--m_NaCl", "0"}, "", "--P_MPa: \"1e308\" is too large for double precision"},
    {"separator_for_a_grid", {"--grid", "--separator", ";", "--function", "1", "--T_C", "25",
     "--P_MPa", "1", "--m_NaCl", "0"}, "", "--separator is for a CSV table, not --grid"},
};

class Refused : public ::testing::TestWithParam<RefusedTable> {};

// A refusal of the whole run must come before the first output, so not even a header may appear.
// Exit status 2 tells it from 1, which marks a finished run with malformed rows.
TEST_P(Refused, WithAMessageAndNoOutput) {
    const RefusedTable& c = GetParam();
    const testing::ProgramRun run = run_batch(c.arguments, c.input);
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.standard_error, prefix + c.message + "\n");
    EXPECT_EQ(run.exit_status, 2);
}

INSTANTIATE_TEST_SUITE_P(Units, Refused, ::testing::ValuesIn(refused_tables),
                         [](const ::testing::TestParamInfo<RefusedTable>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------
// The note on each kind of refusal, and the extra columns: the library's words and numbers

struct NotedRow {
    // Also read by the test: the rows named "ok" and "math_stop" are the ones expected to have no
    // note, so renaming them changes what is checked.
    const char* name;
    const char* row;  // function,T_K,P_bar,m_NaCl,salinity_permil,Na,K,Mg,Ca,Cl,SO4
    // The conditions of the row as the library takes them. Both must be changed together, since
    // the note in the output is compared with the one the library gives for this point.
    Co2Conditions point;
    const char* note;  // empty: the library's own words are compared only
};

// In table order: refusals at one limit one after another (with other values, of other
// quantities), as in an isotherm, each with its own note.
const NotedRow noted_rows[] = {
    {"temperature_high", "1,533.3,100,0,,,,,,,", {533.3, 100.0, NaClSolution{0.0}},
     "T_K at or above 533.2"},
    {"temperature_high_again", "1,600,100,0,,,,,,,", {600.0, 100.0, NaClSolution{0.0}},
     "T_K at or above 533.2"},
    {"temperature_low", "1,272.5,100,0,,,,,,,", {272.5, 100.0, NaClSolution{0.0}},
     "T_K at or below 272.5"},
    {"pressure_high", "1,300,2001,0,,,,,,,", {300.0, 2001.0, NaClSolution{0.0}}, ""},
    {"nacl_molality", "1,300,100,4.5,,,,,,,", {300.0, 100.0, NaClSolution{4.5}},
     "m_NaCl at or above 4.5"},
    {"salinity", "2,300,100,,213,,,,,,", {300.0, 100.0, Seawater{213.0f}}, ""},
    {"cation_sum", "3,300,100,,,2,1,1,0.5,1,0", {300.0, 100.0, Brine{2, 1, 1, 0.5, 1, 0}}, ""},
    {"vapour", "1,373.15,1,0,,,,,,,", {373.15, 1.0, NaClSolution{0.0}},
     "P_bar at or below the vapour pressure 1.02 bar"},
    {"hydrate", "1,278.15,50,0,,,,,,,", {278.15, 50.0, NaClSolution{0.0}},
     "P_bar at or above the hydrate pressure 22.41 bar"},
    {"hydrate_higher_pressure", "1,278.15,60,0,,,,,,,", {278.15, 60.0, NaClSolution{0.0}},
     "P_bar at or above the hydrate pressure 22.41 bar"},
    {"hydrate_warmer", "1,279.15,60,0,,,,,,,", {279.15, 60.0, NaClSolution{0.0}}, ""},
    {"ok", "1,323.15,100,1,,,,,,,", {323.15, 100.0, NaClSolution{1.0}}, ""},
    {"math_stop", "2,300,100,,1000,,,,,,", {300.0, 100.0, Seawater{1000.0f}}, ""},
};

// Sends all rows through the program in one table and compares each note with the one the library
// gives for the same point. The fixed texts then pin the wording of some of them.
TEST(Note, EachRefusalNamesItsLimitAndOkRowsHaveNone) {
    const std::string header = "function,T_K,P_bar,m_NaCl,salinity_permil,Na,K,Mg,Ca,Cl,SO4";
    std::string table = header + "\n";
    for (const NotedRow& r : noted_rows) table += std::string(r.row) + "\n";
    const testing::ProgramRun run = run_batch({}, table);
    // Refusals and math stops leave the exit status at 0; only malformed rows would raise it.
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    const std::vector<std::string> lines = lines_of(run.standard_output);
    // One line for each row and the header; this also keeps the index i + 1 below within the
    // lines.
    ASSERT_EQ(lines.size(), std::size(noted_rows) + 1);
    EXPECT_EQ(lines[0], header + ",m_CO2,status,note");
    for (std::size_t i = 0; i < std::size(noted_rows); ++i) {
        const NotedRow& r = noted_rows[i];
        // The note is the last column because no extra columns were asked for. Taking the text
        // after the last comma relies on the notes having no comma in them.
        const std::string note = lines[i + 1].substr(lines[i + 1].rfind(',') + 1);
        std::string library;
        try {
            // For a math stop the check throws and the expected note stays empty, which is what
            // the program must print for such a row.
            library = refusal_note(check_co2_inputs(r.point));
        } catch (const ModelError&) {
        }
        EXPECT_EQ(note, library) << r.name;
        if (*r.note != '\0') {
            EXPECT_EQ(note, r.note) << r.name;
        }
        const bool refused = std::string(r.name) != "ok" && std::string(r.name) != "math_stop";
        // Guards against both sides being empty: a refused row must have some note, and a computed
        // or stopped one must have none.
        EXPECT_EQ(note.empty(), !refused) << r.name;
    }
}

// One row for each of the three functions and a fourth that is refused: 300 in the T_C column is
// 573.15 K, above the limit of 533.2 K.
TEST(Extra, ColumnsAreTheLibrarysInTheOrderAskedAndEmptyUnlessOk) {
    const std::string table =
        "function,T_C,P_bar,m_NaCl,salinity_permil,Na,K,Mg,Ca,Cl,SO4\n"
        "1,50,100,1,,,,,,,\n"
        "2,25,50,,35,,,,,,\n"
        "3,100,200,,,1.2,0.02,0.05,0.03,1.34,0.02\n"
        "1,300,100,0,,,,,,,\n";
    // The first three rows in kelvin, such as 50 + 273.15 = 323.15. The refused fourth row has no
    // entry here and is checked after the loop.
    const Co2Conditions points[] = {{323.15, 100.0, NaClSolution{1.0}},
                                    {298.15, 50.0, Seawater{35.0f}},
                                    {373.15, 200.0, Brine{1.2, 0.02, 0.05, 0.03, 1.34, 0.02}}};
    // Asks for grams before mole fraction, the reverse of the order in which the program's own
    // message lists them, so a fixed column order would fail.
    const testing::ProgramRun run = run_batch({"--extra", "g_CO2_per_kg_water,x_CO2"}, table);
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    const std::vector<std::string> lines = lines_of(run.standard_output);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "function,T_C,P_bar,m_NaCl,salinity_permil,Na,K,Mg,Ca,Cl,SO4,"
                        "m_CO2,status,note,g_CO2_per_kg_water,x_CO2");
    for (std::size_t i = 0; i < std::size(points); ++i) {
        const std::vector<std::string> fields = fields_of(lines[i + 1]);
        // 11 input columns, 3 result columns and 2 extra ones make 16. The molality is therefore
        // field 11, the status 12, the note 13 and the extra columns 14 and 15.
        ASSERT_EQ(fields.size(), 16u) << lines[i + 1];
        const double m = evaluate_co2_molality(points[i]).molality;
        EXPECT_EQ(fields[11], shortest_text(m));
        EXPECT_EQ(fields[14], shortest_text(co2_grams_per_kg_water(m)));
        // The mole fraction takes the solution as well as the molality, while the grams above
        // follow from the molality alone.
        EXPECT_EQ(fields[15], shortest_text(co2_mole_fraction(m, points[i].solution)));
    }
    const std::vector<std::string> refused = fields_of(lines[4]);
    // The refused row must keep all 16 fields, with the two extra ones empty, so that the columns
    // stay aligned.
    ASSERT_EQ(refused.size(), 16u) << lines[4];
    EXPECT_EQ(refused[12], "range");
    EXPECT_EQ(refused[14], "");
    EXPECT_EQ(refused[15], "");
}

// Compares whole outputs, so the place of the extra column is fixed both for a grid and for a row
// that could not be read.
TEST(Extra, GridAndMalformedRowsKeepTheColumns) {
    const testing::ProgramRun grid = run_batch({"--grid", "--function", "1", "--T_K", "300",
                                                "--P_bar", "100", "--m_NaCl", "0", "--extra",
                                                "x_CO2"});
    const double m = evaluate_co2_molality({300.0, 100.0, NaClSolution{0.0}}).molality;
    EXPECT_EQ(grid.standard_output, "function,T_K,P_bar,m_NaCl,m_CO2,status,note,x_CO2\n1,300,100,0," +
                                        shortest_text(m) + ",ok,," +
                                        shortest_text(co2_mole_fraction(m, NaClSolution{0.0})) +
                                        "\n");
    const testing::ProgramRun table =
        run_batch({"--extra", "x_CO2"}, "function,T_K,P_bar,m_NaCl\n1,300,,0\n");
    // After the echoed "1,300,,0" come an empty molality, the status and the note; the comma at
    // the end of the row opens the empty x_CO2 field.
    EXPECT_EQ(table.standard_output,
              "function,T_K,P_bar,m_NaCl,m_CO2,status,note,x_CO2\n1,300,,0,,malformed,P_bar: no value,\n");
    EXPECT_EQ(table.exit_status, 1);
}

}  // namespace
}  // namespace karventolumis
