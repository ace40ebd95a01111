/*
 * Builds each message by joining fixed words with the caller's pieces, and returns it as a string
 * of its own; no state is kept between calls. Both number overloads end in number_words, the field
 * one after looking up the precision. Pieces that arrive already quoted or named go in unchanged,
 * so quoting and escaping happen once, at the function that receives raw text.
 */
#include "point_text/field_problems.h"

#include "point_text/quoted_text.h"

namespace karventolumis::field_problem {

std::string number_words(NumberError error, std::string_view quoted, FieldPrecision precision) {
    switch (error) {
        case NumberError::None: return {};
        case NumberError::NotANumber: return std::string(quoted) + " is not a plain decimal number";
        case NumberError::TooLarge:
            // These words name the salinity for every Real32 caller, so a further single-precision
            // field would need its own.
            if (precision == FieldPrecision::Real32) {
                return std::string(quoted) +
                       " is too large for single precision, in which the salinity is read";
            }
            return std::string(quoted) + " is too large for double precision";
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::string number(NumberError error, std::string_view text, FieldPrecision precision) {
    // Takes raw text: a piece already quoted belongs in number_words, or it would be quoted twice.
    return number_words(error, shown(text), precision);
}

std::string number(NumberError error, std::string_view text, PointField field) {
    return number(error, text, field_info(field).precision);
}

std::string not_a_function(std::string_view quoted) {
    return std::string(quoted) + " is no function: 1, 2 or 3";
}

std::string needed(int function, std::string_view what) {
    return "function " + std::to_string(function) + " needs " + std::string(what);
}

std::string not_read_in_row(int function, PointField field) {
    return "function " + std::to_string(function) + " does not read " +
           std::string(field_name(field)) + "; leave it empty";
}

std::string not_read(std::string_view what, std::string_view functions) {
    return std::string(what) + " is not read by function " + std::string(functions);
}

std::string of_field(std::string_view name, std::string_view problem) {
    // Only the name is escaped; the problem must arrive ready to show.
    return escaped(name) + ": " + std::string(problem);
}

std::string_view quantity_word(PointField field) {
    switch (quantity_of(field)) {
        case PointField::T_K: return "temperature";
        case PointField::P_bar: return "pressure";
        // both_units would then leave a gap after "give the", so its quantity must be a
        // temperature or pressure field.
        default: return {};
    }
}

std::string both_units(std::string_view first, std::string_view second, PointField quantity) {
    return "both " + std::string(first) + " and " + std::string(second) + "; give the " +
           std::string(quantity_word(quantity)) + " in one of them";
}

std::string missing_column(std::string_view what) {
    std::string every = "; every table has the columns " + std::string(field_name(PointField::Function));
    for (std::size_t q = 0; q < unit_pairs.size(); ++q) {
        // The last pair takes the "and": pairs A/B and C/D give ", A or B, and C or D".
        every += q + 1 == unit_pairs.size() ? ", and " : ", ";
        every += std::string(field_name(unit_pairs[q][0])) + " or " + std::string(field_name(unit_pairs[q][1]));
    }
    return "no column " + std::string(what) + every;
}

}  // namespace karventolumis::field_problem
