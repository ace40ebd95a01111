#pragma once
// The outcome of one point in one byte, for a numpy array beside the molalities, and back to
// the library's words. A math stop is a number and a message; each pair met gets a code of
// its own the first time it is met, so that its words come from the library's outcome and
// never from a table kept here.

#include <cstdint>
#include <string>

#include "model/co2_solubility.h"
#include "point_text/unit_text.h"

namespace karventolumis::python {

inline constexpr std::uint8_t code_ok = 0;
inline constexpr std::uint8_t code_range = 1;
inline constexpr std::uint8_t code_vapour = 2;
inline constexpr std::uint8_t code_hydrate = 3;
// An input the console cannot read at all: a salinity beyond the single-precision range,
// in which the console reads it (its word is the batch program's for an unreadable row).
inline constexpr std::uint8_t code_malformed = 4;
inline constexpr std::uint8_t first_stop_code = 5;

// The code of an outcome. Safe to call from several threads at once.
std::uint8_t status_code(const Co2Outcome& outcome);

// How many codes have meaning now: the fixed ones and every math stop met so far.
unsigned status_code_count();

// The words of a code: the library's status_text ("ok", "range", "vapour", "hydrate",
// "M6103 floating-point error: divide by zero"), or "malformed". Throws std::out_of_range
// for a code not given out.
std::string status_words(std::uint8_t code);

// The refusal detail of a point in one byte: which quantity (CheckedQuantity) and on which
// side of the limit (LimitSide).
std::uint8_t refusal_detail(const Co2Refusal& refusal);

// The library's note on a refusal, from its code, detail byte, limit and value; the reason
// for a malformed input; empty for every other code.
// The note speaks in the units the point's temperature and pressure were given in.
std::string refusal_note(std::uint8_t code, std::uint8_t detail, double limit, double value,
                         InputUnits units = {});

}  // namespace karventolumis::python
