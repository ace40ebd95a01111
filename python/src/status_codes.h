#pragma once
// The outcome of one point in a few bytes, for numpy arrays beside the molalities, and back
// to the library's words. The status code is the text layer's one numbering (0 ok, 1 range,
// 2 vapour, 3 hydrate, 4 math stop, 6 malformed), as the C interface returns it; which math
// stop it was is its number (6103 ...) in a field of its own, and its place in the model's
// catalogue of stops in the detail byte, from which its words come.

#include <cstdint>
#include <string>

#include "model/co2_solubility.h"
#include "point_text/status_words.h"
#include "point_text/unit_text.h"

namespace karventolumis::python {

inline constexpr std::uint8_t code_ok = static_cast<std::uint8_t>(StatusCode::Ok);
inline constexpr std::uint8_t code_range = static_cast<std::uint8_t>(StatusCode::Range);
inline constexpr std::uint8_t code_vapour = static_cast<std::uint8_t>(StatusCode::Vapour);
inline constexpr std::uint8_t code_hydrate = static_cast<std::uint8_t>(StatusCode::Hydrate);
inline constexpr std::uint8_t code_math_stop = static_cast<std::uint8_t>(StatusCode::MathStop);
// An input the console cannot read at all: a salinity beyond the single-precision range,
// in which the console reads it (its word is the batch program's for an unreadable row).
inline constexpr std::uint8_t code_malformed = static_cast<std::uint8_t>(StatusCode::Malformed);

// The code of an outcome.
std::uint8_t status_code(const Co2Outcome& outcome);

// The words of a code and its detail byte: the library's status_text ("ok", "range",
// "vapour", "hydrate", "M6103 floating-point error: divide by zero"), or "malformed".
// Throws std::out_of_range for a code or a stop's detail that means nothing.
std::string status_words(std::uint8_t code, std::uint8_t detail);

// The detail of a point in one byte: for a refusal which quantity (CheckedQuantity) and on
// which side of the limit (LimitSide); for a math stop its place in the catalogue of stops
// (math_stop_index); 0 otherwise.
std::uint8_t outcome_detail(const Co2Outcome& outcome);

// The library's note on a refusal, from its code, detail byte, limit and value; the reason
// for a malformed input; empty for every other code. The note speaks in the units the
// point's temperature and pressure were given in.
std::string refusal_note(std::uint8_t code, std::uint8_t detail, double limit, double value,
                         InputUnits units = {});

}  // namespace karventolumis::python
