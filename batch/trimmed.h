#pragma once
// Blanks and tabs around a field or an item of a list are no part of its value.

#include <cstddef>
#include <string_view>

namespace karventolumis::batch {

inline std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace karventolumis::batch
