#include "tables/output_buffer.h"

#include "point_text/number_text.h"
#include "point_text/trimmed_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace karventolumis::tables {

void OutputBuffer::append_across_blocks(std::string_view bytes) {
    while (!bytes.empty()) {
        if (used_ == block_size) write_block();
        const std::size_t n = std::min(bytes.size(), block_size - used_);
        std::memcpy(block_.get() + used_, bytes.data(), n);
        used_ += n;
        bytes.remove_prefix(n);
    }
}

void OutputBuffer::write_block() {
    if (memory_ != nullptr) {
        memory_->append(block_.get(), used_);
        used_ = 0;
        return;
    }
    std::size_t written = 0;
    while (written < used_) {
        const ssize_t n = ::write(fd_, block_.get() + written, used_ - written);
        if (n >= 0) {
            written += static_cast<std::size_t>(n);  // a short write: the rest goes next
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Standard output inherited in non-blocking mode: wait until it takes more.
            pollfd ready{fd_, POLLOUT, 0};
            ::poll(&ready, 1, -1);
            continue;
        }
        used_ = 0;
        throw OutputError(std::string("cannot write the output: ") + std::strerror(errno));
    }
    used_ = 0;
}

namespace {

// A plain loop: find_first_of would call memchr for every character. A field that begins
// with the byte order mark is quoted too: first in the output, it would be taken for the
// mark and dropped by whatever reads the table (this program included), and the field
// would lose its first character.
bool is_plain_csv_field(std::string_view field, char separator) {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    const auto special = [separator](char c) {
        return c == separator || c == '"' || c == '\r' || c == '\n';
    };
    return std::none_of(field.begin(), field.end(), special) && !field.starts_with(byte_order_mark);
}

template <class Out, class Append>
void write_csv_field(Out& out, std::string_view field, char separator, Append append) {
    if (is_plain_csv_field(field, separator)) {
        out.append(field);
        return;
    }
    append(out, '"');
    for (char c : field) {
        if (c == '"') append(out, '"');
        append(out, c);
    }
    append(out, '"');
}

}  // namespace

void append_csv_field(OutputBuffer& out, std::string_view field, char separator) {
    write_csv_field(out, field, separator, [](OutputBuffer& o, char c) { o.append(c); });
}

void append_csv_field(std::string& out, std::string_view field, char separator) {
    write_csv_field(out, field, separator, [](std::string& o, char c) { o.push_back(c); });
}

bool reads_as_formula(std::string_view field, bool decimal_comma) {
    if (field.empty()) return false;
    const char first = field.front();
    if (first != '=' && first != '+' && first != '-' && first != '@' && first != '\t' &&
        first != '\r') {
        return false;
    }
    std::string number(trimmed(field));
    if (decimal_comma) {
        // A point is no decimal mark there: "-0.5" is text in such a table.
        if (number.find('.') != std::string::npos) return true;
        std::replace(number.begin(), number.end(), ',', '.');
    }
    return number.empty() || parse_decimal(number).error != NumberError::None;
}

void append_echoed_field(OutputBuffer& out, std::string_view field, char separator,
                         bool escape_formulas, bool decimal_comma) {
    if (!escape_formulas || !reads_as_formula(field, decimal_comma)) {
        append_csv_field(out, field, separator);
        return;
    }
    std::string text = "'";
    text += field;
    append_csv_field(out, text, separator);
}

}  // namespace karventolumis::tables
