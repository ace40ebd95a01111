// The batch program's CSV reader and table on arbitrary bytes.
//
// Invariants:
// - records written back with the batch program's own field writer and read again are the
//   same records, field for field, byte for byte (blank lines aside, which are no records);
// - through the table, rows in equal rows out: a readable table gives its header and one
//   output row per input row, in order, each echoing the row's fields as read (as many as
//   the header has) followed by m_CO2, status and note;
// - an m_CO2 that is printed reads back as the very double that the library gives for
//   the row's point.

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>

#include "tables/csv_reader.h"
#include "tables/csv_table.h"
#include "tables/diagnostics.h"
#include "tables/output_buffer.h"
#include "tables/row_evaluation.h"
#include "tables/table_columns.h"
#include "point_text/trimmed_text.h"
#include "fuzz/invariant.h"
#include "fuzz/memory_file.h"
#include "model/co2_solubility.h"
#include "point_text/number_text.h"

namespace {

using namespace karventolumis;
using namespace karventolumis::tables;
using fuzzing::MemoryFile;

struct Record {
    std::vector<std::string> fields;
    bool has_error = false;
    bool operator==(const Record&) const = default;
};

// Every record that is not a blank line, copied.
std::vector<Record> records_of(MemoryFile& file) {
    std::vector<Record> records;
    CsvReader reader(file.descriptor());
    CsvRecord record;
    while (reader.next(record)) {
        if (record.blank()) continue;
        records.push_back(Record{{record.fields.begin(), record.fields.end()}, record.has_error});
    }
    return records;
}

MemoryFile& input_file() {
    static MemoryFile file("csv-input");
    return file;
}
MemoryFile& output_file() {
    static MemoryFile file("csv-output");
    return file;
}
int diagnostics_descriptor() {
    static const int descriptor = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    return descriptor;
}

void check_round_trip(const std::vector<Record>& records) {
    MemoryFile& out = output_file();
    out.clear();
    std::vector<Record> written;
    {
        OutputBuffer buffer(out.descriptor());
        for (const Record& record : records) {
            if (record.has_error) continue;
            const bool lone_blank_field =
                record.fields.size() == 1 &&
                record.fields[0].find_first_not_of(" \t\r") == std::string::npos;
            if (lone_blank_field) {
                // Unquoted, the record would be a blank line, which is no record: a record
                // writer quotes it (the field writer cannot know it stands alone).
                buffer.append('"');
                buffer.append(record.fields[0]);
                buffer.append('"');
            } else {
                for (std::size_t i = 0; i < record.fields.size(); ++i) {
                    if (i != 0) buffer.append(',');
                    append_csv_field(buffer, record.fields[i]);
                }
            }
            buffer.append('\n');
            written.push_back(record);
        }
        buffer.flush();
    }
    if (::lseek(out.descriptor(), 0, SEEK_SET) != 0) std::abort();
    KARVENTOLUMIS_FUZZ_CHECK(records_of(out) == written);
}

// The row's point as the table reads it, or nothing when a field the row needs is not a
// plain decimal. Only called for rows the table evaluated.
std::optional<Co2Conditions> point_of(const std::vector<std::string>& header,
                                      const std::vector<std::string>& row) {
    std::array<std::optional<std::size_t>, point_field_count> where{};
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::optional<PointField> column = field_named(trimmed(header[i]));
        if (column && !where[static_cast<std::size_t>(*column)]) {
            where[static_cast<std::size_t>(*column)] = i;
        }
    }
    auto text = [&](PointField c) { return trimmed(row[*where[static_cast<std::size_t>(c)]]); };
    auto number = [&](PointField c) -> std::optional<double> {
        const ParsedNumber<double> n = read_field_number(c, text(c));
        if (n.error != NumberError::None) return std::nullopt;
        return n.value;
    };
    // The temperature and the pressure each in the one unit the header gives.
    const PointField t_column = where[static_cast<std::size_t>(PointField::T_K)] ? PointField::T_K : PointField::T_C;
    const PointField p_column =
        where[static_cast<std::size_t>(PointField::P_bar)] ? PointField::P_bar : PointField::P_MPa;
    const std::optional<double> T = number(t_column);
    const std::optional<double> P = number(p_column);
    if (!T || !P) return std::nullopt;
    const int function = text(PointField::Function)[0] - '0';
    Co2Conditions point{*T, *P, NaClSolution{}};
    if (function == 1) {
        const std::optional<double> m = number(PointField::m_NaCl);
        if (!m) return std::nullopt;
        point.solution = NaClSolution{*m};
    } else if (function == 2) {
        const ParsedNumber<float> s = parse_decimal_real32(text(PointField::salinity_permil));
        if (s.error != NumberError::None) return std::nullopt;
        point.solution = Seawater{s.value};
    } else {
        double ions[6];
        const PointField columns[6] = {PointField::Na, PointField::K, PointField::Mg,
                                   PointField::Ca, PointField::Cl, PointField::SO4};
        for (int i = 0; i < 6; ++i) {
            const std::optional<double> m = number(columns[i]);
            if (!m) return std::nullopt;
            ions[i] = *m;
        }
        point.solution = Brine{ions[0], ions[1], ions[2], ions[3], ions[4], ions[5]};
    }
    return point;
}

