// CSV input at its edges: records past the size limit, quotes never closed, CR-only line
// ends, a byte order mark that arrives in pieces, and a non-blocking standard input. Each
// costs at most its own row; the rows around it are computed.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tables/csv_reader.h"
#include "tables/output_buffer.h"
#include "model/co2_solubility.h"
#include "tests/batch/batch_run.h"

namespace karventolumis {
namespace {

using testing::run_batch;

const std::string header = "function,T_K,P_bar,m_NaCl";
const std::string output_header = header + ",m_CO2,status,note\n";
const std::string prefix = "karventolumis-batch: ";

std::string computed(const std::string& row) {
    const double m = evaluate_co2_molality({300.0, 100.0, NaClSolution{0.0}}).molality;
    return row + "," + testing::shortest_text(m) + ",ok,\n";
}

// The output row of a record too long: no fields, the message as its note.
std::string too_long(const std::string& limit) {
    return ",,,,,malformed,\"a record longer than " + limit +
           " bytes, not read (--max-record-bytes raises the limit)\"\n";
}

struct LimitCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string row;     // between the header and a good row
    std::string output;  // the row's line in the output
    std::string message;
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

// The header's 26 bytes, line end included, are the smallest limit that reads it.
const std::string zeros(2 * 1024 * 1024, '0');
const LimitCase limit_cases[] = {
    {"at_the_limit", {"--max-record-bytes", "26"}, "1,300.0000000000000,100,0\n",
     computed("1,300.0000000000000,100,0"), ""},
    {"one_byte_past", {"--max-record-bytes", "26"}, "1,300.00000000000000,100,0\n",
     too_long("26"),
     prefix + "line 2: a record longer than 26 bytes, not read (--max-record-bytes raises the limit)\n"},
    // The default limit: a 2 MiB field (of zeros: 0 as m_NaCl) is not read unless raised.
    {"default_limit", {}, "1,300,100," + zeros + "\n", too_long("1048576"),
     prefix + "line 2: a record longer than 1048576 bytes, not read (--max-record-bytes raises the limit)\n"},
    {"raised_limit", {"--max-record-bytes", "3000000"}, "1,300,100," + zeros + "\n",
     computed("1,300,100," + zeros), ""},
    // Past the limit the rest of the line is skipped: its quote opens nothing.
    {"rest_of_line_skipped", {"--max-record-bytes", "26"},
     "1,300,100,0,\"" + std::string(20, 'x') + "\n", too_long("26"),
     prefix + "line 2: a record longer than 26 bytes, not read (--max-record-bytes raises the limit)\n"},
    // A quote left open: its field ends with its line, the lines after are rows again.
    {"quote_open_past_the_limit", {"--max-record-bytes", "30"}, "1,\"300,100,0\n",
     "1,\"300,100,0\",,,,malformed,T_K: a quoted field not closed within 30 bytes "
     "(--max-record-bytes raises the limit); read to the end of its line\n",
     prefix + "line 2, column 2 (T_K): a quoted field not closed within 30 bytes "
              "(--max-record-bytes raises the limit); read to the end of its line\n"},
    {"quote_closed_within_the_limit", {"--max-record-bytes", "40"}, "1,\"300\n\",100,0\n",
     "1,\"300\n\",100,0,,malformed,\"T_K: \"\"300\\x0a\"\" is not a plain decimal number\"\n",
     prefix + "line 2, column 2 (T_K): \"300\\x0a\" is not a plain decimal number\n"},
};

class RecordLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RecordLimit, CostsOnlyItsRow) {
    const LimitCase& c = GetParam();
    const std::string good = "1,300,100,0\n";
    const testing::ProgramRun run =
        run_batch(c.arguments, header + "\n" + c.row + good + good + good);
    const bool bad = !c.message.empty();
    EXPECT_EQ(run.standard_output, output_header + c.output + computed("1,300,100,0") +
                                       computed("1,300,100,0") + computed("1,300,100,0"));
    EXPECT_EQ(run.standard_error,
              bad ? c.message + prefix + "1 of 4 rows malformed, marked so in the output\n" : "");
    EXPECT_EQ(run.exit_status, bad ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(CsvInput, RecordLimit, ::testing::ValuesIn(limit_cases),
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
                             return std::string(info.param.name);
                         });

// A file of zeros has no line end: the header is refused at the limit, in bounded memory
// (the address space here is far below what reading it whole would take).
TEST(CsvInput, EndlessRecordIsRefusedInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
#endif
    const testing::ProgramRun run = testing::run_with_arguments(
        "/bin/sh", {"-c", "ulimit -v 300000; exec \"$0\" /dev/zero", testing::batch_program}, "");
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.standard_error,
              prefix + "line 1: a record longer than 1048576 bytes, not read "
                       "(--max-record-bytes raises the limit)\n");
    EXPECT_EQ(run.exit_status, 2);
}

// At the end of the input the open quote is named at its own line, however many follow.
TEST(CsvInput, QuoteNeverClosedCostsOnlyItsLine) {
    std::string rows;
    for (int i = 0; i < 1000; ++i) rows += "1,300,100,0\n";
    const testing::ProgramRun run =
        run_batch({}, header + "\n1,300,100,0\n1,\"300,100,0\n" + rows);
    std::string expected = output_header + computed("1,300,100,0") +
                           "1,\"300,100,0\",,,,malformed,T_K: a quoted field that is never closed; "
                           "read to the end of its line\n";
    for (int i = 0; i < 1000; ++i) expected += computed("1,300,100,0");
    EXPECT_EQ(run.standard_output, expected);
    EXPECT_EQ(run.standard_error,
              prefix + "line 3, column 2 (T_K): a quoted field that is never closed; read to the "
                       "end of its line\n" +
                  prefix + "1 of 1002 rows malformed, marked so in the output\n");
    EXPECT_EQ(run.exit_status, 1);
}

// Line ends of CR alone, as old spreadsheet programs write them: each CR is a line end,
// also in the line numbers of messages; a CR inside quotes stays in the field.
// The output's lines end as the input's.
TEST(CsvInput, CrOnlyLineEndsAreLineEnds) {
    const testing::ProgramRun run = run_batch(
        {}, header + ",note\r1,300,100,0,\"a\rb\"\r\r1,300,abc,0,x\r1,300,100,0,y");
    const auto cr = [](std::string line) {
        line.back() = '\r';
        return line;
    };
    EXPECT_EQ(run.standard_output,
              header + ",note,m_CO2,status,note\r" + cr(computed("1,300,100,0,\"a\rb\"")) +
                  "1,300,abc,0,x,,malformed,\"P_bar: \"\"abc\"\" is not a plain decimal number\"\r" +
                  cr(computed("1,300,100,0,y")));
    EXPECT_EQ(run.standard_error,
              prefix + "line 5, column 3 (P_bar): \"abc\" is not a plain decimal number\n" +
                  prefix + "1 of 3 rows malformed, marked so in the output\n");
}

// The input of a CsvReader from a pipe, written by another thread piece by piece: each
// piece is written only when the reader has taken all before it, so that each of its
// reads returns exactly one piece.
class PipeInput {
public:
    explicit PipeInput(bool non_blocking = false) {
        if (::pipe(ends_) != 0) throw std::runtime_error("pipe failed");
        if (non_blocking) ::fcntl(ends_[0], F_SETFL, O_NONBLOCK);
    }
    // A reader that gave up early leaves the writer waiting no longer.
    ~PipeInput() {
        stop_ = true;
        if (writer_.joinable()) writer_.join();
        ::close(ends_[0]);
    }
    int fd() const { return ends_[0]; }

