#include "tables/csv_reader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <system_error>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace karventolumis::tables {

namespace {

constexpr std::size_t block_size = 64 * 1024;
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// A plain line is looked at 16 bytes at a time (ByteKinds), from anywhere before the end
// of the bytes read: the block has this many bytes more than are ever read into it, so that
// those 16 lie within it. What lies past the end of the bytes read is never taken for input.
constexpr std::size_t scan_width = 16;
constexpr std::size_t scan_padding = scan_width;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The bytes among the 16 from `p`, and before `stop`, that a plain line's pass stops at:
// bit i for p[i].
struct ByteKinds {
    std::uint32_t commas = 0;
    std::uint32_t others = 0;  // quotes, CRs and line ends

    ByteKinds(const char* p, const char* stop) {
#if defined(__SSE2__)
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i quote_or_cr = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
        const __m128i other = _mm_or_si128(quote_or_cr, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
        commas = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(','))));
        others = static_cast<std::uint32_t>(_mm_movemask_epi8(other));
#else
        for (std::size_t i = 0; i < scan_width; ++i) {
            const std::uint32_t bit = std::uint32_t{1} << i;
            if (p[i] == ',') commas |= bit;
            if (p[i] == '"' || p[i] == '\r' || p[i] == '\n') others |= bit;
        }
#endif
        const std::ptrdiff_t valid = stop - p;
        if (valid < static_cast<std::ptrdiff_t>(scan_width)) {
            const std::uint32_t within = (std::uint32_t{1} << valid) - 1;
            commas &= within;
            others &= within;
        }
    }
};

// The first quote, CR or line end from `p` on and before `stop`, or null.
const char* next_other(const char* p, const char* stop) {
    while (p < stop) {
        if (const std::uint32_t others = ByteKinds(p, stop).others) {
            return p + std::countr_zero(others);
        }
        if (stop - p <= static_cast<std::ptrdiff_t>(scan_width)) break;
        p += scan_width;
    }
    return nullptr;
}

}  // namespace

bool CsvRecord::blank() const {
    if (has_error || quoted || fields.size() != 1) return false;
    for (char c : fields[0]) {
        if (!is_blank(c) && c != '\r') return false;
    }
    return true;
}

CsvReader::CsvReader(int fd, std::size_t record_limit, char separator)
    : fd_(fd),
      record_limit_(std::max<std::size_t>(record_limit, 1)),
      separator_(separator),
      block_(block_size + scan_padding) {}

std::size_t CsvReader::read_some(char* into, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd_, into, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Standard input inherited in non-blocking mode: no data yet is not the end of
            // it, so wait until there is some.
            pollfd ready{fd_, POLLIN, 0};
            ::poll(&ready, 1, -1);
            continue;
        }
        throw std::system_error(errno, std::generic_category(), "cannot read the input");
    }
}

bool CsvReader::fill() {
    if (end_of_input_) return false;
    if (capturing_) {
        captured_.append(block_.data() + capture_from_, available_ - capture_from_);
        capture_from_ = 0;
    }
    block_offset_ += available_;
    available_ = read_some(block_.data(), block_.size() - scan_padding);
    position_ = 0;
    if (available_ == 0) end_of_input_ = true;
    set_stop();
    return available_ != 0;
}

void CsvReader::set_stop() {
    const std::uint64_t used = block_offset_ + position_ - record_start_;
    const std::uint64_t room = used >= record_limit_ ? 0 : record_limit_ - used;
    stop_ = position_ + static_cast<std::size_t>(
                            std::min<std::uint64_t>(room, available_ - position_));
}

// A byte order mark, as spreadsheet programs write it, is no part of the header. A pipe or
// a FIFO may hand it over a byte at a time.
void CsvReader::skip_byte_order_mark() {
    at_start_ = false;
    while (available_ < byte_order_mark.size() && !end_of_input_ &&
           byte_order_mark.starts_with(std::string_view(block_.data(), available_))) {
        const std::size_t n =
            read_some(block_.data() + available_, block_.size() - scan_padding - available_);
        if (n == 0) end_of_input_ = true;
        available_ += n;
    }
    if (std::string_view(block_.data(), available_).starts_with(byte_order_mark)) {
        had_byte_order_mark_ = true;
        position_ += byte_order_mark.size();
        record_start_ = block_offset_ + position_;
    }
    set_stop();
}

// The first CR outside quotes decides: followed by an LF it is part of a CR LF line end,
// otherwise the file ends its lines with CR alone.
bool CsvReader::cr_ends_lines() {
    if (position_ == available_) fill();
    const bool lone_cr = position_ < available_ && block_[position_] != '\n';
    line_ends_ = lone_cr ? LineEnds::Cr : LineEnds::Lf;
    return lone_cr;
}

void CsvReader::skip_rest_of_line() {
    while (position_ < available_ || fill()) {
        const char* begin = block_.data() + position_;
        const std::size_t size = available_ - position_;
        const void* end = std::memchr(begin, '\n', size);
        if (line_ends_ == LineEnds::Cr) {
            const void* cr = std::memchr(begin, '\r', size);
            if (cr != nullptr && (end == nullptr || cr < end)) end = cr;
        }
        if (end != nullptr) {
            position_ = static_cast<std::size_t>(static_cast<const char*>(end) - block_.data()) + 1;
            ++line_;
            return;
        }
        position_ = available_;
    }
}

