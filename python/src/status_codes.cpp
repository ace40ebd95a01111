#include "status_codes.h"

#include <stdexcept>
#include <string_view>

#include "point_text/refusal_notes.h"

namespace karventolumis::python {

std::uint8_t status_code(const Co2Outcome& outcome) {
    return static_cast<std::uint8_t>(karventolumis::status_code(outcome.status));
}

std::string status_words(std::uint8_t code, std::uint8_t detail) {
    switch (code) {
        case code_ok:
        case code_range:
        case code_vapour:
        case code_hydrate:
        case code_malformed: return std::string(status_word(code));
        case code_math_stop: {
            const MathError stop = math_stop_at(detail);
            return math_stop_text(stop.number, stop.message);
        }
        default:
            throw std::out_of_range("karventolumis: no status has the code " +
                                    std::to_string(code));
    }
}

std::uint8_t outcome_detail(const Co2Outcome& outcome) {
    switch (outcome.status) {
        case Co2Status::Range:
        case Co2Status::Vapor:
        case Co2Status::Hydrate:
            return static_cast<std::uint8_t>(
                static_cast<unsigned>(outcome.refusal.quantity) << 2 |
                static_cast<unsigned>(outcome.refusal.side));
        case Co2Status::MathStop: {
            // Every stop the library reports is in the catalogue; a test holds it so.
            const int index = math_stop_index(outcome.stop_number, outcome.stop_message);
            return static_cast<std::uint8_t>(index < 0 ? 0 : index);
        }
        case Co2Status::Ok: break;
    }
    return 0;
}

std::string refusal_note(std::uint8_t code, std::uint8_t detail, double limit, double value,
                         InputUnits units) {
    if (code == code_malformed) {
        return "salinity_permil beyond the single-precision range, in which it is read";
    }
    Co2Refusal refusal;
    switch (code) {
        case code_range: refusal.kind = InputRefusal::Range; break;
        case code_vapour: refusal.kind = InputRefusal::Vapor; break;
        case code_hydrate: refusal.kind = InputRefusal::Hydrate; break;
        default: return {};
    }
    refusal.quantity = static_cast<CheckedQuantity>(detail >> 2);
    refusal.side = static_cast<LimitSide>(detail & 3u);
    refusal.limit = limit;
    refusal.value = value;
    return karventolumis::refusal_note(refusal, units);
}

}  // namespace karventolumis::python
