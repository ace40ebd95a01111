#pragma once
// The outcome of converting one value text of the value list into an item's kind
// (integer_text.h, real_text.h). The conversions are pure: a refusal is returned as the
// error that the read statement stops with.

#include <cstddef>
#include <optional>

#include "console/run_time_stop.h"

namespace karventolumis {

// The longest value text the value list holds; a longer one is refused as invalid text for
// the item's kind.
inline constexpr std::size_t longest_value_text = 519;

template <typename T>
struct Conversion {
    T value{};                          // meaningful only without an error
    std::optional<RunTimeError> error;  // the first offence found
};

}  // namespace karventolumis