void CsvReader::start_capture() {
    capturing_ = true;
    captured_.clear();
    capture_from_ = position_;
    capture_offset_ = block_offset_ + position_;
    cut_text_size_ = text_.size();
    cut_line_ = line_;
}

// The unclosed quote's field ends with its line; what came after is put back to be read.
void CsvReader::cut_at_quote_line() {
    std::string again = std::move(captured_);
    again.append(block_.data() + capture_from_, available_ - capture_from_);
    block_.assign(again.begin(), again.end());
    block_offset_ = capture_offset_;
    available_ = block_.size();
    position_ = 0;
    block_.resize(std::max(block_.size(), block_size) + scan_padding);
    capturing_ = false;
    line_ = cut_line_ + 1;
    text_.resize(cut_text_size_);
    // The CR of a CR LF line end belongs to no field.
    if (text_.size() > field_begin_ && text_.back() == '\r') text_.pop_back();
}

void CsvReader::fail(std::string message, std::uint64_t line) {
    if (record_->has_error) return;
    record_->has_error = true;
    record_->error = CsvSyntaxError{spans_.size(), line, std::move(message)};
}

void CsvReader::end_field() {
    std::size_t end = text_.size();
    // The CR of a CR LF line end belongs to no field.
    if (!field_quoted_ && end > field_begin_ && text_[end - 1] == '\r') --end;
    spans_.emplace_back(field_begin_, end);
    text_.resize(end);
    field_begin_ = end;
    if (field_quoted_) {
        // Its quote closed (or was cut): nothing to read again.
        record_->quoted = true;
        capturing_ = false;
        field_quoted_ = false;
    }
}

// Most records of a table are a line whole in the block, without quotes or with fields
// quoted the simple way: their fields are read where they lie, by one pass over the bytes,
// with no copy. Anything else (a quote elsewhere, a line that runs past the block or the
// record's room, a file whose line ends are not yet known or are lone CRs) is left to the
// byte loop of next(), which reads the same record the same way. A CR is an unquoted
// field's last byte only as the CR of a CR LF line end, and then belongs to no field, as
// end_field() has it. The pass knows the comma alone as separator: a table with another
// separator is read by the byte loop, and echoed field by field with commas.
//
// The pass takes 16 bytes at a time and finds their commas, quotes, CRs and line ends at
// once: the bytes of a field's text are not looked at one by one, and a run of commas
// ends its fields without a look at any other byte.
bool CsvReader::next_plain_line(CsvRecord& record) {
    if (line_ends_ != LineEnds::Lf || separator_ != ',') return false;
    const char* const begin = block_.data() + position_;
    const char* const stop = block_.data() + stop_;
    const char* field = begin;
    bool cr = false;  // some CR in the line, so far
    const auto field_ends_at = [&](const char* p) {
        const char* end = p;
        if (cr && end != field && end[-1] == '\r') --end;
        record.fields.emplace_back(field, static_cast<std::size_t>(end - field));
        field = p + 1;
        return end;
    };
    const auto line_done = [&](const char* line_end, const char* text_end) {
        // Quotes or a CR but the line end's: the echo is left to the fields.
        record.plain = !record.quoted && (!cr || std::find(begin, text_end, '\r') == text_end);
        record.text = std::string_view(begin, static_cast<std::size_t>(text_end - begin));
        record.line_end = line_end != begin && line_end[-1] == '\r' ? LineEnd::CrLf : LineEnd::Lf;
        position_ += static_cast<std::size_t>(line_end + 1 - begin);
        ++line_;
        return true;
    };
    for (const char* chunk = begin; chunk < stop;) {
        ByteKinds kinds(chunk, stop);
        const char* next_chunk = chunk + scan_width;  // within the block's padding
        for (;;) {
            // The commas before the next other byte (all of them, if none) end their fields.
            const std::uint32_t other = kinds.others & (0 - kinds.others);  // its bit, or 0
            std::uint32_t commas = other != 0 ? kinds.commas & (other - 1) : kinds.commas;
            kinds.commas ^= commas;
            for (; commas != 0; commas &= commas - 1) field_ends_at(chunk + std::countr_zero(commas));
            if (other == 0) break;
            kinds.others ^= other;
            const char* const p = chunk + std::countr_zero(other);
            if (*p == '\n') return line_done(p, field_ends_at(p));
            if (*p == '\r') {
                if (stop - p > 1 && p[1] == '\n') {
                    record.fields.emplace_back(field, static_cast<std::size_t>(p - field));
                    return line_done(p + 1, p);
                }
                cr = true;
                continue;
            }
            // Simple quotes: the quote opens the field, the next one closes it, and a comma
            // or the line end follows (CR LF too).
            if (p != field) goto not_plain;
            const char* const close = next_other(p + 1, stop);
            if (close == nullptr || *close != '"') goto not_plain;
            const char* after = close + 1;
            if (after != stop && *after == '\r') {
                ++after;
                if (after == stop || *after != '\n') goto not_plain;
            }
            if (after == stop || (*after != ',' && *after != '\n')) goto not_plain;
            record.fields.emplace_back(p + 1, static_cast<std::size_t>(close - p - 1));
            record.quoted = true;
            if (*after == '\n') return line_done(after, close + 1);
            field = after + 1;
            next_chunk = field;
            break;
        }
        chunk = next_chunk;
    }
not_plain:
    record.fields.clear();
    record.quoted = false;
    return false;
}

