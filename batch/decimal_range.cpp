#include "batch/decimal_range.h"

#include <algorithm>

#include "point_text/decimal_range.h"
#include "point_text/field_problems.h"
#include "point_text/number_text.h"
#include "point_text/trimmed_text.h"

namespace karventolumis::batch {

namespace {

std::string quoted(std::string_view text) {
    std::string s(1, '"');
    s += text;
    s += '"';
    return s;
}

// Appends one typed number; returns an error message or nothing.
std::string add_number(std::string_view item, std::vector<GridValue>& values) {
    const ParsedNumber<double> number = parse_decimal(item);
    if (number.error != NumberError::None) return field_problem::number_words(number.error, quoted(item));
    values.push_back(GridValue{std::string(item), number.value});
    return {};
}

// Appends the values of a range, computed by the text layer's one range rule; returns an
// error message or nothing.
std::string add_range(std::string_view item, std::vector<GridValue>& values) {
    const DecimalRange range = expand_decimal_range(item, most_values_per_column - values.size());
    if (range.problem == RangeProblem::TooManyValues) {
        return quoted(item) + " gives more than " + std::to_string(most_values_per_column) +
               " values in one column";
    }
    if (range.problem != RangeProblem::None) return range.words;
    for (const std::string& text : range.values) {
        // Read back exactly as a typed number is read. Not reachable by the range's
        // decimals, but a failure here must never pass unseen.
        if (std::string error = add_number(text, values); !error.empty()) return error;
    }
    return {};
}

}  // namespace

ValueList parse_value_list(std::string_view text) {
    ValueList list;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t comma = std::min(text.find(',', begin), text.size());
        const std::string_view item = trimmed(text.substr(begin, comma - begin));
        if (item.empty()) {
            list.error = "an empty item in " + quoted(text);
        } else if (item.find(':') != std::string_view::npos) {
            list.error = add_range(item, list.values);
        } else if (list.values.size() == most_values_per_column) {
            list.error = "more than " + std::to_string(most_values_per_column) +
                         " values in one column";
        } else {
            list.error = add_number(item, list.values);
        }
        if (!list.error.empty()) {
            list.values.clear();
            return list;
        }
        if (comma == text.size()) return list;
        begin = comma + 1;
    }
}

}  // namespace karventolumis::batch
