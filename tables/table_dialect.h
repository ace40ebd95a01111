#pragma once
// How a table is written: its field separator, its decimal mark and its line end. A table is
// written back in the dialect it was read in, so that the spreadsheet that exported it (a
// German one: semicolons and decimal commas, CR LF) reads the results with the same import
// settings, numbers as numbers, and so that the program reads its own output again.

#include <string>
#include <string_view>

#include "model/co2_solubility.h"
#include "point_text/status_words.h"

namespace karventolumis::tables {

class TableDialect {
public:
    // `line_end` is "\n", "\r\n" or "\r" (or empty: the row goes on after the results).
    explicit TableDialect(char separator = ',', bool decimal_comma = false,
                          std::string_view line_end = "\n")
        : separator_(separator), decimal_comma_(decimal_comma), line_end_(line_end) {
        ok_columns_.push_back(separator);
        ok_columns_.append(status_text(Co2Outcome{}));
        ok_columns_.push_back(separator);
        ok_line_end_.append(ok_columns_).append(line_end_);
    }

    char separator() const { return separator_; }
    bool decimal_comma() const { return decimal_comma_; }
    const std::string& line_end() const { return line_end_; }
    // What follows m_CO2 in an ok row: the separator, the word ok, the separator of the
    // empty note; and the same with the line end.
    const std::string& ok_columns() const { return ok_columns_; }
    const std::string& ok_line_end() const { return ok_line_end_; }

    // The same dialect, the line end another.
    TableDialect with_line_end(std::string_view line_end) const {
        return TableDialect(separator_, decimal_comma_, line_end);
    }

private:
    char separator_;
    bool decimal_comma_;
    std::string line_end_;
    std::string ok_columns_;
    std::string ok_line_end_;
};

// The grid's dialect and the default of every table: commas, decimal points, LF.
inline const TableDialect& plain_dialect() {
    static const TableDialect dialect;
    return dialect;
}

}  // namespace karventolumis::tables
