#pragma once
// The target of a request line, "/path?query": the path and the query's fields, both
// URL-decoded (%XX; in the query "+" is a blank). Fields are kept in the order of their
// names; a name without "=" has an empty value; empty pieces between "&" are skipped.

#include <map>
#include <string>
#include <string_view>

namespace karventolumis::web {

struct RequestTarget {
    std::string path;
    std::multimap<std::string, std::string> query;
};

RequestTarget read_target(std::string_view target);

}  // namespace karventolumis::web
