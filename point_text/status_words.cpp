#include "point_text/status_words.h"

#include <stdexcept>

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

StatusCode status_code(Co2SaturationStatus status) noexcept {
    switch (status) {
        case Co2SaturationStatus::Ok: return StatusCode::Ok;
        case Co2SaturationStatus::Range: return StatusCode::Range;
        case Co2SaturationStatus::Vapor: return StatusCode::Vapour;
        case Co2SaturationStatus::Hydrate: return StatusCode::Hydrate;
        case Co2SaturationStatus::MathStop: return StatusCode::MathStop;
        case Co2SaturationStatus::Target: return StatusCode::Target;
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
        case 7: return "target";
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

std::string status_text(const Co2SaturationOutcome& outcome) {
    if (outcome.status == Co2SaturationStatus::MathStop) {
        return math_stop_text(outcome.stop_number, outcome.stop_message);
    }
    return std::string(status_word(status_code(outcome.status)));
}

MathError math_stop_at(int index) {
    constexpr MathError floating_point[] = {invalid_operation_error, division_by_zero_error,
                                            overflow_error};
    if (index < 0 || index >= math_stop_count) {
        throw std::out_of_range("karventolumis: no math stop at " + std::to_string(index));
    }
    if (index < 3) return floating_point[index];
    const auto at = static_cast<std::size_t>(index - 3);
    return classified_math_errors[at / 6][at % 6];
}

int math_stop_index(int stop_number, std::string_view stop_message) noexcept {
    for (int i = 0; i < math_stop_count; ++i) {
        const MathError e = math_stop_at(i);
        if (e.number == stop_number && e.message == stop_message) return i;
    }
    return -1;
}

}  // namespace karventolumis
