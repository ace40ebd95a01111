/*
 * Splits a request target at its first "?" and then cuts the query at "&" and "=", decoding each
 * piece only after it is cut. That order lets an encoded separator stay data: "a=1%262" gives one
 * field "a" with the value "1&2".
 */
#include "web/request_target.h"

namespace karventolumis::web {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An escape is replaced only when two hex digits follow the "%": "%41" becomes "A", since 4 * 16 +
// 1 = 65. Otherwise the "%" is copied as it stands, so "%4" and "%zz" come out unchanged and
// decoding never fails.
std::string decoded(std::string_view text, bool plus_is_blank) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_digit(text[i + 1]);
            const int low = hex_digit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += plus_is_blank && text[i] == '+' ? ' ' : text[i];
    }
    return out;
}

}  // namespace

RequestTarget read_target(std::string_view target) {
    RequestTarget read;
    const std::size_t mark = target.find('?');
    read.path = decoded(target.substr(0, mark), false);
    if (mark == std::string_view::npos) return read;
    std::string_view query = target.substr(mark + 1);
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view piece = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (piece.empty()) continue;
        const std::size_t equals = piece.find('=');
        const std::string_view name = piece.substr(0, equals);
        // Only the first "=" separates, so "a=b=c" has the value "b=c".
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
        read.query.emplace(decoded(name, true), decoded(value, true));
    }
    return read;
}

}  // namespace karventolumis::web