    // `delay` before the first piece.
    void write_pieces(std::vector<std::string> pieces, std::chrono::milliseconds delay = {}) {
        writer_ = std::thread([this, pieces = std::move(pieces), delay] {
            std::this_thread::sleep_for(delay);
            for (const std::string& piece : pieces) {
                if (stop_) break;
                int unread = 1;
                while (!stop_ && ::ioctl(ends_[0], FIONREAD, &unread) == 0 && unread > 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                if (::write(ends_[1], piece.data(), piece.size()) !=
                    static_cast<ssize_t>(piece.size())) {
                    break;
                }
            }
            ::close(ends_[1]);
        });
    }

private:
    int ends_[2];
    std::atomic<bool> stop_ = false;
    std::thread writer_;
};

std::vector<std::string> fields(const tables::CsvRecord& record) {
    return {record.fields.begin(), record.fields.end()};
}

struct MarkCase {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::string> first_record;
};

void PrintTo(const MarkCase& c, std::ostream* out) { *out << c.name; }

const MarkCase mark_cases[] = {
    {"byte_by_byte", {"\xEF", "\xBB", "\xBF", "function,T_K\n"}, {"function", "T_K"}},
    {"two_then_one", {"\xEF\xBB", "\xBF" "function,T_K\n"}, {"function", "T_K"}},
    {"a_mark_s_start_only", {"\xEF", "function\n"}, {"\xEF" "function"}},
    {"mark_cut_by_the_end", {"\xEF", "\xBB"}, {"\xEF\xBB"}},
};

class ByteOrderMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(ByteOrderMark, IsRecognisedHoweverItArrives) {
    PipeInput input;
    input.write_pieces(GetParam().pieces);
    tables::CsvReader reader(input.fd());
    tables::CsvRecord record;
    ASSERT_TRUE(reader.next(record));
    EXPECT_EQ(fields(record), GetParam().first_record);
    EXPECT_FALSE(reader.next(record));
}

INSTANTIATE_TEST_SUITE_P(CsvInput, ByteOrderMark, ::testing::ValuesIn(mark_cases),
                         [](const ::testing::TestParamInfo<MarkCase>& info) {
                             return std::string(info.param.name);
                         });

// A field that begins with the mark, written first, reads back whole: it is quoted.
TEST(CsvInput, FieldBeginningWithTheMarkReadsBackWhole) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int fd = ::fileno(file);
    {
        tables::OutputBuffer out(fd);
        tables::append_csv_field(out, "\xEF\xBB\xBFT_K");
        out.append(",P_bar\n");
        out.flush();
    }
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    tables::CsvReader reader(fd);
    tables::CsvRecord record;
    ASSERT_TRUE(reader.next(record));
    EXPECT_EQ(fields(record), (std::vector<std::string>{"\xEF\xBB\xBFT_K", "P_bar"}));
    std::fclose(file);
}

// Most lines are read in place by a quick pass, the rest by the byte loop; both must read a
// record the same way. Each line is read once whole in the block (the quick pass where it
// applies) and once cut after its first byte, so that the block ends within it (the byte
// loop), after a header that makes the line ends LF.
struct LineCase {
    const char* name;
    std::string line;  // with its line end
    std::vector<std::string> fields;
    bool quoted;
    bool plain;  // echoed as its text
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

const LineCase line_cases[] = {
    {"plain", "a,b,c\n", {"a", "b", "c"}, false, true},
    {"cr_lf", "a,b,c\r\n", {"a", "b", "c"}, false, true},
    {"blanks_kept", " 1 ,\t2\t\n", {" 1 ", "\t2\t"}, false, true},
    {"empty_fields", ",,\n", {"", "", ""}, false, true},
    {"empty_line", "\n", {""}, false, true},
    {"cr_ending_a_field", "a\r,b\n", {"a", "b"}, false, false},
    {"cr_within_a_field", "a\rb,c\n", {"a\rb", "c"}, false, false},
    {"simple_quotes", "\"x\",\"y, z\"\n", {"x", "y, z"}, true, false},
    {"quoted_then_cr_lf", "1,\"x\"\r\n", {"1", "x"}, true, false},
    {"empty_quoted", "\"\",b\n", {"", "b"}, true, false},
    {"doubled_quote", "\"a\"\"b\",c\n", {"a\"b", "c"}, true, false},
    {"blank_before_quote", " \"x\",c\n", {"x", "c"}, true, false},
    {"blank_after_quote", "\"x\" ,c\n", {"x", "c"}, true, false},
    {"cr_after_quote", "\"x\"\r,c\n", {"x", "c"}, true, false},
    {"cr_in_quotes", "\"a\rb\",c\n", {"a\rb", "c"}, true, false},
    {"line_end_in_quotes", "\"a\nb\",c\n", {"a\nb", "c"}, true, false},
    {"text_after_quote", "\"x\"y,c\n", {"xy", "c"}, false, false},
    {"quote_inside", "a\"b,c\n", {"a\"b", "c"}, false, false},
};

class LineReading : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineReading, QuickPassAndByteLoopAgree) {
    const LineCase& c = GetParam();
    struct Read {
        tables::CsvRecord record;
        std::vector<std::string> fields;
        std::string text;
        std::vector<std::string> next;  // the record after it
        std::uint64_t next_line = 0;
    };
    const auto read = [](std::vector<std::string> pieces) {
        PipeInput input;
        input.write_pieces(std::move(pieces));
        tables::CsvReader reader(input.fd());
        Read r;
        EXPECT_TRUE(reader.next(r.record));  // the header
        EXPECT_TRUE(reader.next(r.record));
        r.fields = fields(r.record);
        r.text = std::string(r.record.text);
        tables::CsvRecord next;
        EXPECT_TRUE(reader.next(next));
        r.next = fields(next);
        r.next_line = next.line;
        return r;
    };
    const Read whole = read({"h\n" + c.line + "z\n"});
    const Read cut = read({"h\n" + c.line.substr(0, 1), c.line.substr(1) + "z\n"});

