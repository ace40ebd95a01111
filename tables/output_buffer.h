#pragma once
// The batch program's standard output: bytes gathered in a 64 KiB block and written with
// write(2) a whole block at a time. A table of a million rows then costs a few thousand
// system calls instead of a million.

#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace karventolumis::tables {

// The output cannot be written (a full disk, a closed file); what() says why.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class OutputBuffer {
public:
    static constexpr std::size_t block_size = 64 * 1024;

    // The block is left uninitialised: every byte written out was appended first.
    explicit OutputBuffer(int fd) : fd_(fd), block_(new char[block_size]) {}
    // Full blocks appended to `memory` instead of written: a part of a table made by one
    // thread, written in its place by another.
    explicit OutputBuffer(std::string& memory)
        : fd_(-1), block_(new char[block_size]), memory_(&memory) {}

    // Throw OutputError when a full block cannot be written.
    void append(std::string_view bytes) {
        if (bytes.size() <= block_size - used_) {
            std::memcpy(block_.get() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
        } else {
            append_across_blocks(bytes);
        }
    }
    void append(char c) {
        if (used_ == block_size) write_block();
        block_[used_++] = c;
    }

    // Room for `size` bytes after what is gathered, to be written in place (advance() then
    // counts those written), or null when the block has less left: the caller then appends
    // as usual. Text of a bounded length (a number) is so written without a copy, and blocks
    // are still written whole, at the same bytes as ever: standard output and messages on
    // standard error into one file come out in the same order.
    char* room(std::size_t size) { return block_size - used_ >= size ? block_.get() + used_ : nullptr; }
    void advance(std::size_t written) { used_ += written; }

    // Writes what is gathered. Nothing is written by the destructor: a failure there
    // could not be reported.
    void flush() { write_block(); }

private:
    void append_across_blocks(std::string_view bytes);
    void write_block();

    int fd_;
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
    std::string* memory_ = nullptr;
};

// One CSV field: as it is, or in double quotes (quotes inside doubled) when it holds the
// separator, a quote or a line end, or begins with the byte order mark. The one rule for
// every table written, a file's and a web answer's.
void append_csv_field(OutputBuffer& out, std::string_view field, char separator = ',');
void append_csv_field(std::string& out, std::string_view field, char separator = ',');

// Whether a spreadsheet that opens the table would take an echoed field for a formula (a
// formula can fetch a web address with the sheet's data in it, or start a program): it
// begins with =, +, -, @, a tab or a carriage return, and is no number in the table's
// dialect (-0.5, or -0,5 with a decimal comma, is a number and never changed).
bool reads_as_formula(std::string_view field, bool decimal_comma);

// An input field written back: as it was read, or, with `escape_formulas`, after a ' when a
// spreadsheet would take it for a formula (the ' makes it text there), so that opening the
// results cannot run what someone put in a cell.
void append_echoed_field(OutputBuffer& out, std::string_view field, char separator,
                         bool escape_formulas, bool decimal_comma);

}  // namespace karventolumis::tables
