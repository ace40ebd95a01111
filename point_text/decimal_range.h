#pragma once
// Ranges START:END:STEP of decimal values, one grammar and one digit limit for every face
// (the batch program's grid options, the web server's curves, the Python plot command).
// A range is computed in decimal, as integers scaled by a common power of ten, never by
// adding a binary step again and again: value k is the decimal START + k*STEP written out,
// which a face then reads like a typed number, so a generated 0.3 is the very double of a
// typed 0.3.
//
// Installed as <karventolumis/point_text/decimal_range.h>.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace karventolumis {

// START, END and STEP together may need at most this many significant digits at their
// common scale (0.001:1000:0.001 needs 7; 1:1.0000000000000000002:0.0000000000000000001
// needs 20).
inline constexpr int range_significant_digits = 36;

enum class RangeProblem {
    None,
    NotARange,      // not three parts separated by colons
    NotADecimal,    // a part is not a plain decimal number
    TooManyDigits,  // more than range_significant_digits at the common scale
    ZeroStep,
    StepLeadsAway,  // the step leads away from END
    TooManyValues,  // more values than the caller takes
};

struct DecimalRange {
    // START + k*STEP for k = 0, 1, ... while the value has not passed END (END itself when a
    // k reaches it exactly): plain decimal texts without exponent or needless zeros, "0.3",
    // "-12", "0".
    std::vector<std::string> values;
    RangeProblem problem = RangeProblem::None;
    // What is wrong, naming the range (and the part) in double quotes as typed:
    // "\"0:1:0\": the step is zero". Input text: a face escapes the words before showing them.
    std::string words;
    std::uint64_t count = 0;  // for TooManyValues: how many the range gives (saturated)
};

// The values of `item`, a range START:END:STEP (blanks and tabs around each part allowed;
// STEP may be negative but not zero), if it gives at most `most_values` values.
DecimalRange expand_decimal_range(std::string_view item, std::uint64_t most_values);

// A value of a list of numbers and ranges (a grid's option, a plot's list).
struct ListedValue {
    std::string text;  // as typed, or the range's decimal written out
    double value = 0.0;
};

struct ValueList {
    std::vector<ListedValue> values;
    std::string error;  // empty when the list was read; input text quoted raw, as `words`
};

// At most this many values in one list, so that a mistyped step fails at once instead of
// filling the memory.
inline constexpr std::size_t most_listed_values = 1'000'000;

// A comma-separated list whose items are plain decimals or ranges START:END:STEP, blanks
// around an item allowed, each range by expand_decimal_range and each value read back as a
// typed number is, so a generated 0.3 is the very double of a typed 0.3.
ValueList parse_value_list(std::string_view text);

}  // namespace karventolumis
