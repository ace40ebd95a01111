// The batch program against the console program: every row of the table is typed into the
// real calculator and also given, all in one CSV table, to karventolumis-batch. The status
// the batch program writes must be the console's outcome (its refusal, or its math stop
// with the same number and message), and its m_CO2, rounded as the console rounds, the
// console's printed result. The status written in each row is the one the calculator was
// seen to give; it is checked too, so a row cannot drift to an easier outcome unnoticed.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/co2_solubility.h"
#include "tests/batch/batch_run.h"
#include "tests/support/four_decimals.h"
#include "point_text/refusal_notes.h"

namespace karventolumis {
namespace {

using testing::fields_of;
using testing::four_decimals;
using testing::lines_of;

const std::string calculator = KARVENTOLUMIS_CALCULATOR;

struct Row {
    const char* name;
    int function;        // 1 NaCl solution, 2 seawater, 3 brine
    const char* T_K;
    const char* P_bar;
    const char* salt;    // 1: NaCl molality; 2: salinity; 3: Na+ K+ Mg2+ Ca2+ Cl- SO4(2-)
    const char* status;  // ok, range, vapour, hydrate, or the stop's letter and number
};

const Row rows[] = {
    // name                                   f  T_K       P_bar        salt                                    status
    {"f1_pure_water_300K_100bar",             1, "300",    "100",       "0",                                    "ok"},
    {"f1_nacl_2m_450K_800bar",                1, "450",    "800",       "2",                                    "ok"},
    {"f1_533_2K_as_typed",                    1, "533.2",  "100",       "0",                                    "ok"},
    {"f1_highest_pressure_and_molality",      1, "300",    "2000.9999", "4.4999",                               "ok"},
    {"f1_exponents_and_bare_fraction",        1, "3.0e2",  "1E+2",      ".5",                                   "ok"},
    {"f2_seawater_35_permil",                 2, "300",    "100",       "35",                                   "ok"},
    {"f2_salinity_212",                       2, "300",    "100",       "212",                                  "ok"},
    {"f2_salinity_at_a_float_midpoint",       2, "300",    "100",       "35.0000019073486328125000001",         "ok"},
    {"f3_brine_350K_300bar",                  3, "350",    "300",       "1 0.2 0.3 0.1 2 0.5",                  "ok"},
    {"f1_272_5K",                             1, "272.5",  "100",       "0",                                    "range"},
    {"f1_molality_4_5",                       1, "300",    "100",       "4.5",                                  "range"},
    {"f2_salinity_213",                       2, "300",    "100",       "213",                                  "range"},
    {"f3_cations_4_5",                        3, "300",    "100",       "4.5 0 0 0 0 0",                        "range"},
    {"f1_negative_pressure",                  1, "300",    "-5",        "0",                                    "vapour"},
    {"f2_5bar_at_450K",                       2, "450",    "5",         "35",                                   "vapour"},
    {"f3_1bar_at_373_15K",                    3, "373.15", "1",         "0.5 0 0 0 0.5 0",                      "vapour"},
    {"f1_280K_100bar",                        1, "280",    "100",       "0",                                    "hydrate"},
    {"f2_280K_100bar",                        2, "280",    "100",       "35",                                   "hydrate"},
    {"f3_275K_50bar",                         3, "275",    "50",        "1 0 0 0 1 0",                          "hydrate"},
    {"f2_salinity_1000_divides_by_zero",      2, "300",    "100",       "1000",                                 "M6103"},
    {"f1_molality_beyond_single_precision",   1, "300",    "100",       "1e39",                                 "M6104"},
    {"f3_cation_sum_overflows",               3, "300",    "100",       "1e308 1e308 0 0 0 0",                  "M6104"},
    {"f3_doubled_magnesium_overflows",        3, "300",    "100",       "0 0 1e308 -1e308 0 0",                 "M6104"},
    {"f3_sulfate_exp_overflow",               3, "300",    "100",       "0 0 0 0 0 1e5",                        "M6203"},
    {"f3_extreme_chloride_exp_overflow",      3, "300",    "100",       "4 0 0 0 1.7e308 0",                    "M6203"},
};

std::vector<std::string> words_of(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The console's outcome in the batch program's words: "ok" with the printed result, a
// refusal, or "M<number> <message>" from the stop report.
struct ConsoleOutcome {
    std::string status;
    std::string result;  // for "ok": the 4-decimal field, with a zero before the point
};

ConsoleOutcome console_outcome(const Row& row) {
    std::string input = std::to_string(row.function) + "\n" + row.T_K + " " + row.P_bar;
    input += row.function == 3 ? "\n" : " ";
    input += std::string(row.salt) + "\n";
    const testing::ProgramRun run = testing::run_with_input_text(calculator, input);
    const std::string& out = run.standard_output;

    // Every run ends at the end of its input (F6501); a math stop (M) comes before it.
    constexpr std::string_view stop_start = "\r\nrun-time error ";
    if (run.standard_error.starts_with(std::string(stop_start) + "M")) {
        // "\r\nrun-time error M6103: MATH\r\n- <message>\r\n"
        const std::string& report = run.standard_error;
        const std::size_t number_end = report.find(':', stop_start.size());
        const std::size_t message = report.find("\r\n- ") + 4;
        return {report.substr(stop_start.size(), number_end - stop_start.size()) + " " +
                    report.substr(message, report.find("\r\n", message) - message),
                ""};
    }
    constexpr std::string_view banner = "*********************RESULT****************************";
    if (const std::size_t at = out.find(banner); at != std::string::npos) {
        // The banner, the header record, then the number record: the molality is its last
        // field, written without a zero before the point.
        const std::size_t header = out.find("\r\n", at) + 2;
        const std::size_t numbers = out.find("\r\n", header) + 2;
        const std::string record = out.substr(numbers, out.find("\r\n", numbers) - numbers);
        std::string value = words_of(record).back();
        if (value.starts_with('.')) value.insert(0, "0");
        return {"ok", value};
    }
    if (out.find("******Warning!******") != std::string::npos) return {"range", ""};
    if (out.find("The input pressure is too low, CO2 solubility is zero") != std::string::npos) {
        return {"vapour", ""};
    }
    if (out.find("The input pressure is greater than the equilibrium pressure of CO2 hydrate") !=
        std::string::npos) {
        return {"hydrate", ""};
    }
    ADD_FAILURE() << "no outcome in the calculator's output:\n" << out;
    return {};
}

const char* const header = "function,T_K,P_bar,m_NaCl,salinity_permil,Na,K,Mg,Ca,Cl,SO4";

// The row as a line of the batch table: the salt in the columns of its function, the other
// salt columns empty.
std::string table_line(const Row& row) {
    std::vector<std::string> salt(8);  // m_NaCl, salinity_permil, Na, K, Mg, Ca, Cl, SO4
    if (row.function == 1) salt[0] = row.salt;
    if (row.function == 2) salt[1] = row.salt;
    if (row.function == 3) {
        const std::vector<std::string> ions = words_of(row.salt);
        std::copy(ions.begin(), ions.end(), salt.begin() + 2);
    }
    std::string line = std::to_string(row.function) + "," + row.T_K + "," + row.P_bar;
    for (const std::string& field : salt) line += "," + field;
    return line;
}

// The batch program's output for the whole table, one run for every row: the output
// columns of each row, keyed by its name.
const std::map<std::string, std::vector<std::string>>& batch_outcomes() {
    static const std::map<std::string, std::vector<std::string>> outcomes = [] {
        std::string table = std::string(header) + "\n";
        for (const Row& row : rows) table += table_line(row) + "\n";
        const testing::ProgramRun run = testing::run_batch({}, table);
        EXPECT_EQ(run.exit_status, 0) << run.standard_error;
        EXPECT_EQ(run.standard_error, "");
        const std::vector<std::string> lines = lines_of(run.standard_output);
        std::map<std::string, std::vector<std::string>> by_name;
        EXPECT_EQ(lines.size(), std::size(rows) + 1);
        EXPECT_EQ(lines.at(0), std::string(header) + ",m_CO2,status,note");
        for (std::size_t i = 0; i < std::size(rows) && i + 1 < lines.size(); ++i) {
            EXPECT_TRUE(lines[i + 1].starts_with(table_line(rows[i]) + ","))
                << "the input columns are not echoed as read: " << lines[i + 1];
            by_name[rows[i].name] = fields_of(lines[i + 1]);
        }
        return by_name;
    }();
    return outcomes;
}

// The evaluation straight from the library, from the row's texts read as the console reads
// them (the salinity through double into single precision).
Co2Evaluation library_evaluation(const Row& row) {
    auto number = [](std::string_view text) {
        double value = 0.0;
        if (text.starts_with('+')) text.remove_prefix(1);
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    };
    Co2Conditions point{number(row.T_K), number(row.P_bar), NaClSolution{}};
    if (row.function == 1) point.solution = NaClSolution{number(row.salt)};
    if (row.function == 2) point.solution = Seawater{static_cast<float>(number(row.salt))};
    if (row.function == 3) {
        const std::vector<std::string> ions = words_of(row.salt);
        point.solution = Brine{number(ions.at(0)), number(ions.at(1)), number(ions.at(2)),
                               number(ions.at(3)), number(ions.at(4)), number(ions.at(5))};
    }
    try {
        return evaluate_co2_molality(point);
    } catch (const ModelError&) {
        return {};  // a math stop: no refusal, no molality
    }
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class BatchAgreesWithConsole : public ::testing::TestWithParam<Row> {};

TEST_P(BatchAgreesWithConsole, SameResultRefusalOrStop) {
    const Row& row = GetParam();
    const ConsoleOutcome console = console_outcome(row);
    const std::string expected_status = row.status;
    if (expected_status.starts_with('M')) {
        ASSERT_TRUE(console.status.starts_with(expected_status + " "))
            << "the calculator no longer does what the row says: " << console.status;
    } else {
        ASSERT_EQ(console.status, expected_status)
            << "the calculator no longer does what the row says";
    }

    const std::vector<std::string>& batch = batch_outcomes().at(row.name);
    ASSERT_EQ(batch.size(), 14u);
    const std::string& m_co2 = batch[11];
    EXPECT_EQ(batch[12], console.status);
    // The note: the library's words on the limit a refused row met, nothing otherwise.
    const Co2Evaluation library = library_evaluation(row);
    EXPECT_EQ(batch[13], refusal_note(library.refusal));
    EXPECT_EQ(batch[13].empty(), console.status == "ok" || console.status.starts_with('M'));
    if (console.status != "ok") {
        EXPECT_EQ(m_co2, "");
        return;
    }
    double value = 0.0;
    const auto parsed = std::from_chars(m_co2.data(), m_co2.data() + m_co2.size(), value);
    ASSERT_TRUE(parsed.ec == std::errc{} && parsed.ptr == m_co2.data() + m_co2.size()) << m_co2;
    EXPECT_EQ(four_decimals(value), console.result);
    // Full precision, in its shortest form: the library's very double.
    EXPECT_EQ(m_co2, testing::shortest_text(library.molality));
}

INSTANTIATE_TEST_SUITE_P(Table, BatchAgreesWithConsole, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

// The salinity reaches single precision through the double, as in the console: a text just
// above the midpoint between the floats 35 and 35 + 2^-18 is first rounded to the double of
// the midpoint itself, which then rounds to the even float, 35. Rounded straight to float it
// would have become 35 + 2^-18, and the model tells the two apart.
TEST(BatchSalinity, RoundsToSinglePrecisionThroughTheDouble) {
    const std::string table = std::string("function,T_K,P_bar,salinity_permil\n") +
                              "2,300,100,35.0000019073486328125000001\n"
                              "2,300,100,35\n"
                              "2,300,100,35.000003814697265625\n";
    const testing::ProgramRun run = testing::run_batch({}, table);
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    const std::vector<std::string> lines = lines_of(run.standard_output);
    ASSERT_EQ(lines.size(), 4u);
    const std::string near_midpoint = fields_of(lines[1])[4];
    const std::string float_35 = fields_of(lines[2])[4];
    const std::string next_float = fields_of(lines[3])[4];
    EXPECT_EQ(near_midpoint, float_35);
    EXPECT_NE(float_35, next_float);
}

}  // namespace
}  // namespace karventolumis
