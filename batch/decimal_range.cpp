#include "batch/decimal_range.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "batch/decimal_text.h"
#include "batch/trimmed.h"
#include "point_text/number_text.h"

namespace karventolumis::batch {

namespace {

// Exact decimals up to 18 digits: the integers scaled by a common power of ten, and their
// differences, stay below 2 * 10^18, well inside 64 bits.
constexpr int most_scaled_digits = 18;

// A decimal as digits times a power of ten, the digits without leading or trailing zeros.
struct ExactDecimal {
    bool negative = false;
    std::string digits;     // empty for zero
    std::int64_t power = 0;  // value = digits * 10^power
};

std::optional<ExactDecimal> exact_decimal(std::string_view text) {
    const std::optional<DecimalParts> parts = split_decimal(text);
    if (!parts) return std::nullopt;
    ExactDecimal d;
    d.digits = std::string(parts->integer_digits) + std::string(parts->fraction_digits);
    d.power = parts->exponent - static_cast<std::int64_t>(parts->fraction_digits.size());
    d.digits.erase(0, std::min(d.digits.find_first_not_of('0'), d.digits.size()));
    const std::size_t last = d.digits.find_last_not_of('0');
    if (last == std::string::npos) return d;  // zero, whatever its sign
    d.power += static_cast<std::int64_t>(d.digits.size() - last - 1);
    d.digits.erase(last + 1);
    d.negative = parts->negative;
    return d;
}

// The decimal times 10^scale as an integer, if it has at most most_scaled_digits digits.
std::optional<std::int64_t> scaled(const ExactDecimal& d, std::int64_t scale) {
    if (d.digits.empty()) return 0;
    const std::int64_t zeros = d.power + scale;  // >= 0 for the common scale
    if (zeros < 0 || static_cast<std::int64_t>(d.digits.size()) + zeros > most_scaled_digits) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (char c : d.digits) value = value * 10 + (c - '0');
    for (std::int64_t i = 0; i < zeros; ++i) value *= 10;
    return d.negative ? -value : value;
}

// The plain decimal text of value * 10^-scale, without needless zeros: "0.3", "-12", "0".
std::string decimal_text(std::int64_t value, std::int64_t scale) {
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char buffer[24];
    std::string digits(buffer, std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr);
    const auto fraction_length = static_cast<std::size_t>(scale);
    if (digits.size() <= fraction_length) {
        digits.insert(0, fraction_length + 1 - digits.size(), '0');
    }
    std::string integer = digits.substr(0, digits.size() - fraction_length);
    std::string fraction = digits.substr(digits.size() - fraction_length);
    fraction.erase(std::min(fraction.find_last_not_of('0') + 1, fraction.size()));
    std::string text = negative ? "-" : "";
    text += integer;
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

std::string quoted(std::string_view text) {
    std::string s(1, '"');
    s += text;
    s += '"';
    return s;
}

// Appends one typed number; returns an error message or nothing.
std::string add_number(std::string_view item, std::vector<GridValue>& values) {
    const ParsedNumber<double> number = parse_decimal(item);
    if (number.error != NumberError::None) return decimal_problem(number.error, quoted(item));
    values.push_back(GridValue{std::string(item), number.value});
    return {};
}

std::string add_range(std::string_view item, std::vector<GridValue>& values) {
    const std::size_t colon1 = item.find(':');
    const std::size_t colon2 = item.find(':', colon1 + 1);
    if (colon2 == std::string_view::npos || item.find(':', colon2 + 1) != std::string_view::npos) {
        return quoted(item) + " is not a range START:END:STEP";
    }
    const std::string_view part_texts[3] = {trimmed(item.substr(0, colon1)),
                                            trimmed(item.substr(colon1 + 1, colon2 - colon1 - 1)),
                                            trimmed(item.substr(colon2 + 1))};
    ExactDecimal parts[3];
    std::int64_t scale = 0;
    for (int i = 0; i < 3; ++i) {
        const std::optional<ExactDecimal> part = exact_decimal(part_texts[i]);
        if (!part) {
            return quoted(part_texts[i]) + " in " + quoted(item) + " is not a plain decimal number";
        }
        parts[i] = *part;
        if (!part->digits.empty()) scale = std::max(scale, -part->power);
    }
    std::int64_t start = 0, end = 0, step = 0;
    const std::optional<std::int64_t> s = scaled(parts[0], scale), e = scaled(parts[1], scale),
                                      t = scaled(parts[2], scale);
    if (!s || !e || !t) {
        return quoted(item) + " needs more than 18 significant digits at a common scale";
    }
    start = *s;
    end = *e;
    step = *t;
    if (step == 0) return quoted(item) + ": the step is zero";
    if ((end - start) != 0 && ((end - start) < 0) != (step < 0)) {
        return quoted(item) + ": the step leads away from the end";
    }
    const std::uint64_t count = static_cast<std::uint64_t>((end - start) / step) + 1;
    if (count > most_values_per_column - values.size()) {
        return quoted(item) + " gives more than " + std::to_string(most_values_per_column) +
               " values in one column";
    }
    for (std::uint64_t k = 0; k < count; ++k) {
        const std::string text = decimal_text(start + static_cast<std::int64_t>(k) * step, scale);
        // Read back exactly as a typed number is read. Not reachable by 18-digit decimals,
        // but a failure here must never pass unseen.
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
