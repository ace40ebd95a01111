#pragma once
// CSV records from a file descriptor: fields separated by commas, records by LF or CR LF,
// fields optionally in double quotes (a doubled quote stands for one; a quoted field may
// hold commas and line ends). The reader takes the input in 64 KiB blocks with read(2), so
// that a table of millions of rows costs no more than one pass over its bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace karventolumis::batch {

// A record that is not CSV: the field (from 0) where it went wrong and why.
struct CsvSyntaxError {
    std::size_t field = 0;
    const char* message = "";
};

struct CsvRecord {
    std::uint64_t line = 0;                // the line where the record begins, from 1
    std::vector<std::string_view> fields;  // contents, quotes removed; valid until the next read
    bool has_error = false;
    CsvSyntaxError error;                  // the first error, when has_error

    // A line with nothing but blanks: no record at all.
    bool blank() const;
};

class CsvReader {
public:
    explicit CsvReader(int fd);

    // The next record; false at the end of the input. Throws std::system_error when the
    // input cannot be read.
    bool next(CsvRecord& record);

private:
    bool fill();
    void end_field();
    void fail(const char* message);

    int fd_;
    std::vector<char> block_;
    std::size_t position_ = 0;
    std::size_t available_ = 0;
    bool end_of_input_ = false;
    bool at_start_ = true;
    std::uint64_t line_ = 1;

    // The record being read: its field contents one after another, and where each ends.
    std::string text_;
    std::vector<std::pair<std::size_t, std::size_t>> spans_;
    std::size_t field_begin_ = 0;
    bool field_quoted_ = false;
    CsvRecord* record_ = nullptr;
};

}  // namespace karventolumis::batch
