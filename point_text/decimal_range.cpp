/*
 * Turns a comma-separated column text into values that keep both their decimal text and their
 * double. A range START:END:STEP is split into three decimals, brought to integers at one common
 * power of ten, then counted and stepped in integer arithmetic, so binary rounding cannot add or
 * drop a value at the end. The resulting texts go through the same parser as typed numbers.
 * Failures travel back as message text, and a list that fails anywhere comes back without values.
 */
#include "point_text/decimal_range.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>

#include "point_text/field_problems.h"
#include "point_text/number_text.h"
#include "point_text/trimmed_text.h"

namespace karventolumis {
namespace {

// Integers of range_significant_digits digits, and differences of two of them, stay below
// 2 * 10^36, well inside 127 bits.
using Scaled = __int128;
// With 37 digits a difference stays below 2 * 10^37, and the signed 128-bit type holds about 1.7 *
// 10^38; with 38 digits, end - start could overflow.
static_assert(range_significant_digits <= 37);

// A decimal as digits times a power of ten, the digits without leading or trailing zeros.
struct Decimal {
    bool negative = false;
    std::string digits;      // empty for zero
    std::int64_t power = 0;  // value = digits * 10^power
};

// Joins the integer and fraction digits, then strips zeros at both ends, adjusting the power only
// for those on the right. For 0.050 the joined digits 0050 with power -3 become 5 with power -2.
// Returns nothing when the text does not split as a decimal.
std::optional<Decimal> decimal_of(std::string_view text) {
    const std::optional<DecimalParts> parts = split_decimal(text);
    if (!parts) return std::nullopt;
    Decimal d;
    d.digits = std::string(parts->integer_digits) + std::string(parts->fraction_digits);
    d.power = parts->exponent - static_cast<std::int64_t>(parts->fraction_digits.size());
    // For all zeros the search gives npos, which min turns into the whole length; the string is
    // emptied and the test below sees a zero.
    d.digits.erase(0, std::min(d.digits.find_first_not_of('0'), d.digits.size()));
    const std::size_t last = d.digits.find_last_not_of('0');
    if (last == std::string::npos) return Decimal{};  // zero, whatever its sign
    d.power += static_cast<std::int64_t>(d.digits.size() - last - 1);
    d.digits.erase(last + 1);
    d.negative = parts->negative;
    return d;
}

// The decimal times 10^scale as an integer, if it has at most range_significant_digits.
std::optional<Scaled> scaled(const Decimal& d, std::int64_t scale) {
    if (d.digits.empty()) return 0;
    const std::int64_t zeros = d.power + scale;  // >= 0 for the common scale
    // The length is tested before any multiplication, so the loops below cannot overflow, and a
    // large exponent is refused instead of being multiplied out.
    if (zeros < 0 ||
        static_cast<std::int64_t>(d.digits.size()) + zeros > range_significant_digits) {
        return std::nullopt;
    }
    Scaled value = 0;
    for (char c : d.digits) value = value * 10 + (c - '0');
    for (std::int64_t i = 0; i < zeros; ++i) value *= 10;
    return d.negative ? -value : value;
}

// The plain decimal text of value * 10^-scale, without needless zeros.
std::string plain_text(Scaled value, std::int64_t scale) {
    const bool negative = value < 0;
    // Negated as unsigned, since negating the most negative signed value would overflow.
    unsigned __int128 magnitude = negative ? 0 - static_cast<unsigned __int128>(value)
                                           : static_cast<unsigned __int128>(value);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    const auto fraction_length = static_cast<std::size_t>(scale);
    // Pads on the left so that at least one digit remains before the point: 5 at scale 2 becomes
    // 005, which is split into 0 and 05 and gives 0.05.
    if (digits.size() <= fraction_length) {
        digits.insert(0, fraction_length + 1 - digits.size(), '0');
    }
    std::string integer = digits.substr(0, digits.size() - fraction_length);
    std::string fraction = digits.substr(digits.size() - fraction_length);
    // When the fraction is all zeros, npos + 1 wraps to 0 and the whole fraction goes, so 100 at
    // scale 2 reads 1.
    fraction.erase(std::min(fraction.find_last_not_of('0') + 1, fraction.size()));
    std::string text = negative && (integer != "0" || !fraction.empty()) ? "-" : "";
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

// A refusal carries no values; its count stays 0 unless the caller passes one.
DecimalRange problem(RangeProblem kind, std::string words, std::uint64_t count = 0) {
    DecimalRange r;
    r.problem = kind;
    r.words = std::move(words);
    r.count = count;
    return r;
}

}  // namespace

// Exactly two colons are required. For 0:1:0.25 the common scale is 2, the integers are 0, 100 and
// 25, and 100 / 25 + 1 gives five values, from 0 to 1.
DecimalRange expand_decimal_range(std::string_view item, std::uint64_t most_values) {
    const std::size_t colon1 = item.find(':');
    const std::size_t colon2 = colon1 == std::string_view::npos ? colon1 : item.find(':', colon1 + 1);
    if (colon2 == std::string_view::npos || item.find(':', colon2 + 1) != std::string_view::npos) {
        return problem(RangeProblem::NotARange, quoted(item) + " is not a range START:END:STEP");
    }
    const std::string_view part_texts[3] = {trimmed(item.substr(0, colon1)),
                                            trimmed(item.substr(colon1 + 1, colon2 - colon1 - 1)),
                                            trimmed(item.substr(colon2 + 1))};
    Decimal parts[3];
    std::int64_t scale = 0;
    for (int i = 0; i < 3; ++i) {
        const std::optional<Decimal> part = decimal_of(part_texts[i]);
        if (!part) {
            return problem(RangeProblem::NotADecimal,
                           field_problem::number_words(NumberError::NotANumber,
                                                       quoted(part_texts[i]) + " in " + quoted(item)));
        }
        parts[i] = *part;
        // The scale is the largest number of decimal places among the three parts and starts at 0,
        // so it is not negative, as plain_text needs.
        if (!part->digits.empty()) scale = std::max(scale, -part->power);
    }
    const std::optional<Scaled> s = scaled(parts[0], scale), e = scaled(parts[1], scale),
                                t = scaled(parts[2], scale);
    if (!s || !e || !t) {
        return problem(RangeProblem::TooManyDigits,
                       quoted(item) + " needs more than " +
                           std::to_string(range_significant_digits) +
                           " significant digits at a common scale");
    }
    const Scaled start = *s, end = *e, step = *t;
    // Must come before the division below.
    if (step == 0) return problem(RangeProblem::ZeroStep, quoted(item) + ": the step is zero");
    // When start equals end, a step of either sign is accepted and the range gives that single
    // value.
    if (end != start && ((end - start) < 0) != (step < 0)) {
        return problem(RangeProblem::StepLeadsAway,
                       quoted(item) + ": the step leads away from the end");
    }
    // The division truncates, so an end that the steps do not hit is left out: 0:1:0.3 becomes 0,
    // 10 and 3, has 3 steps, and stops at 0.9.
    const Scaled steps = (end - start) / step;  // >= 0, below 2 * 10^36
    constexpr auto most = std::numeric_limits<std::uint64_t>::max();
    // Held at the 64-bit maximum, because adding 1 to the narrowed step count could otherwise wrap
    // to a small number and pass the limit below.
    const std::uint64_t count =
        steps >= static_cast<Scaled>(most) ? most : static_cast<std::uint64_t>(steps) + 1;
    // Tested before the reserve, so memory is claimed only for an accepted count.
    if (count > most_values) {
        return problem(RangeProblem::TooManyValues,
                       quoted(item) + " gives more than " + std::to_string(most_values) +
                           " values",
                       count);
    }
    DecimalRange range;
    range.values.reserve(static_cast<std::size_t>(count));
    range.count = count;
    for (std::uint64_t k = 0; k < count; ++k) {
        // Computed from the start as an exact integer, so no error builds up along the range; the
        // product does not go beyond end - start.
        range.values.push_back(plain_text(start + static_cast<Scaled>(k) * step, scale));
    }
    return range;
}

namespace {

// Appends one typed number; returns an error message or nothing.
std::string add_number(std::string_view item, std::vector<ListedValue>& values) {
    const ParsedNumber<double> number = parse_decimal(item);
    if (number.error != NumberError::None) return field_problem::number_words(number.error, quoted(item));
    values.push_back(ListedValue{std::string(item), number.value});
    return {};
}

// Appends the values of a range, computed by the text layer's one range rule; returns an
// error message or nothing.
std::string add_range(std::string_view item, std::vector<ListedValue>& values) {
    // Only the room left in the column is offered. The subtraction cannot wrap, because typed
    // numbers are refused once the list is full; a range arriving then gets a limit of 0 and is
    // refused too.
    const DecimalRange range = expand_decimal_range(item, most_listed_values - values.size());
    // Worded anew because the range's own message would name the remaining room, not the limit of
    // the column.
    if (range.problem == RangeProblem::TooManyValues) {
        return quoted(item) + " gives more than " + std::to_string(most_listed_values) +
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

// Stops at the first item that fails, and returns either the full list or an error with no values.
ValueList parse_value_list(std::string_view text) {
    ValueList list;
    std::size_t begin = 0;
    for (;;) {
        // With no comma left this is the text's length, which marks the last item. After a
        // trailing comma the next item is empty, so the text is refused, as is an empty text.
        const std::size_t comma = std::min(text.find(',', begin), text.size());
        const std::string_view item = trimmed(text.substr(begin, comma - begin));
        if (item.empty()) {
            list.error = "an empty item in " + quoted(text);
        } else if (item.find(':') != std::string_view::npos) {
            // Ranges skip the full-column test below, since add_range applies the limit to its
            // whole count.
            list.error = add_range(item, list.values);
        } else if (list.values.size() == most_listed_values) {
            list.error = "more than " + std::to_string(most_listed_values) +
                         " values in one column";
        } else {
            list.error = add_number(item, list.values);
        }
        if (!list.error.empty()) {
            // Drops the values of the items before the failing one, so a caller cannot take a
            // partial column for a complete one.
            list.values.clear();
            return list;
        }
        if (comma == text.size()) return list;
        begin = comma + 1;
    }
}

}  // namespace karventolumis
