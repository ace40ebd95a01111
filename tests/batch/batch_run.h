#pragma once
// Running the batch program in the tests, and reading its CSV output back.

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/run_program.h"

namespace karventolumis::testing {

inline const std::string batch_program = KARVENTOLUMIS_BATCH;

inline ProgramRun run_batch(const std::vector<std::string>& arguments,
                            const std::string& input = {}) {
    return run_with_arguments(batch_program, arguments, input);
}

// The lines of an output, without their line ends.
inline std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The fields of an output line that holds no quoted field.
inline std::vector<std::string> fields_of(std::string_view line) {
    std::vector<std::string> fields;
    for (;;) {
        const std::size_t comma = line.find(',');
        fields.emplace_back(line.substr(0, comma));
        if (comma == std::string_view::npos) return fields;
        line.remove_prefix(comma + 1);
    }
}

// The shortest text that reads back as `value`: what the batch program writes as m_CO2.
inline std::string shortest_text(double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace karventolumis::testing
