#pragma once
// Blanks and tabs around a field or an item of a list are no part of its value: one rule
// for every face (a table's fields, a request's fields, the parts of a range).
//
// Installed as <karventolumis/point_text/trimmed_text.h>.

#include <cstddef>
#include <string_view>

namespace karventolumis {

// Plain loops: find_first_not_of(" \t") calls memchr for every character it looks at, and
// a table's fields are read millions of times.
inline std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first != last && blank(text[first])) ++first;
    while (last != first && blank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

}  // namespace karventolumis
