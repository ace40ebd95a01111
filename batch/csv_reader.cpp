/*
 * Splits a byte stream into CSV records with a state machine that takes one byte at a time, so a
 * field or record may straddle two blocks. Each call of next() carries on where the last one
 * stopped in the block, and fill() reads more only once the block is used up. Field contents
 * gather in one string with their bounds noted beside it, and the views handed out point into that
 * string, so a record's fields die with the following call.
 */
#include "batch/csv_reader.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace karventolumis::batch {

namespace {

constexpr std::size_t block_size = 64 * 1024;
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// An empty line still parses as one empty field, hence the test for exactly one; a lone comma
// gives two fields and is not blank.
bool CsvRecord::blank() const {
    if (has_error || fields.size() != 1) return false;
    for (char c : fields[0]) {
        if (!is_blank(c) && c != '\r') return false;
    }
    return true;
}

CsvReader::CsvReader(int fd) : fd_(fd), block_(block_size) {}

bool CsvReader::fill() {
    // Once read() has returned 0 it is not called again, so repeated calls at the end keep
    // answering false.
    if (end_of_input_) return false;
    for (;;) {
        const ssize_t n = ::read(fd_, block_.data(), block_.size());
        if (n > 0) {
            position_ = 0;
            available_ = static_cast<std::size_t>(n);
            return true;
        }
        if (n == 0) {
            end_of_input_ = true;
            return false;
        }
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "cannot read the input");
        }
    }
}

void CsvReader::fail(const char* message) {
    // Parsing goes on after an error up to the record's end, so the next record starts in the
    // right place; later errors must not replace the first. The count of finished spans is the
    // index of the field in progress.
    if (record_->has_error) return;
    record_->has_error = true;
    record_->error = CsvSyntaxError{spans_.size(), message};
}

void CsvReader::end_field() {
    std::size_t end = text_.size();
    // The CR of a CR LF line end belongs to no field.
    if (!field_quoted_ && end > field_begin_ && text_[end - 1] == '\r') --end;
    spans_.emplace_back(field_begin_, end);
    // Cuts off a dropped CR so the next field starts right at this end: a,b with CR LF leaves the
    // text ab and the spans 0-1 and 1-2.
    text_.resize(end);
    field_begin_ = end;
    field_quoted_ = false;
}

bool CsvReader::next(CsvRecord& record) {
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted, AfterQuote };

    record_ = &record;
    record.has_error = false;
    record.fields.clear();
    record.line = line_;
    text_.clear();
    spans_.clear();
    field_begin_ = 0;
    field_quoted_ = false;
    State state = State::FieldStart;
    bool any_byte = false;

    for (;;) {
        if (position_ == available_ && !fill()) break;
        if (at_start_) {
            at_start_ = false;
            // A byte order mark, as spreadsheet programs write it, is no part of the header.
            const std::string_view head(block_.data(), available_);
            if (head.starts_with(byte_order_mark)) position_ += byte_order_mark.size();
            // Input holding nothing but the mark leaves any_byte false and so gives no record.
            if (position_ == available_) continue;
        }
        const char c = block_[position_++];
        any_byte = true;
        // Outside quotes a comma ends the field and an LF the record, whatever came before
        // in the field (blanks, plain text, or a closed quote).
        const bool quoted_text =
            state == State::Quoted || (state == State::QuoteInQuoted && c == '"');
        if (!quoted_text && (c == ',' || c == '\n')) {
            end_field();
            if (c == '\n') {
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
                    // Leading blanks keep the state at FieldStart, so a quote after them can still
                    // open a quoted field.
                    if (!is_blank(c)) state = State::Unquoted;
                }
                break;
            case State::Unquoted:
                if (c == '"') fail("a quote inside a field that does not begin with one");
                text_ += c;
                break;
            case State::Quoted:
                if (c == '"') {
                    // This quote may close the field or be half of a pair; the next byte decides.
                    // Thus "a""b" yields a"b.
                    state = State::QuoteInQuoted;
                } else {
                    if (c == '\n') ++line_;
                    text_ += c;
                }
                break;
            case State::QuoteInQuoted:
                if (c == '"') {
                    text_ += '"';
                    state = State::Quoted;
                    break;
                }
                state = State::AfterQuote;
                [[fallthrough]];
            case State::AfterQuote:
                if (!is_blank(c) && c != '\r') {
                    fail("text after the closing quote of a field");
                    field_quoted_ = false;
                    text_ += c;
                    state = State::Unquoted;
                }
                break;
        }
    }
    // The end of the input.
    if (!any_byte) return false;
    // A last record without a final LF still counts; only a quote left open is an error.
    if (state == State::Quoted) fail("a quoted field that is never closed");
    end_field();

record_done:
    // Views are made only now because appending to the text may move its storage.
    for (const auto& [begin, end] : spans_) {
        record.fields.emplace_back(text_.data() + begin, end - begin);
    }
    return true;
}

}  // namespace karventolumis::batch