    EXPECT_EQ(whole.fields, c.fields);
    EXPECT_EQ(whole.record.quoted, c.quoted);
    EXPECT_EQ(whole.record.plain, c.plain);
    if (whole.record.plain) {
        std::string joined = whole.fields[0];
        for (std::size_t i = 1; i < whole.fields.size(); ++i) joined += "," + whole.fields[i];
        EXPECT_EQ(whole.text, joined);
    }
    for (const Read* r : {&whole, &cut}) {
        EXPECT_EQ(r->fields, c.fields);
        EXPECT_EQ(r->record.quoted, c.quoted);
        EXPECT_EQ(r->record.line, 2u);
        EXPECT_EQ(r->next, std::vector<std::string>{"z"});
        // Line 3, or later by the line ends within quotes.
        EXPECT_EQ(r->next_line,
                  2u + static_cast<std::uint64_t>(std::count(c.line.begin(), c.line.end(), '\n')));
    }
    EXPECT_EQ(whole.record.has_error, std::string_view(c.name).starts_with("text_after") ||
                                          std::string_view(c.name).starts_with("quote_inside"));
    EXPECT_EQ(whole.record.has_error, cut.record.has_error);
    EXPECT_EQ(whole.record.error.message, cut.record.error.message);
    EXPECT_EQ(whole.record.error.field, cut.record.error.field);
    EXPECT_EQ(whole.record.error.line, cut.record.error.line);
}

INSTANTIATE_TEST_SUITE_P(CsvInput, LineReading, ::testing::ValuesIn(line_cases),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                             return std::string(info.param.name);
                         });

