#pragma once
// The values of a grid column: lists of numbers and decimal ranges START:END:STEP, the
// ranges by the text layer's one rule (point_text/decimal_range.h): value k is the decimal
// START + k*STEP written out and then read like a typed number, so a generated 0.3 is the
// very double of a typed 0.3.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace karventolumis::batch {

struct GridValue {
    std::string text;  // as written to the output: the typed number, or the range's decimal
    double value = 0.0;
};

struct ValueList {
    std::vector<GridValue> values;
    std::string error;  // empty when the list was read
};

// At most this many values in one column, so that a mistyped step fails at once instead
// of filling the memory.
inline constexpr std::size_t most_values_per_column = 1'000'000;

// A comma-separated list whose items are plain decimals or ranges START:END:STEP, blanks
// around an item allowed. A range holds START + k*STEP for k = 0, 1, ... as long as the
// value has not passed END; END itself is included when some k reaches it exactly. STEP may
// be negative (a falling range) but not zero. START, END and STEP together may need at
// most range_significant_digits (36) significant digits at their common scale
// (0.001:1000:0.001 needs 7).
ValueList parse_value_list(std::string_view text);

}  // namespace karventolumis::batch
