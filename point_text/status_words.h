#pragma once
// The status of a point in words and in one numbering, the same in every face: the tables of
// the batch program and the web server print the words, the C interface returns the codes
// (karventolumis.h holds the same values), the Python package stores them in its arrays.
// A math stop is one code; which stop it was is its number (6103 ...), kept beside the code.
//
// Installed as <karventolumis/point_text/status_words.h>.

#include <string>
#include <string_view>

#include "../model/co2_saturation.h"
#include "../model/co2_solubility.h"
#include "../model/math_errors.h"

namespace karventolumis {

enum class StatusCode : unsigned char {
    Ok = 0,
    Range = 1,
    Vapour = 2,
    Hydrate = 3,
    MathStop = 4,     // the stop's number and message are kept beside the code
    BadArgument = 5,  // the C interface: a required pointer was NULL
    Malformed = 6,    // a table's row or a value that cannot be read as a point
    Target = 7,       // the saturation pressure: a target m_CO2 that cannot be answered
};

inline constexpr int status_code_count = 8;

// The code of a library status.
StatusCode status_code(Co2Status status) noexcept;

// The code of a status of the saturation pressure: as the forward question's, and Target.
StatusCode status_code(Co2SaturationStatus status) noexcept;

// The word of a code: "ok", "range", "vapour", "hydrate", "math stop", "bad argument",
// "malformed", "target"; "unknown status" for a number that is no code. Each is a string literal, so
// its data() is also a C string.
std::string_view status_word(int code) noexcept;
inline std::string_view status_word(StatusCode code) noexcept {
    return status_word(static_cast<int>(code));
}

// The console's report of a math stop as tables print it, letter, number and message:
// "M6103 floating-point error: divide by zero".
std::string math_stop_text(int stop_number, std::string_view stop_message);

// The status as tables print it: the word of the code, or for a math stop math_stop_text.
std::string status_text(const Co2Outcome& outcome);
std::string status_text(const Co2SaturationOutcome& outcome);

// The math stops an evaluation can report, in the model's catalogue order (math_errors.h):
// the three floating-point errors 6101, 6103, 6104, then "**", "log" and "exp" each with
// 6201 to 6206. A face that keeps outcomes in compact arrays stores a stop's number and,
// where it needs the words, its place here: one number (6201) has several messages.
inline constexpr int math_stop_count = 21;

// The place of a stop in the catalogue, or -1 for a number and message not in it.
int math_stop_index(int stop_number, std::string_view stop_message) noexcept;

// The stop at a place of the catalogue (0 to math_stop_count - 1).
MathError math_stop_at(int index);

}  // namespace karventolumis