void check_table(const std::vector<Record>& input) {
    MemoryFile& out = output_file();
    out.clear();
    if (::lseek(input_file().descriptor(), 0, SEEK_SET) != 0) std::abort();
    OutputBuffer buffer(out.descriptor());
    Diagnostics diagnostics(diagnostics_descriptor());
    const TableSummary summary = run_csv_table(input_file().descriptor(), buffer, diagnostics);
    buffer.flush();
    if (!summary.readable) return;

    if (::lseek(out.descriptor(), 0, SEEK_SET) != 0) std::abort();
    const std::vector<Record> output = records_of(out);
    // The input's header is its first record; every later record is a row.
    KARVENTOLUMIS_FUZZ_CHECK(!input.empty());
    KARVENTOLUMIS_FUZZ_CHECK(summary.rows == input.size() - 1);
    KARVENTOLUMIS_FUZZ_CHECK(output.size() == input.size());
    const std::vector<std::string>& header = input[0].fields;
    // The result columns: m_CO2, status, note (no extras asked for).
    constexpr std::size_t results = 3;
    KARVENTOLUMIS_FUZZ_CHECK(output[0].fields.size() == header.size() + results);
    std::uint64_t malformed = 0;
    for (std::size_t r = 1; r < input.size(); ++r) {
        const Record& in = input[r];
        const Record& row = output[r];
        KARVENTOLUMIS_FUZZ_CHECK(!row.has_error);
        KARVENTOLUMIS_FUZZ_CHECK(row.fields.size() == header.size() + results);
        for (std::size_t i = 0; i < header.size(); ++i) {
            const std::string echoed = i < in.fields.size() ? in.fields[i] : std::string();
            KARVENTOLUMIS_FUZZ_CHECK(row.fields[i] == echoed);
        }
        const std::string& m_co2 = row.fields[header.size()];
        const std::string& status = row.fields[header.size() + 1];
        if (status == "malformed") ++malformed;
        KARVENTOLUMIS_FUZZ_CHECK(m_co2.empty() == (status != "ok"));
        if (status != "ok") continue;

        double printed = 0.0;
        const auto [end, error] = std::from_chars(m_co2.data(), m_co2.data() + m_co2.size(), printed);
        KARVENTOLUMIS_FUZZ_CHECK(error == std::errc() && end == m_co2.data() + m_co2.size());
        const std::optional<Co2Conditions> point = point_of(header, in.fields);
        KARVENTOLUMIS_FUZZ_CHECK(point.has_value());
        const Co2Evaluation expected = evaluate_co2_molality(*point);
        KARVENTOLUMIS_FUZZ_CHECK(!expected.refusal);
        KARVENTOLUMIS_FUZZ_CHECK(std::bit_cast<std::uint64_t>(printed) ==
                                 std::bit_cast<std::uint64_t>(expected.molality));
    }
    KARVENTOLUMIS_FUZZ_CHECK(malformed == summary.malformed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    input_file().hold(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<Record> input = records_of(input_file());
    check_round_trip(input);
    check_table(input);
    return 0;
}
