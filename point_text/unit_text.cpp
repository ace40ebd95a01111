// Unit conversion on decimal digits: the converted value is written as an exact decimal
// text, digits and a power of ten, which the number text then rounds once.

#include "point_text/unit_text.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace karventolumis {
namespace {

// digits x 10^power, the digits most significant first, leading zeros allowed.
struct ExactDecimal {
    bool negative = false;
    std::string digits;  // at least one
    std::int64_t power = 0;
};

ExactDecimal exact_decimal(const DecimalParts& parts) {
    return {parts.negative, std::string(parts.integer_digits) + std::string(parts.fraction_digits),
            parts.exponent - static_cast<std::int64_t>(parts.fraction_digits.size())};
}

// The nearest double of the decimal, read from its text "[-]digits e power".
ParsedNumber<double> rounded(const ExactDecimal& d) {
    std::string text = d.negative ? "-" : "";
    text += d.digits;
    text += 'e';
    char power[24];
    text.append(power, std::to_chars(power, power + sizeof power, d.power).ptr);
    return parse_decimal(text);
}

// 0 degrees Celsius in kelvin: 27315 x 10^-2.
constexpr std::string_view zero_celsius_digits = "27315";
constexpr std::int64_t zero_celsius_power = -2;

// Sums of digit strings of equal length: a + b, one digit longer; a - b for a >= b.
std::string add_digits(std::string_view a, std::string_view b) {
    std::string sum(a.size() + 1, '0');
    int carry = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        const int digit = (a[i] - '0') + (b[i] - '0') + carry;
        sum[i + 1] = static_cast<char>('0' + digit % 10);
        carry = digit / 10;
    }
    sum[0] = static_cast<char>('0' + carry);
    return sum;
}

std::string subtract_digits(std::string_view a, std::string_view b) {
    std::string difference(a.size(), '0');
    int borrow = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        int digit = (a[i] - '0') - (b[i] - '0') - borrow;
        borrow = digit < 0 ? 1 : 0;
        difference[i] = static_cast<char>('0' + digit + 10 * borrow);
    }
    return difference;
}

// At or beyond 10^400 degrees Celsius the sum is beyond the doubles, whatever its digits.
constexpr std::int64_t celsius_beyond_doubles = 400;

// t + 273.15, exact; nothing when |t| is at least 10^celsius_beyond_doubles. The digit
// strings are aligned at the lower of the two powers; their length is bounded by the
// text's own and by the limits here.
std::optional<ExactDecimal> celsius_to_kelvin(ExactDecimal t) {
    const std::size_t first = t.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        t = ExactDecimal{false, "0", 0};  // every zero, -0 and 0e999 too
    } else {
        t.digits.erase(0, first);
    }
    // 10^(top-1) <= |t| < 10^top for a t that is not zero.
    const std::int64_t top = t.power + static_cast<std::int64_t>(t.digits.size());
    if (top > celsius_beyond_doubles) return std::nullopt;
    if (top < -celsius_beyond_doubles) {
        // Below 10^-400, t cannot move the sum across the midpoint between two doubles near
        // 273.15: 273.15 is none, and each is at least 2^-45 / 100 (about 3e-16) from it
        // (27315 x 2^45 is not a multiple of 100). So t rounds like 10^-401 of its sign.
        t = ExactDecimal{t.negative, std::string(1, '1'), -celsius_beyond_doubles - 1};
    }
    const std::int64_t power = std::min(t.power, zero_celsius_power);
    std::string a = t.digits + std::string(static_cast<std::size_t>(t.power - power), '0');
    std::string b = std::string(zero_celsius_digits) +
                    std::string(static_cast<std::size_t>(zero_celsius_power - power), '0');
    const std::size_t width = std::max(a.size(), b.size());
    a.insert(0, width - a.size(), '0');
    b.insert(0, width - b.size(), '0');

    ExactDecimal kelvin{false, {}, power};
    if (!t.negative) {
        kelvin.digits = add_digits(a, b);
    } else if (a > b) {  // equal lengths: the text order is the numeric order
        kelvin.negative = true;
        kelvin.digits = subtract_digits(a, b);
    } else {
        kelvin.digits = subtract_digits(b, a);  // zero when t is -273.15: +0
    }
    return kelvin;
}

