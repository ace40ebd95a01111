// The target of a request line read into its path and query fields, as the curve's fields
// are taken from it.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "web/request_target.h"

namespace {

using karventolumis::web::read_target;
using Fields = std::vector<std::pair<std::string, std::string>>;

TEST(RequestTarget, PathAndQueryAreDecodedAndFieldsKeptByName) {
    struct Case {
        const char* name;
        const char* target;
        const char* path;
        Fields query;
    };
    // In a query %2B is a plus sign and a bare + a space, so %2B3%2e5+ reads as +3.5 with a space
    // after it; in a path + stays. Fields come out in byte order of their names, capitals first,
    // and a repeated name keeps its values in the order given.
    const Case cases[] = {
        {"no query", "/app.js", "/app.js", {}},
        {"fields in order of their names", "/api/curve?T_K=300&function=1&P_bar=1:3:1",
         "/api/curve", {{"P_bar", "1:3:1"}, {"T_K", "300"}, {"function", "1"}}},
        {"percent and plus", "/api/curve?T_K=%2B3%2e5+&m%5FNaCl=1", "/api/curve", {{"T_K", "+3.5 "}, {"m_NaCl", "1"}}},
        {"a repeated name kept twice", "/x?T_K=300&T_K=600", "/x", {{"T_K", "300"}, {"T_K", "600"}}},
        {"empty pieces, a name alone, a value with =", "/x?&a&&b=c=d&", "/x", {{"a", ""}, {"b", "c=d"}}},
        {"a bad or cut escape kept as written", "/x?a=%zz%4", "/x", {{"a", "%zz%4"}}},
        {"the path decoded, + kept", "/%2e%2e/a+b", "/../a+b", {}},
    };
    for (const Case& c : cases) {
        const auto read = read_target(c.target);
        EXPECT_EQ(read.path, c.path) << c.name;
        // Copied into a vector, the query is compared with its order and its repeats, which a
        // lookup by name would hide.
        EXPECT_EQ(Fields(read.query.begin(), read.query.end()), c.query) << c.name;
    }
}

}  // namespace
