#pragma once
// The bytes of a file, as the tests compare them: all of them, no newline translation.

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace karventolumis::testing {

// A file that cannot be opened fails the test and reads as empty.
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace karventolumis::testing
