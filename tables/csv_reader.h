#pragma once
// CSV records from a file descriptor: fields separated by commas (or another separator,
// such as the semicolon of spreadsheets in many locales), records by LF, CR LF or,
// in a file whose first line ends so, a lone CR; fields optionally in double quotes (a
// doubled quote stands for one; a quoted field may hold commas and line ends). The reader
// takes the input in 64 KiB blocks with read(2), so that a table of millions of rows costs
// no more than one pass over its bytes.
//
// A record has a size limit, so that no input (a runaway quote, a file of zeros) can take
// the memory: a longer one is returned as an error and reading goes on after its line end.
// A quote that is never closed, by the end of the input or within the limit, ends its
// record at the end of the line where it opened, and reading goes on from the next line.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace karventolumis::tables {

inline constexpr std::size_t default_record_limit = 1024 * 1024;  // bytes, line end included

// A record that is not CSV: where it went wrong and why.
struct CsvSyntaxError {
    static constexpr std::size_t whole_record = std::numeric_limits<std::size_t>::max();
    std::size_t field = 0;   // from 0, or whole_record
    std::uint64_t line = 0;  // the line of the problem, from 1
    std::string message;
};

// How a record's last line ended: a table is written back with its own line ends.
enum class LineEnd { None, Lf, CrLf, Cr };  // None: at the end of the input

struct CsvRecord {
    std::uint64_t line = 0;                // the line where the record begins, from 1
    std::vector<std::string_view> fields;  // contents, quotes removed; valid until the next read
    bool quoted = false;                   // some field was in quotes
    // The record's text is its fields joined by commas, none of them holding a quote, a CR
    // or a line end: `text` is then the record to be written again, in one piece.
    bool plain = false;
    std::string_view text;                 // when plain; valid until the next read
    LineEnd line_end = LineEnd::None;
    bool has_error = false;
    CsvSyntaxError error;                  // the first error, when has_error

    // A line with nothing but blanks: no record at all. A quoted empty field ("") is a
    // record.
    bool blank() const;
};

class CsvReader {
public:
    // `record_limit`: the most bytes of one record, at least 1. `separator` is neither a
    // quote nor a line end.
    explicit CsvReader(int fd, std::size_t record_limit = default_record_limit,
                       char separator = ',');

    // The next record; false at the end of the input. Throws std::system_error when the
    // input cannot be read.
    bool next(CsvRecord& record);

    // The input began with a UTF-8 byte order mark (skipped); known once a record is read.
    bool had_byte_order_mark() const { return had_byte_order_mark_; }

private:
    enum class LineEnds { Unknown, Lf, Cr };

    std::size_t read_some(char* into, std::size_t size);
    bool fill();
    void set_stop();
    void skip_byte_order_mark();
    bool cr_ends_lines();
    void skip_rest_of_line();
    void start_capture();
    void cut_at_quote_line();
    void end_field();
    void fail(std::string message, std::uint64_t line);
    bool next_plain_line(CsvRecord& record);

    int fd_;
    std::size_t record_limit_;
    char separator_;
    std::vector<char> block_;
    std::uint64_t block_offset_ = 0;  // where block_ begins in the input
    std::size_t position_ = 0;
    std::size_t available_ = 0;
    // Where the byte loop must stop to look: the end of the block, or of the record's
    // room, whichever comes first. One comparison per byte serves both.
    std::size_t stop_ = 0;
    bool end_of_input_ = false;
    bool at_start_ = true;
    bool had_byte_order_mark_ = false;
    bool skip_line_ = false;  // the last record was too long: its line is not read further
    LineEnds line_ends_ = LineEnds::Unknown;
    std::uint64_t line_ = 1;

    // The record being read: its field contents one after another, and where each ends.
    std::string text_;
    std::vector<std::pair<std::size_t, std::size_t>> spans_;
    std::size_t field_begin_ = 0;
    bool field_quoted_ = false;
    std::uint64_t record_start_ = 0;  // in the input
    CsvRecord* record_ = nullptr;

    // A quoted field that runs past the end of its line: the input's bytes since that line
    // end (in captured_, then block_ from capture_from_), to be read again as lines of
    // their own if the quote is never closed.
    bool capturing_ = false;
    std::string captured_;
    std::size_t capture_from_ = 0;
    std::uint64_t capture_offset_ = 0;  // where the captured bytes begin in the input
    std::size_t cut_text_size_ = 0;  // text_'s size at that line end
    std::uint64_t cut_line_ = 0;     // the line where the quote opened
};

}  // namespace karventolumis::tables
