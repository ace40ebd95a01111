// The library against the console program: each row is typed into the real calculator, and
// what the calculator does with it (its result to 4 decimals, its refusal, or its math-error
// stop) must be exactly what the library says for the same values. The outcome written in
// each row is the one the calculator was seen to give; the test checks it too, so a row that
// drifted to an easier outcome would not pass unnoticed.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/co2_solubility.h"
#include "tests/library/agreement_table.h"
#include "tests/support/four_decimals.h"
#include "tests/support/run_program.h"

namespace karventolumis {
namespace {

using namespace agreement;

const std::string calculator = KARVENTOLUMIS_CALCULATOR;

// One outcome, as the calculator shows it: the result's 4-decimal text, or the stop's whole
// report on standard error.
struct Seen {
    Outcome outcome = Outcome::Result;
    std::string result;  // Outcome::Result: e.g. "1.3936", "0.0000"
    std::string report;  // Outcome::Stop: "\r\nrun-time error M6103: MATH\r\n- ...\r\n"

    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, Outcome outcome) {
    constexpr const char* names[] = {"result", "range", "vapour", "hydrate", "stop"};
    return out << names[static_cast<int>(outcome)];
}

void PrintTo(const Seen& seen, std::ostream* out) {
    *out << seen.outcome;
    if (seen.outcome == Outcome::Result) *out << " " << seen.result;
    if (seen.outcome == Outcome::Stop) ::testing::internal::UniversalPrint(seen.report, out);
}


std::string console_input(const Row& row) {
    if (row.choice == 3) return "3\n" + std::string(row.conditions) + "\n" + row.salt + "\n";
    return std::to_string(row.choice) + "\n" + row.conditions + " " + row.salt + "\n";
}

// The fields of the calculator's result record, empty when it wrote no result. The
// calculator writes no zero before the decimal point; it is put back here.
std::vector<std::string> result_fields(const std::string& out) {
    constexpr std::string_view banner = "*********************RESULT****************************";
    const std::size_t at = out.find(banner);
    if (at == std::string::npos) return {};
    // The banner, the header record, then the number record.
    const std::size_t header = out.find("\r\n", at) + 2;
    const std::size_t numbers = out.find("\r\n", header) + 2;
    std::istringstream record(out.substr(numbers, out.find("\r\n", numbers) - numbers));
    std::vector<std::string> fields;
    for (std::string field; record >> field;) {
        if (field.starts_with('.')) field.insert(0, "0");
        fields.push_back(field);
    }
    return fields;
}

// What the calculator does with the row: its one calculation, then the end of the input.
Seen console_outcome(const Row& row) {
    const testing::ProgramRun run = testing::run_with_input_text(calculator, console_input(row));
    EXPECT_EQ(run.exit_status, 1);
    const std::string& out = run.standard_output;
    Seen seen;
    if (run.standard_error.starts_with("\r\nrun-time error M")) {
        seen.outcome = Outcome::Stop;
        seen.report = run.standard_error;
        return seen;
    }
    if (const std::vector<std::string> fields = result_fields(out); !fields.empty()) {
        seen.result = fields.back();  // the molality
        return seen;
    }
    if (out.find("******Warning!******") != std::string::npos) {
        seen.outcome = Outcome::Range;
    } else if (out.find("The input pressure is too low, CO2 solubility is zero") !=
               std::string::npos) {
        seen.outcome = Outcome::Vapor;
    } else if (out.find("The input pressure is greater than the equilibrium pressure of CO2 "
                        "hydrate") != std::string::npos) {
        seen.outcome = Outcome::Hydrate;
    } else {
        ADD_FAILURE() << "no outcome in the calculator's output:\n" << out;
    }
    return seen;
}

using testing::four_decimals;

std::string stop_report(const ModelError& error) {
    return "\r\nrun-time error " + std::string(1, error.letter()) +
           std::to_string(error.number()) + ": MATH\r\n- " + error.what() + "\r\n";
}


Seen refusal_seen(InputRefusal refusal) {
    switch (refusal) {
        case InputRefusal::None: return Seen{Outcome::Result, "", ""};
        case InputRefusal::Range: return Seen{Outcome::Range, "", ""};
        case InputRefusal::Vapor: return Seen{Outcome::Vapor, "", ""};
        case InputRefusal::Hydrate: return Seen{Outcome::Hydrate, "", ""};
    }
    return Seen{};
}

Seen library_outcome(const Row& row) {
    try {
        const Co2Evaluation evaluation = evaluate_co2_molality(conditions_of(row));
        Seen seen = refusal_seen(evaluation.refusal.kind);
        if (!evaluation.refusal) {
            seen.result = four_decimals(evaluation.molality);
        }
        return seen;
    } catch (const ModelError& error) {
        return Seen{Outcome::Stop, "", stop_report(error)};
    }
}

// What check_co2_inputs alone says: a refusal, None (Outcome::Result), or a stop.
Seen checks_outcome(const Row& row) {
    try {
        return refusal_seen(check_co2_inputs(conditions_of(row)).kind);
    } catch (const ModelError& error) {
        return Seen{Outcome::Stop, "", stop_report(error)};
    }
}

class LibraryAgreesWithConsole : public ::testing::TestWithParam<Row> {};

TEST_P(LibraryAgreesWithConsole, SameResultRefusalOrStop) {
    const Row& row = GetParam();
    const Seen console = console_outcome(row);
    ASSERT_EQ(console.outcome, row.outcome) << "the calculator no longer does what the row says";
    if (row.outcome == Outcome::Stop) {
        EXPECT_TRUE(console.report.starts_with("\r\nrun-time error M" +
                                               std::to_string(row.stop_number) + ": MATH\r\n"))
            << console.report;
    }

    EXPECT_EQ(library_outcome(row), console);

    // The checks refuse what the calculator refuses, stop where it stops in its checks, and
    // pass everything that the calculator went on to compute.
    const Seen passed{Outcome::Result, "", ""};
    const bool stops_in_checks = row.outcome == Outcome::Stop && row.stage == Stage::Checks;
    const bool checks_pass = row.outcome == Outcome::Result || row.stage == Stage::Model;
    const Seen expected_checks = stops_in_checks ? Seen{Outcome::Stop, "", console.report}
                                 : checks_pass   ? passed
                                                 : Seen{console.outcome, "", ""};
    EXPECT_EQ(checks_outcome(row), expected_checks);
}

INSTANTIATE_TEST_SUITE_P(Table, LibraryAgreesWithConsole, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

// The rounding above against the calculator's own fields, on values whose digits decide each
// rounding: typed as the NaCl molality or the pressure of function 1, at 300 K.
TEST(FourDecimals, RoundLikeTheCalculatorsFields) {
    struct Case {
        double value;
        bool as_pressure;  // else as the NaCl molality
        const char* text;
    };
    const Case cases[] = {
        {0.0, false, "0.0000"},
        {0.03125, false, "0.0313"},              // an exact half: up
        {0.03124999999999999, false, "0.0312"},  // 0.03124999999999998959...: below at 17 digits
        {0.00035, false, "0.0004"},              // 0.00034999999999999999644...: at 17 digits, half
        {1.00105, true, "1.0011"},               // 1.00104999999999999538...: likewise
        {9.99995, true, "10.0000"},              // 9.99995000000000001165...: up, with a carry
        {123.45678, true, "123.4568"},
    };
    for (const Case& c : cases) {
        char text[32];
        const std::string value(text, std::to_chars(text, text + sizeof text, c.value).ptr);
        const std::string input = c.as_pressure ? "1\n300 " + value + " 0\n"
                                                : "1\n300 100 " + value + "\n";
        const std::vector<std::string> fields =
            result_fields(testing::run_with_input_text(calculator, input).standard_output);
        ASSERT_EQ(fields.size(), 4u) << input;
        EXPECT_EQ(fields[c.as_pressure ? 1 : 2], c.text) << input;
        EXPECT_EQ(four_decimals(c.value), c.text) << input;
    }
}

}  // namespace
}  // namespace karventolumis
