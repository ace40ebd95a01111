#pragma once
// One point of a request, from the texts of its fields to the library's conditions: the
// function, the temperature and pressure (converted to kelvin and bar by the exact unit rule
// on the decimal digits) and the salt of the function, each field checked. A point that
// gives the target m_CO2 and no pressure asks the inverse question, the pressure at which
// the solution holding that much CO2 is saturated.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/co2_saturation.h"
#include "model/co2_solubility.h"
#include "point_text/unit_text.h"
#include "web/request_errors.h"

namespace karventolumis::web {

struct FieldText {
    std::string name;
    std::string text;
};
using FieldTexts = std::vector<FieldText>;

struct PointInput {
    int function = 1;
    // The texts of the table's input columns (function, T_K, P_bar, m_NaCl, salinity_permil,
    // Na, K, Mg, Ca, Cl, SO4) as read: kelvin and bar, after the unit rule; empty for the
    // salt columns the function does not read.
    std::array<std::string, static_cast<std::size_t>(PointField::SO4) + 1> column_texts;
    // The units the temperature and pressure were given in, which the notes speak in, and
    // their texts as given (trimmed): a table in the units of the request writes these.
    InputUnits units;
    std::string T_text, P_text;
    Co2Conditions conditions;
    // The inverse question: its temperature, solution and target, and the target's text as
    // given (trimmed); `conditions` then holds no point and P_text and the pressure column
    // are empty.
    bool saturation = false;
    Co2SaturationConditions question;
    std::string target_text;
};

// The point, or the first problem with its fields: an unknown name, a name given twice, no
// function, a target beside a pressure, then the problems of the one reader of a point (point_text/point_reader.h) in
// its order, as a table's row is read: a zero or empty salt field of another function is
// taken.
std::variant<PointInput, RequestError> read_point(std::span<const FieldText> fields);
inline std::variant<PointInput, RequestError> read_point(const FieldTexts& fields) {
    return read_point(std::span<const FieldText>(fields));
}

}  // namespace karventolumis::web
