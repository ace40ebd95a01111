// Tables and grids of saturation pressures: each row answered as the library answers it,
// its refusals and malformed rows in the table's words, the answers fed back as a table of
// solubilities (every row then holds at least its target), the pressure in MPa giving the
// same doubles, random points of the three solutions, and the output the same for any
// number of threads.

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/co2_saturation.h"
#include "point_text/number_text.h"
#include "point_text/unit_text.h"
#include "tests/batch/batch_run.h"

namespace karventolumis {
namespace {

using testing::lines_of;
using testing::run_batch;
using testing::shortest_text;

// A CSV output read back: its header and rows, quoted fields unquoted.
struct Csv {
    // A name can occur twice: a fed-back table has the target m_CO2 and the computed m_CO2.
    std::vector<std::string> header;
    // Rows are not padded to the header's length, so indexing by a header column relies on the row
    // being complete.
    std::vector<std::vector<std::string>> rows;

    // Finds the first exact match at or after from, which is how a caller reaches the second of
    // two equal names. An unknown name records a failure and returns 0, so the test runs on with
    // the first column.
    std::size_t column(std::string_view name, std::size_t from = 0) const {
        for (std::size_t i = from; i < header.size(); ++i) {
            if (header[i] == name) return i;
        }
        ADD_FAILURE() << "no column " << name;
        return 0;
    }
};

// Splits one line in a single pass, with quoted telling whether a comma separates or is text. It
// starts with one empty field, so "a," gives two fields and an empty line gives one. For example,
// a,"b,""c""" gives a and b,"c".
std::vector<std::string> csv_fields(std::string_view line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one; the second is skipped so that it does
            // not close the field.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

Csv read_csv(const std::string& text) {
    Csv csv;
    const std::vector<std::string> lines = lines_of(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Without this an empty line would become a row with one empty field and upset the row
        // counts.
        if (lines[i].empty()) continue;
        if (i == 0) {
            csv.header = csv_fields(lines[i]);
        } else {
            csv.rows.push_back(csv_fields(lines[i]));
        }
    }
    return csv;
}

// Success of the parse is not checked, so callers must skip malformed rows first.
double number(const std::string& text) { return parse_decimal(text).value; }

// A refusal becomes NaN, for which >= and < are both false: a comparison in the tests then fails
// instead of passing by accident.
double m_at(double T_K, const Solution& solution, double P_bar) {
    const Co2Outcome o = evaluate_co2_outcome({T_K, P_bar, solution});
    return o.status == Co2Status::Ok ? o.molality : std::numeric_limits<double>::quiet_NaN();
}

// A fixture that cannot be opened gives an empty text, which the row counts in the tests below
// catch.
std::string fixture_text() {
    std::ifstream file(KARVENTOLUMIS_BATCH_TEST_DIR "/saturation_points.csv");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The question of a row of the fixture, as the library is asked it.
Co2SaturationConditions question_of(const Csv& csv, const std::vector<std::string>& row) {
    Co2SaturationConditions q;
    // The text goes straight to kelvins through the parser. Adding an offset to a parsed double
    // here could round differently, and the comparisons below are exact.
    q.T_K = parse_temperature_K(row[csv.column("T_C")], TemperatureUnit::Celsius).value;
    q.m_CO2 = number(row[csv.column("m_CO2")]);
    const std::string function = row[csv.column("function")];
    const auto salt = [&](const char* name) { return number(row[csv.column(name)]); };
    if (function == "1") q.solution = NaClSolution{salt("m_NaCl")};
    if (function == "2") {
        // Read directly as a 32-bit real: going through a double and then narrowing can round
        // twice and give a neighbouring float.
        q.solution = Seawater{parse_decimal_real32(row[csv.column("salinity_permil")]).value};
    }
    if (function == "3") {
        // Positional initialisation: the order must follow Brine's fields, since two swapped salts
        // would still compile.
        q.solution = Brine{salt("Na"), salt("K"), salt("Mg"), salt("Ca"), salt("Cl"), salt("SO4")};
    }
    return q;
}

// Cases and fixture rows are matched by position, so a row added to one needs its case at the same
// place in the other. Answers are compared with a direct library call, refusals with an empty
// pressure and their note.
TEST(SaturationTable, AnswersEachRowAsTheLibraryDoes) {
    struct Case {
        const char* name;
        const char* status;
        const char* note;  // for a refusal; an answer's note is empty
    };
    // A null note marks the refusal whose text contains a computed solubility; that text is put
    // together in the loop.
    const Case cases[] = {
        {"pure water", "ok", ""},
        {"a well's NaCl brine", "ok", ""},
        {"seawater", "ok", ""},
        {"a brine", "ok", ""},
        {"a zero target", "target", "m_CO2 at or below 0"},
        {"a negative target", "target", "m_CO2 at or below 0"},
        {"above the solubility at the top", "target", nullptr},
        {"too hot", "range", "T_C at or above 260.05"},
        {"a target that is no number", "malformed", "m_CO2: \"lots\" is not a plain decimal number"},
        {"another function's salt", "malformed",
         "salinity_permil: function 1 does not read salinity_permil; leave it empty"},
    };
    const testing::ProgramRun run = run_batch({"-"}, fixture_text());
    // Of the ten rows four are answered, four refused and two malformed; it is the malformed ones
    // that make the status 1.
    EXPECT_EQ(run.exit_status, 1) << "two rows malformed";
    const Csv out = read_csv(run.standard_output);
    // Fatal on a mismatch, because the loop indexes cases by the output's row number.
    ASSERT_EQ(out.rows.size(), std::size(cases));
    const std::size_t P = out.column("P_bar");
    EXPECT_EQ(P + 3, out.header.size()) << "P_bar, status and note after the input's columns";
    for (std::size_t i = 0; i < out.rows.size(); ++i) {
        const std::vector<std::string>& row = out.rows[i];
        const Case& c = cases[i];
        // Stops at the first name out of step; otherwise later rows would be judged by the wrong
        // case.
        ASSERT_EQ(row[0], c.name);
        EXPECT_EQ(row[P + 1], c.status) << c.name;
        // Handled before the library call, as question_of would read fields that do not parse.
        if (std::string(c.status) == "malformed") {
            EXPECT_EQ(row[P], "") << c.name;
            EXPECT_EQ(row[P + 2], c.note) << c.name;
            continue;
        }
        // The output echoes the input columns, so the question can be rebuilt from the output row
        // itself. The m_CO2 found is the target, the one such column here.
        const Co2SaturationOutcome library = evaluate_co2_saturation(question_of(out, row));
        if (std::string(c.status) == "ok") {
            ASSERT_EQ(library.status, Co2SaturationStatus::Ok) << c.name;
            // Compared as text, which checks the spelling of the number as well as its value.
            EXPECT_EQ(row[P], shortest_text(library.P_bar)) << c.name;
            EXPECT_EQ(row[P + 2], "") << c.name;
            continue;
        }
        EXPECT_EQ(row[P], "") << c.name;
        if (c.note != nullptr) {
            EXPECT_EQ(row[P + 2], c.note) << c.name;
        } else {
            EXPECT_EQ(row[P + 2], "m_CO2 above the solubility " + shortest_text(library.met_m_CO2) +
                                      " at the highest pressure 2001 bar")
                << c.name;
        }
    }
}

// The answers fed back: a table of solubilities whose pressure is P_s, the m_CO2 column
// echoed and the earlier status and note replaced; each answered row holds its target, and
// the double below P_s would not.
TEST(SaturationTable, FedBackGivesAtLeastEveryTarget) {
    for (const char* unit : {"bar", "MPa"}) {
        SCOPED_TRACE(unit);
        // The whole output of the first run is the input of the second. The second run gets no
        // unit option: the column name, P_bar or P_MPa, carries the unit.
        const testing::ProgramRun answers = run_batch({"--pressure-unit", unit, "-"}, fixture_text());
        const std::string pressure = std::string(unit) == "bar" ? "P_bar" : "P_MPa";
        const testing::ProgramRun forward = run_batch({"-"}, answers.standard_output);
        EXPECT_NE(forward.standard_error.find("(status, note): the results of an earlier run, "
                                              "replaced by this run's"),
                  std::string::npos)
            << forward.standard_error;
        const Csv in = read_csv(answers.standard_output);
        const Csv out = read_csv(forward.standard_output);
        ASSERT_EQ(out.rows.size(), in.rows.size());
        // The target stands before the pressure and the computed solubility after it, so the
        // second m_CO2 is looked for from the pressure column on.
        const std::size_t target = out.column("m_CO2");
        const std::size_t P = out.column(pressure);
        const std::size_t m = out.column("m_CO2", P);
        EXPECT_EQ(out.column("status"), m + 1);
        EXPECT_EQ(m + 3, out.header.size());
        int answered = 0;
        for (std::size_t i = 0; i < out.rows.size(); ++i) {
            const std::vector<std::string>& row = out.rows[i];
            // A row that was not answered has an empty pressure, so there is nothing to feed back.
            if (in.rows[i][in.column("status")] != "ok") continue;
            ++answered;
            ASSERT_EQ(row[m + 1], "ok") << row[0];
            EXPECT_GE(number(row[m]), number(row[target])) << row[0];
            // The pressure read back is the library's P_s to the bit.
            const Co2SaturationConditions q = question_of(in, in.rows[i]);
            const double Ps = evaluate_co2_saturation(q).P_bar;
            // Equal text here needs the printed pressure to read back exactly, in MPa too, where a
            // conversion lies between.
            EXPECT_EQ(row[m], shortest_text(m_at(q.T_K, q.solution, Ps))) << row[0];
            EXPECT_LT(m_at(q.T_K, q.solution, std::nextafter(Ps, 0.0)), q.m_CO2) << row[0];
        }
        // Pure water, the NaCl brine, seawater and the brine. Without this count, a loop that
        // skipped all rows would pass.
        EXPECT_EQ(answered, 4);
    }
}

// A status and a note of the table's own after its pressure, in a table that holds no
// target: the state of a sample and a remark on it, echoed as any column, the results after
// them; only an answer of saturation pressures (its target m_CO2 before them) has them
// replaced.
TEST(SaturationTable, AStatusAndNoteOfTheTablesOwnAfterThePressureAreEchoed) {
    const testing::ProgramRun run =
        run_batch({"-"}, "function,T_K,P_bar,status,note,m_NaCl\n1,323.15,100,fresh,well A-1,1\n");
    const Csv out = read_csv(run.standard_output);
    ASSERT_EQ(out.rows.size(), 1u) << run.standard_output;
    EXPECT_EQ(out.header, (std::vector<std::string>{"function", "T_K", "P_bar", "status", "note", "m_NaCl",
                                                    "m_CO2", "status", "note"}));
    // Six input columns take indices 0 to 5, the computed m_CO2 is 6, and this run's own status
    // and note are 7 and 8.
    EXPECT_EQ(out.rows[0][3], "fresh");
    EXPECT_EQ(out.rows[0][4], "well A-1");
    EXPECT_EQ(out.rows[0][7], "ok");
    EXPECT_EQ(run.standard_error.find("earlier run"), std::string::npos) << run.standard_error;
}

// Random points of the three solutions, as the library's own tests draw them: T uniform
// in the range, the pressure log-uniform between the ends of the valid range, the target
// m(P) or m(P) moved by up to a thousandth.
std::string random_table(int count) {
    // The fixed seed repeats the same table from run to run; another standard library may draw
    // different numbers from it, since the distribution's method is left open.
    std::mt19937_64 g(33);
    // Captures the generator by reference, so each call moves the one sequence on; adding or
    // reordering a draw changes all rows after it.
    const auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
    // RandomPointsOfTheThreeSolutions reads these columns by number, from 1 for T_K to 10 for
    // m_CO2, so the two must change together.
    std::string table = "function,T_K,m_NaCl,salinity_permil,Na,K,Mg,Ca,Cl,SO4,m_CO2\n";
    // The counter moves on for accepted rows alone; a dropped draw is tried again with the same
    // function, and the table ends with exactly count rows.
    for (int made = 0; made < count;) {
        const int function = 1 + made % 3;
        const double T = uniform(272.6, 533.1);
        Solution solution;
        std::string salt;
        if (function == 1) {
            // The index advances once per round of three functions: rows 0, 3 and 6 get 0, 1 and
            // 4, and row 9 starts again at 0.
            const double m_NaCl = std::array{0.0, 1.0, 4.0}[static_cast<std::size_t>(made / 3 % 3)];
            solution = NaClSolution{m_NaCl};
            // Eight salt columns need seven commas whichever function the row has; here all seven
            // follow the value.
            salt = shortest_text(m_NaCl) + ",,,,,,,";
        } else if (function == 2) {
            const float s = static_cast<float>(uniform(0.0, 60.0));
            solution = Seawater{s};
            char text[32];
            // Printed as a float, in the shortest digits that read back to the same float. One
            // comma goes before it and six after.
            salt.assign(1, ',').append(text, std::to_chars(text, text + 32, s).ptr).append(",,,,,,");
        } else {
            // Braces evaluate their items from left to right, so the six draws have a fixed order.
            // The ions are drawn independently, and their charges need not balance.
            const Brine b{uniform(0.0, 1.5), uniform(0.0, 0.1), uniform(0.0, 0.1),
                          uniform(0.0, 0.1), uniform(0.0, 2.0), uniform(0.0, 0.1)};
            solution = b;
            salt = ",," + shortest_text(b.na) + "," + shortest_text(b.k) + "," + shortest_text(b.mg) +
                   "," + shortest_text(b.ca) + "," + shortest_text(b.cl) + "," + shortest_text(b.so4);
        }
        const Co2PressureRange range = valid_pressure_range(T, solution);
        // Drops a draw whose temperature and solution have no valid pressure range.
        if (range.status != Co2Status::Ok) continue;
        // Uniform in the logarithm, so low pressures get their share: between 1 and 100, half the
        // draws would fall below 10.
        const double P = std::exp(uniform(std::log(range.lowest), std::log(range.highest)));
        double target = m_at(T, solution, P);
        // Written as a negation so that the NaN of a refused point is dropped along with zero.
        if (!(target > 0)) continue;
        // Every fourth row is scaled by 0.999 to 1.001. Four and three share no factor, so the
        // shift reaches all functions: rows 3, 7 and 11 have functions 1, 2 and 3. A raised target
        // may pass the highest solubility and be refused.
        if (made % 4 == 3) target *= 1.0 + uniform(-1e-3, 1e-3);
        table += std::to_string(function) + "," + shortest_text(T) + "," + salt + "," +
                 shortest_text(target) + "\n";
        ++made;
    }
    return table;
}

// Enough rows for two blocks of a table read by several threads; the sweep of
// bench/saturation_batch_sweep.sh asks for more through KARVENTOLUMIS_SATURATION_POINTS.
int random_point_count() {
    const char* const asked = std::getenv("KARVENTOLUMIS_SATURATION_POINTS");
    // An unset variable, a text that is no number, zero and a negative count all give 9000.
    return asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 9000;
}

TEST(SaturationTable, RandomPointsOfTheThreeSolutions) {
    const int random_points = random_point_count();
    const std::string table = random_table(random_points);
    // The one-thread run is the reference for the fed-back and threaded runs further down.
    const testing::ProgramRun run = run_batch({"--threads", "1", "-"}, table);
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    const Csv in = read_csv(table);
    const std::vector<std::string> lines = lines_of(table);
    const Csv out = read_csv(run.standard_output);
    ASSERT_EQ(out.rows.size(), static_cast<std::size_t>(random_points));
    const std::size_t P = out.column("P_bar");
    int answered = 0;
    for (std::size_t i = 0; i < out.rows.size(); ++i) {
        const std::vector<std::string>& row = in.rows[i];
        Co2SaturationConditions q;
        q.T_K = number(row[1]);
        q.m_CO2 = number(row[10]);
        const auto salt = [&](std::size_t c) { return number(row[c]); };
        if (row[0] == "1") q.solution = NaClSolution{salt(2)};
        if (row[0] == "2") q.solution = Seawater{parse_decimal_real32(row[3]).value};
        if (row[0] == "3") q.solution = Brine{salt(4), salt(5), salt(6), salt(7), salt(8), salt(9)};
        const Co2SaturationOutcome library = evaluate_co2_saturation(q);
        SCOPED_TRACE(::testing::Message() << "row " << i + 2 << ": " << lines[i + 1]);
        // A shifted target can be out of reach; the table must then leave the pressure empty as
        // well.
        if (library.status != Co2SaturationStatus::Ok) {
            ASSERT_EQ(out.rows[i][P], "");
            continue;
        }
        ++answered;
        ASSERT_EQ(out.rows[i][P + 1], "ok");
        // The same double as the library; saturated there, not at the double below.
        ASSERT_EQ(out.rows[i][P], shortest_text(library.P_bar));
        const double Ps = number(out.rows[i][P]);
        ASSERT_GE(m_at(q.T_K, q.solution, Ps), q.m_CO2);
        ASSERT_LT(m_at(q.T_K, q.solution, std::nextafter(Ps, 0.0)), q.m_CO2);
    }
    // With 9000 rows more than 8100 must be answered, so that refusals cannot empty the test.
    EXPECT_GT(answered, random_points * 9 / 10);

    // Fed back in either unit, every answered row holds its target, the same molality.
    std::string molalities;
    for (const char* unit : {"bar", "MPa"}) {
        const testing::ProgramRun answers =
            run_batch({"--threads", "1", "--pressure-unit", unit, "-"}, table);
        const Csv forward = read_csv(run_batch({"-"}, answers.standard_output).standard_output);
        ASSERT_EQ(forward.rows.size(), out.rows.size());
        // Counted from the end, where m_CO2, status and note stand; a search by name would find
        // the echoed target first.
        const std::size_t m = forward.header.size() - 3;
        std::string these;
        for (std::size_t i = 0; i < forward.rows.size(); ++i) {
            // The first run's statuses choose the rows for both units, so the two collected texts
            // cover the same rows.
            if (out.rows[i][P + 1] != "ok") continue;
            ASSERT_EQ(forward.rows[i][m + 1], "ok") << unit << " row " << i + 2;
            ASSERT_GE(number(forward.rows[i][m]), number(in.rows[i][10])) << unit << " row " << i + 2;
            these += forward.rows[i][m] + "\n";
        }
        // The bar pass stores its text and the MPa pass is compared with it.
        if (molalities.empty()) molalities = these;
        EXPECT_TRUE(these == molalities) << unit << ": the same pressures read back";
    }

    // The same bytes on several threads, in blocks of rows.
    const testing::ProgramRun threaded = run_batch({"--threads", "3", "-"}, table);
    EXPECT_EQ(threaded.exit_status, run.exit_status);
    // Compared inside EXPECT_TRUE so that a failure does not print two outputs of thousands of
    // lines.
    EXPECT_TRUE(threaded.standard_output == run.standard_output);
    EXPECT_EQ(threaded.standard_error, run.standard_error);
}

// A grid of saturation pressures is the table of its rows: its input columns read as a
// table give the same bytes.
TEST(SaturationGrid, IsTheTableOfItsRows) {
    // The first grid mixes answers and refusals: its targets start at 0, and 300 °C is above the
    // 260.05 limit. In the second, MPa must stay the last option, because the loop recognises the
    // unit by it.
    const std::vector<std::vector<std::string>> grids = {
        {"--function", "1,2", "--T_C", "20,60,300", "--m_CO2", "0:1.6:0.4", "--m_NaCl", "0,2",
         "--salinity_permil", "35"},
        {"--function", "3", "--T_K", "320", "--m_CO2", "0.2,0.7", "--Na", "1", "--K", "0.01",
         "--Mg", "0.02", "--Ca", "0.03", "--Cl", "1.1", "--SO4", "0,0.05", "--pressure-unit", "MPa"},
    };
    for (const std::vector<std::string>& options : grids) {
        std::vector<std::string> arguments = {"--grid"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const testing::ProgramRun grid = run_batch(arguments);
        ASSERT_EQ(grid.exit_status, 0) << grid.standard_error;
        std::string table;
        for (const std::string& line : lines_of(grid.standard_output)) {
            if (line.empty()) continue;
            // Every note here is free of commas: the input columns are all but the last three.
            std::size_t cut = line.size();
            // Steps back one comma at a time. In 1,300,0.5,12.3,ok, the three passes stop after
            // ok, before ok and before 12.3, leaving 1,300,0.5. The header is cut the same way.
            for (int k = 0; k < 3; ++k) cut = line.rfind(',', cut - 1);
            table += line.substr(0, cut) + "\n";
        }
        std::vector<std::string> table_arguments;
        // The unit went with the pressure column that was cut off, so the table run has to be told
        // it again.
        if (options.back() == "MPa") table_arguments = {"--pressure-unit", "MPa"};
        table_arguments.push_back("-");
        const testing::ProgramRun read = run_batch(table_arguments, table);
        EXPECT_EQ(read.standard_output, grid.standard_output);
        EXPECT_NE(grid.standard_output.find(",ok,"), std::string::npos);
    }
}

// 250 x 270 = 67,500 rows: two blocks of a threaded grid.
TEST(SaturationGrid, IsTheSameForAnyNumberOfThreads) {
    // Both ends of a range count: 281 to 530 by 1 gives 250 temperatures, and 0.01 to 2.7 by 0.01
    // gives 270 targets.
    const std::vector<std::string> grid = {"--grid", "--T_K", "281:530:1", "--m_CO2", "0.01:2.7:0.01"};
    std::vector<std::string> one = {"--threads", "1"}, three = {"--threads", "3"};
    one.insert(one.end(), grid.begin(), grid.end());
    three.insert(three.end(), grid.begin(), grid.end());
    const testing::ProgramRun a = run_batch(one);
    const testing::ProgramRun b = run_batch(three);
    EXPECT_EQ(lines_of(a.standard_output).size(), 1u + 67'500u);
    // Answers and refused targets must both occur, so that the comparison of the two runs covers
    // both kinds of row.
    EXPECT_NE(a.standard_output.find(",ok,"), std::string::npos);
    EXPECT_NE(a.standard_output.find(",target,"), std::string::npos);
    EXPECT_EQ(a.exit_status, b.exit_status);
    EXPECT_TRUE(a.standard_output == b.standard_output);
    EXPECT_EQ(a.standard_error, b.standard_error);
}

// The columns, or the grid's options, decide which question is asked. An option of the other
// question has to stop the run with status 2 and no output, unlike a malformed row, which gives 1.
TEST(SaturationOptions, AreRefusedWhereTheyMeanTheOtherQuestion) {
    const std::string forward = "function,T_K,P_bar,m_NaCl\n1,300,10,0\n";
    const std::string saturation = "function,T_K,m_NaCl,m_CO2\n1,300,0,0.5\n";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        // Looked for anywhere in standard error, so a case may give just the start of its message,
        // as the last one does.
        const char* message;
    };
    const Case cases[] = {
        {"a pressure unit for a table of solubilities", {"--pressure-unit", "MPa"}, forward,
         "line 1: --pressure-unit is for a table of saturation pressures (a column m_CO2, no "
         "pressure column)"},
        {"extras for saturation pressures", {"--extra", "x_CO2"}, saturation,
         "line 1: --extra is for a table of solubilities; this table asks for saturation "
         "pressures (a column m_CO2, no pressure column)"},
        {"no such pressure unit", {"--pressure-unit", "psi"}, saturation,
         "--pressure-unit: \"psi\" is no pressure unit; give bar or MPa"},
        {"targets beside a pressure", {"--grid", "--T_K", "300", "--P_bar", "10", "--m_CO2", "1"}, "",
         "--m_CO2 asks for saturation pressures and takes no --P_bar or --P_MPa"},
        {"extras for a grid of saturation pressures",
         {"--grid", "--T_K", "300", "--m_CO2", "1", "--extra", "x_CO2"}, "",
         "--extra is for a grid of solubilities, not of saturation pressures (--m_CO2)"},
        {"a pressure unit for a grid of solubilities",
         {"--grid", "--T_K", "300", "--P_bar", "1", "--pressure-unit", "MPa"}, "",
         "--pressure-unit is for a grid of saturation pressures (--m_CO2, no pressure)"},
        {"targets without --grid", {"--m_CO2", "1"}, saturation, "--m_CO2 needs --grid"},
        {"a target that is no number", {"--grid", "--T_K", "300", "--m_CO2", "1,x"}, "",
         "--m_CO2: "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // A grid makes its own rows and reads no table, so the - is added for the other cases.
        // This relies on --grid being the first argument and on no case having an empty list.
        if (c.arguments.front() != "--grid") arguments.push_back("-");
        const testing::ProgramRun run = run_batch(arguments, c.input);
        EXPECT_EQ(run.exit_status, 2) << c.name;
        EXPECT_EQ(run.standard_output, "") << c.name;
        EXPECT_NE(run.standard_error.find(c.message), std::string::npos)
            << c.name << ": " << run.standard_error;
    }
}

}  // namespace
}  // namespace karventolumis