// The quick pass looks at 16 bytes at a time, and a block holds stale bytes after those
// read into it: it must take nothing past the end of the input read so far, nor past the
// record's room. Lines with a comma, a quote or a CR at every place of a 16- and a 32-byte
// window, quoted fields that close at every place, CR LF and LF line ends, all of them
// shifted across the end of a block, read with record limits about their lengths, with the
// last line ending at the end of the input without a line end: read with the comma (the
// quick pass where it applies) and, commas and semicolons swapped, with the semicolon (the
// byte loop alone), every record must come out the same.
struct ReadRecord {
    std::uint64_t line = 0;
    std::vector<std::string> fields;
    bool quoted = false;
    bool has_error = false;
    std::size_t error_field = 0;
    std::uint64_t error_line = 0;
    std::string error_message;
    bool operator==(const ReadRecord&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ReadRecord& r) {
    out << "line " << r.line << (r.quoted ? " quoted" : "") << " fields";
    for (const std::string& field : r.fields) out << " [" << ::testing::PrintToString(field) << "]";
    if (r.has_error) out << " error " << r.error_field << " " << r.error_line << " " << r.error_message;
    return out;
}

std::string commas_and_semicolons_swapped(std::string text) {
    for (char& c : text) c = c == ',' ? ';' : c == ';' ? ',' : c;
    return text;
}

std::vector<ReadRecord> read_records(const std::string& input, char separator, std::size_t limit) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return {};
    const int fd = ::fileno(file);
    EXPECT_EQ(::write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    EXPECT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    tables::CsvReader reader(fd, limit, separator);
    tables::CsvRecord record;
    std::vector<ReadRecord> records;
    while (reader.next(record)) {
        ReadRecord r{record.line, {}, record.quoted, record.has_error, record.error.field,
                     record.error.line, record.error.message};
        std::string joined;
        for (std::string_view field : record.fields) {
            if (!r.fields.empty()) joined += ',';
            joined += field;
            r.fields.push_back(separator == ',' ? std::string(field)
                                                : commas_and_semicolons_swapped(std::string(field)));
        }
        // A plain record is echoed as its text: the fields joined by commas.
        if (record.plain) {
            EXPECT_EQ(record.text, joined) << r;
        }
        records.push_back(std::move(r));
    }
    std::fclose(file);
    return records;
}

std::vector<std::string> lines_with_bytes_at_every_place() {
    std::vector<std::string> lines;
    for (std::size_t width = 1; width <= 34; ++width) {
        for (std::size_t at = 0; at < width; ++at) {
            for (char c : {',', '"', '\r'}) {
                std::string line(width, 'x');
                line[at] = c;
                lines.push_back(line);
            }
        }
    }
    for (std::size_t before = 0; before <= 20; before += 5) {
        const std::string start = before == 0 ? "" : std::string(before, 'a') + ",";
        for (std::size_t length = 0; length <= 34; ++length) {
            for (const char* after : {"", ",y", "\r", "x", "\r,y", ",\"z\"", "\"w\""}) {
                lines.push_back(start + '"' + std::string(length, 'q') + '"' + after);
            }
        }
    }
    return lines;
}

TEST(CsvInput, QuickPassTakesNothingPastTheBytesReadOrTheRoom) {
    const std::vector<std::string> lines = lines_with_bytes_at_every_place();
    std::string body;
    for (std::size_t i = 0; i < lines.size(); ++i) body += lines[i] + (i % 3 == 2 ? "\r\n" : "\n");
    ASSERT_GT(body.size(), 64u * 1024);  // past one block
    std::size_t compared = 0;
    for (std::size_t shift = 0; shift < 40; ++shift) {
        const std::string input = "h" + std::string(shift, 'h') + "\n" + body + std::string(shift % 20 + 1, 'x');
        for (std::size_t limit : {tables::default_record_limit, std::size_t{48}, std::size_t{33},
                                  std::size_t{32}, std::size_t{17}, std::size_t{16}}) {
            if (shift % 8 != 0 && limit != tables::default_record_limit) continue;
            const std::vector<ReadRecord> quick = read_records(input, ',', limit);
            const std::vector<ReadRecord> byte_loop =
                read_records(commas_and_semicolons_swapped(input), ';', limit);
            ASSERT_EQ(quick.size(), byte_loop.size()) << "shift " << shift << ", limit " << limit;
            for (std::size_t i = 0; i < quick.size(); ++i) {
                ASSERT_EQ(quick[i], byte_loop[i]) << "shift " << shift << ", limit " << limit;
            }
            compared += quick.size();
        }
    }
    EXPECT_GT(compared, 40 * lines.size());
}

// A non-blocking input with nothing in it yet is waited for, not taken for a failed read.
TEST(CsvInput, NonBlockingInputIsWaitedFor) {
    PipeInput input(/*non_blocking=*/true);
    input.write_pieces({"a,b\n", "c,d\n"}, std::chrono::milliseconds(50));
    tables::CsvReader reader(input.fd());
    tables::CsvRecord record;
    ASSERT_TRUE(reader.next(record));
    EXPECT_EQ(fields(record), (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(reader.next(record));
    EXPECT_EQ(fields(record), (std::vector<std::string>{"c", "d"}));
    EXPECT_FALSE(reader.next(record));
}

}  // namespace
}  // namespace karventolumis
