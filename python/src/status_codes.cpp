/*
 * Packs the outcome of a point into one byte and turns that byte back into words. Fixed outcomes
 * have fixed codes; a math stop gets the next free code from a table shared by the whole process,
 * filled as stops are met. A stop's code therefore has a meaning only within the process that gave
 * it, and only after status_code has seen that stop. Refusals carry a second byte, packed by
 * refusal_detail and unpacked by refusal_note.
 */
#include "status_codes.h"
#include "point_text/refusal_notes.h"
#include "point_text/status_words.h"

#include <array>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string_view>

namespace karventolumis::python {

namespace {

// The math stops met, in the order met. The library's stop messages are a short fixed list
// (its numbers follow from them), so the table never fills; if it did, the last code would
// stand for every further stop and its words would still be a stop's.
struct StopTable {
    std::mutex mutex;
    // Entry i belongs to code first_stop_code + i, so the last entry has code 255, the largest a
    // byte holds.
    std::array<Co2Outcome, 256 - first_stop_code> stops;
    std::atomic<std::size_t> count{0};
};

StopTable& stop_table() {
    static StopTable table;
    return table;
}

// Looks the stop up by number and message together and appends it if new. Search and append share
// one lock, so two threads meeting the same new stop get one code.
std::uint8_t stop_code(const Co2Outcome& outcome) {
    StopTable& table = stop_table();
    const std::lock_guard lock(table.mutex);
    const std::size_t count = table.count.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < count; ++i) {
        const Co2Outcome& known = table.stops[i];
        if (known.stop_number == outcome.stop_number &&
            known.stop_message == outcome.stop_message) {
            return static_cast<std::uint8_t>(first_stop_code + i);
        }
    }
    if (count == table.stops.size()) return 255;
    Co2Outcome& stored = table.stops[count];
    stored.status = Co2Status::MathStop;
    stored.molality = outcome.molality;
    stored.stop_number = outcome.stop_number;
    stored.stop_message = outcome.stop_message;  // static storage in the library
    // Stored last: status_code_count reads the count without the lock, and its acquire pairs with
    // this release, so a counted entry is already written.
    table.count.store(count + 1, std::memory_order_release);
    return static_cast<std::uint8_t>(first_stop_code + count);
}

}  // namespace

std::uint8_t status_code(const Co2Outcome& outcome) {
    switch (outcome.status) {
        case Co2Status::Ok: return code_ok;
        case Co2Status::Range: return code_range;
        case Co2Status::Vapor: return code_vapour;
        case Co2Status::Hydrate: return code_hydrate;
        case Co2Status::MathStop: return stop_code(outcome);
    }
    return code_range;  // no other status exists
}

// One past the highest code given so far; it grows as new stops are met.
unsigned status_code_count() {
    return first_stop_code +
           static_cast<unsigned>(stop_table().count.load(std::memory_order_acquire));
}

std::string status_words(std::uint8_t code) {
    if (code == code_malformed) return "malformed";
    Co2Outcome outcome;
    switch (code) {
        case code_ok: outcome.status = Co2Status::Ok; break;
        case code_range: outcome.status = Co2Status::Range; break;
        case code_vapour: outcome.status = Co2Status::Vapor; break;
        case code_hydrate: outcome.status = Co2Status::Hydrate; break;
        default: {
            // Entries are never removed, so a code that passes this test stays valid while the
            // lock is taken.
            if (code >= status_code_count()) {
                throw std::out_of_range("karventolumis: no status has the code " +
                                        std::to_string(code));
            }
            StopTable& table = stop_table();
            const std::lock_guard lock(table.mutex);
            outcome = table.stops[code - first_stop_code];
        }
    }
    return status_text(outcome);
}

// The side takes the low two bits and the quantity those above: quantity 3 with side 1 gives 13,
// and back 13 >> 2 = 3, 13 & 3 = 1. A side above 3 would spill into the quantity.
std::uint8_t refusal_detail(const Co2Refusal& refusal) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(refusal.quantity) << 2 |
                                     static_cast<unsigned>(refusal.side));
}

std::string refusal_note(std::uint8_t code, std::uint8_t detail, double limit, double value) {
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
    return karventolumis::refusal_note(refusal);
}

}  // namespace karventolumis::python
