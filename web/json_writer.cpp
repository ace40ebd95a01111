#include "web/json_writer.h"

#include <array>
#include <charconv>
#include <cstring>
#include <cmath>

namespace karventolumis::web {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// The bytes a character starting with `lead` has after it (0 for a byte that cannot start
// one), and the range its first following byte must lie in: overlong forms, surrogates and
// code points above U+10FFFF are not UTF-8.
struct Lead {
    int following;
    unsigned char low, high;
};

Lead lead_of(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
    if (b == 0xE0) return {2, 0xA0, 0xBF};
    if (b == 0xED) return {2, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
    if (b == 0xF0) return {3, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
    if (b == 0xF4) return {3, 0x80, 0x8F};
    return {0, 0, 0};
}

void append_escaped_control(std::string& out, unsigned char c) {
    switch (c) {
        case '\b': out += "\\b"; return;
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\f': out += "\\f"; return;
        case '\r': out += "\\r"; return;
        default: {
            constexpr char hex[] = "0123456789abcdef";
            const char text[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(text, sizeof text);
        }
    }
}

// The bytes a JSON string holds as they are: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> plain_bytes = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

// Appends before + '"' + text + '"' + after, text needing no escape, with one copy into the
// string when it is short (the words and numbers of an answer).
void append_quoted(std::string& out, std::string_view before, std::string_view text, std::string_view after) {
    constexpr std::size_t room = 64;
    const std::size_t size = before.size() + text.size() + after.size() + 2;
    if (size > room) {
        out += before;
        out += '"';
        out += text;
        out += '"';
        out += after;
        return;
    }
    char piece[room];
    char* to = piece;
    for (const char c : before) *to++ = c;
    *to++ = '"';
    std::memcpy(to, text.data(), text.size());
    to += text.size();
    *to++ = '"';
    for (const char c : after) *to++ = c;
    out.append(piece, size);
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && plain_bytes[static_cast<unsigned char>(text[i])]) ++i;
    if (i == n) {
        // Most texts (every name, number and word of an answer): quoted in one step.
        append_quoted(out, "", text, "");
        return;
    }
    out += '"';
    std::size_t plain = 0;  // [plain, i) is copied as it is
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        out.append(text.data() + plain, i - plain);
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else {
                append_escaped_control(out, c);
            }
            plain = ++i;
            continue;
        }
        const Lead lead = lead_of(c);
        std::size_t end = i + 1;
        bool whole = lead.following > 0;
        for (int k = 0; whole && k < lead.following; ++k, ++end) {
            const unsigned char low = k == 0 ? lead.low : 0x80, high = k == 0 ? lead.high : 0xBF;
            if (end >= n) {
                whole = false;
            } else if (const auto b = static_cast<unsigned char>(text[end]); b < low || b > high) {
                whole = false;
            }
            if (!whole) break;
        }
        if (whole) {
            out.append(text.data() + i, end - i);
            i = end;
        } else {
            out += replacement;
            // A byte that cannot start a character is dropped; a sequence cut short is
            // dropped up to the byte that cut it, which is read again.
            i = lead.following > 0 ? end : i + 1;
        }
        plain = i;
    }
    out.append(text.data() + plain, n - plain);
    out += '"';
}

void append_shortest_text(std::string& out, double value) {
    char text[40];
    const char* end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, static_cast<std::size_t>(end - text));
}

std::string shortest_text(double value) {
    std::string text;
    append_shortest_text(text, value);
    return text;
}

void append_json_number(std::string& out, double value) {
    if (std::isfinite(value)) {
        append_shortest_text(out, value);
    } else {
        out += "null";
    }
}

void JsonWriter::key(std::string_view name) {
    const std::size_t n = name.size();
    std::size_t i = 0;
    while (i < n && plain_bytes[static_cast<unsigned char>(name[i])]) ++i;
    if (i == n) {
        // Every name of an answer: the comma, the quoted name and the colon in one step.
        append_quoted(out_, comma_ ? "," : "", name, ":");
    } else {
        separate();
        append_json_string(out_, name);
        out_ += ':';
    }
    comma_ = false;
}

void JsonWriter::integer(long long value) {
    separate();
    char text[24];
    const char* end = std::to_chars(text, text + sizeof text, value).ptr;
    out_.append(text, static_cast<std::size_t>(end - text));
    comma_ = true;
}

}  // namespace karventolumis::web
