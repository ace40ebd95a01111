#include "point_text/status_words.h"

namespace karventolumis {

StatusCode status_code(Co2Status status) noexcept {
    switch (status) {
        case Co2Status::Ok: return StatusCode::Ok;
        case Co2Status::Range: return StatusCode::Range;
        case Co2Status::Vapor: return StatusCode::Vapour;
        case Co2Status::Hydrate: return StatusCode::Hydrate;
        case Co2Status::MathStop: return StatusCode::MathStop;
    }
    return StatusCode::MathStop;  // not reached: every status is named above
}

std::string_view status_word(int code) noexcept {
    switch (code) {
        case 0: return "ok";
        case 1: return "range";
        case 2: return "vapour";
        case 3: return "hydrate";
        case 4: return "math stop";
        case 5: return "bad argument";
        case 6: return "malformed";
        default: return "unknown status";
    }
}

std::string math_stop_text(int stop_number, std::string_view stop_message) {
    std::string text = "M";
    text += std::to_string(stop_number);
    text += ' ';
    text += stop_message;
    return text;
}

std::string status_text(const Co2Outcome& outcome) {
    if (outcome.status == Co2Status::MathStop) {
        return math_stop_text(outcome.stop_number, outcome.stop_message);
    }
    return std::string(status_word(status_code(outcome.status)));
}

}  // namespace karventolumis