// The plain decimal text of d: no exponent, no leading zeros before the units digit, no
// trailing zeros after the point, "0" for every zero.
std::string plain_text(const ExactDecimal& d) {
    std::string digits = d.digits;
    std::int64_t power = d.power;
    const std::size_t last = digits.find_last_not_of('0');
    if (last == std::string::npos) return "0";
    power += static_cast<std::int64_t>(digits.size() - 1 - last);
    digits.erase(last + 1);
    digits.erase(0, digits.find_first_not_of('0'));
    std::string text = d.negative ? "-" : "";
    if (power >= 0) {
        text += digits;
        text.append(static_cast<std::size_t>(power), '0');
        return text;
    }
    const auto fraction = static_cast<std::size_t>(-power);
    if (fraction >= digits.size()) {
        text += "0.";
        text.append(fraction - digits.size(), '0');
        text += digits;
    } else {
        text.append(digits, 0, digits.size() - fraction);
        text += '.';
        text.append(digits, digits.size() - fraction);
    }
    return text;
}

}  // namespace

std::string temperature_text_in(std::string_view kelvin_text, TemperatureUnit unit) {
    const std::optional<DecimalParts> parts = split_decimal(kelvin_text);
    if (!parts) return {};
    if (unit == TemperatureUnit::Kelvin) return std::string(kelvin_text);
    // T - 273.15 = -((-T) + 273.15): the rule that reads Celsius, on the negated value.
    ExactDecimal negated = exact_decimal(*parts);
    negated.negative = !negated.negative;
    std::optional<ExactDecimal> celsius = celsius_to_kelvin(negated);
    if (!celsius) return {};
    celsius->negative = !celsius->negative;
    return plain_text(*celsius);
}

std::string pressure_text_in(std::string_view bar_text, PressureUnit unit) {
    const std::optional<DecimalParts> parts = split_decimal(bar_text);
    if (!parts) return {};
    if (unit == PressureUnit::Bar) return std::string(bar_text);
    ExactDecimal p = exact_decimal(*parts);
    const std::int64_t top = p.power + static_cast<std::int64_t>(p.digits.size());
    if (top > celsius_beyond_doubles || top < -celsius_beyond_doubles) return {};
    p.power -= 1;  // 10 bar = 1 MPa
    return plain_text(p);
}

std::string temperature_text_K(std::string_view text, TemperatureUnit unit) {
    const std::optional<DecimalParts> parts = split_decimal(text);
    if (!parts) return {};
    if (unit == TemperatureUnit::Kelvin) return std::string(text);
    const std::optional<ExactDecimal> kelvin = celsius_to_kelvin(exact_decimal(*parts));
    return kelvin ? plain_text(*kelvin) : std::string();
}

std::string pressure_text_bar(std::string_view text, PressureUnit unit) {
    const std::optional<DecimalParts> parts = split_decimal(text);
    if (!parts) return {};
    if (unit == PressureUnit::Bar) return std::string(text);
    ExactDecimal p = exact_decimal(*parts);
    const std::int64_t top = p.power + static_cast<std::int64_t>(p.digits.size());
    if (top > celsius_beyond_doubles || top < -celsius_beyond_doubles) return {};
    p.power += 1;  // 1 MPa = 10 bar
    return plain_text(p);
}

ParsedNumber<double> parse_temperature_K(std::string_view text, TemperatureUnit unit) {
    if (unit == TemperatureUnit::Kelvin) return parse_decimal(text);
    const std::optional<DecimalParts> parts = split_decimal(text);
    if (!parts) return {0.0, NumberError::NotANumber};
    const std::optional<ExactDecimal> kelvin = celsius_to_kelvin(exact_decimal(*parts));
    if (!kelvin) return {0.0, NumberError::TooLarge};
    return rounded(*kelvin);
}

ParsedNumber<double> parse_pressure_bar(std::string_view text, PressureUnit unit) {
    if (unit == PressureUnit::Bar) return parse_decimal(text);
    const std::optional<DecimalParts> parts = split_decimal(text);
    if (!parts) return {0.0, NumberError::NotANumber};
    ExactDecimal p = exact_decimal(*parts);
    p.power += 1;  // 1 MPa = 10 bar
    return rounded(p);
}

}  // namespace karventolumis