bool CsvReader::next(CsvRecord& record) {
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted, AfterQuote };

    if (skip_line_) {
        skip_line_ = false;
        skip_rest_of_line();
    }
    record_ = &record;
    record.has_error = false;
    record.quoted = false;
    record.plain = false;
    record.text = {};
    record.line_end = LineEnd::Lf;
    record.fields.clear();
    record.line = line_;
    record_start_ = block_offset_ + position_;
    set_stop();
    if (next_plain_line(record)) return true;
    text_.clear();
    spans_.clear();
    field_begin_ = 0;
    field_quoted_ = false;
    capturing_ = false;
    State state = State::FieldStart;
    bool after_cr = false;  // the byte before was a CR outside quotes

    for (;;) {
        if (position_ == stop_) {
            if (position_ == available_) {
                if (!fill()) break;
                if (at_start_) skip_byte_order_mark();
                continue;
            }
            // The record has no room left.
            const std::string limit = std::to_string(record_limit_) + " bytes";
            if (state == State::Quoted && capturing_) {
                cut_at_quote_line();
                fail("a quoted field not closed within " + limit +
                         " (--max-record-bytes raises the limit); read to the end of its line",
                     cut_line_);
                end_field();
                goto record_done;
            }
            // Nothing of the record is kept; the rest of its line is skipped unread.
            spans_.clear();
            record.has_error = false;
            fail("a record longer than " + limit +
                     ", not read (--max-record-bytes raises the limit)",
                 record.line);
            record.error.field = CsvSyntaxError::whole_record;
            skip_line_ = true;
            goto record_done;
        }
        char c = block_[position_++];
        const bool quoted_text =
            state == State::Quoted || (state == State::QuoteInQuoted && c == '"');
        const bool cr_before = after_cr;
        after_cr = c == '\r' && !quoted_text;
        if (c == '\r' && line_ends_ != LineEnds::Lf && !quoted_text) {
            if (line_ends_ == LineEnds::Cr || cr_ends_lines()) {
                c = '\n';
                record.line_end = LineEnd::Cr;
            }
        }
        // Outside quotes a separator ends the field and a line end the record, whatever
        // came before in the field (blanks, plain text, or a closed quote).
        if (!quoted_text && (c == separator_ || c == '\n')) {
            end_field();
            if (c == '\n') {
                if (cr_before) record.line_end = LineEnd::CrLf;
                if (line_ends_ == LineEnds::Unknown) line_ends_ = LineEnds::Lf;
                ++line_;
                goto record_done;
            }
            state = State::FieldStart;
            continue;
        }
        switch (state) {
            case State::FieldStart:
                if (c == '"') {
                    // Blanks before an opening quote are no part of the field.
                    text_.resize(field_begin_);
                    field_quoted_ = true;
                    state = State::Quoted;
                } else {
                    text_ += c;
                    if (!is_blank(c)) state = State::Unquoted;
                }
                break;
            case State::Unquoted:
                if (c == '"') fail("a quote inside a field that does not begin with one", line_);
                text_ += c;
                break;
            case State::Quoted:
                if (c == '"') {
                    state = State::QuoteInQuoted;
                } else {
                    if (c == '\n' || (c == '\r' && line_ends_ == LineEnds::Cr)) {
                        if (!capturing_) start_capture();
                        ++line_;
                    }
                    text_ += c;
                }
                break;
            case State::QuoteInQuoted:
                if (c == '"') {
                    text_ += '"';
                    state = State::Quoted;
                    break;
                }
                capturing_ = false;
                state = State::AfterQuote;
                [[fallthrough]];
            case State::AfterQuote:
                if (!is_blank(c) && c != '\r') {
                    fail("text after the closing quote of a field", line_);
                    field_quoted_ = false;
                    text_ += c;
                    state = State::Unquoted;
                }
                break;
        }
    }
    // The end of the input.
    if (block_offset_ + position_ == record_start_) return false;
    record.line_end = LineEnd::None;
    if (state == State::Quoted) {
        if (capturing_) {
            cut_at_quote_line();
            fail("a quoted field that is never closed; read to the end of its line", cut_line_);
        } else {
            fail("a quoted field that is never closed", line_);
        }
    }
    end_field();

record_done:
    for (const auto& [begin, end] : spans_) {
        record.fields.emplace_back(text_.data() + begin, end - begin);
    }
    return true;
}

}  // namespace karventolumis::tables
