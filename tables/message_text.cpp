/*
 * Makes input text printable in one pass from the front. Each step takes an ASCII byte, a
 * well-formed UTF-8 character or one malformed byte, counts it towards the limit, and appends it
 * raw or escaped. The UTF-8 check sets the step's length, 0 meaning malformed.
 */
#include "tables/message_text.h"

namespace karventolumis::batch {

namespace {

void append_hex(std::string& out, unsigned char byte) {
    constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
}

// The length of the well-formed UTF-8 character at the start of `text` (no overlong forms,
// no surrogates, nothing above U+10FFFF), or 0.
std::size_t utf8_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 9F BF would be an overlong U+07FF, so A0 is the lowest second byte; ED A0 80 would be
        // the surrogate U+D800, hence 9F below.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Size is tested first, so a character cut off by the end is not read past it.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

std::string escaped(std::string_view text, std::size_t longest) {
    std::string out;
    std::size_t characters = 0;
    while (!text.empty()) {
        // Tested only while text remains, so text of exactly `longest` characters gets no dots.
        if (characters == longest) {
            out += "...";
            break;
        }
        ++characters;
        const auto c = static_cast<unsigned char>(text[0]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) {
                append_hex(out, c);
            } else {
                if (c == '\\') out += '\\';
                out += static_cast<char>(c);
            }
            text.remove_prefix(1);
            continue;
        }
        const std::size_t length = utf8_length(text);
        // U+0080 to U+009F are the C1 controls, CSI among them.
        const bool c1_control = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0;
        if (length == 0 || c1_control) {
            // A malformed sequence gives up one byte at a time: E2 41 becomes \xe2, then a plain
            // A.
            const std::size_t bytes = c1_control ? 2 : 1;
            for (std::size_t i = 0; i < bytes; ++i) append_hex(out, static_cast<unsigned char>(text[i]));
            text.remove_prefix(bytes);
            continue;
        }
        out += text.substr(0, length);
        text.remove_prefix(length);
    }
    return out;
}

// The quotes go on after the cut, so the closing one follows the dots.
std::string shown(std::string_view text) { return '"' + escaped(text) + '"'; }

}  // namespace karventolumis::batch
