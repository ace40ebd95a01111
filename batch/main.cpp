// karventolumis-batch: CO2 solubility for whole tables, read as CSV or made from ranges, with
// exactly the console's checks and numbers. The console program stays the way to compute
// one point by hand; this program is for thousands to millions of them.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <tuple>
#include <csignal>
#include <cstdint>
#include <exception>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tables/csv_table.h"
#include "tables/diagnostics.h"
#include "batch/grid_table.h"
#include "point_text/field_problems.h"
#include "point_text/quoted_text.h"
#include "tables/output_buffer.h"
#include "tables/output_file.h"
#include "tables/table_columns.h"
#include "tables/table_file.h"

namespace {

using namespace karventolumis;
using namespace karventolumis::batch;
using karventolumis::escaped;
using karventolumis::shown;
namespace field_problem = karventolumis::field_problem;

// A grid larger than this is most likely a mistyped range.
constexpr std::uint64_t default_max_grid_rows = 1'000'000'000;

// Exit statuses.
// The exit statuses are a table run's (table_file.h): the command line, like the input as a
// whole or the output, fails with table_not_done.
constexpr int all_rows_read = table_read;
constexpr int not_done = table_not_done;

constexpr const char* description =
    "Computes the solubility of CO2 (mol/kg of water) for every row of a CSV table, or for\n"
    "every point of a grid, with the console program's checks and numbers.";

// CLI11 prints this raw string below the option list of --help, line breaks and indents as typed.
// It states in words what the code does elsewhere, such as the default function, the exit statuses
// and the order of the salt columns, so a change to one of those has to be carried over here by
// hand.
constexpr const char* footer = R"(CSV input:
  FILE, or standard input when FILE is - or absent. The first line names the
  columns, in any order, their names matched without regard to case
  (Function, t_k). Every row has a function, a temperature, a pressure, and
  the salt of its function; a salt column that the row's function does not
  read is left empty there, or holds a zero (0, 0.0, 0,0 with
  --decimal-comma), as spreadsheets fill it.

Columns read:
  function: 1 pure water or NaCl solution, 2 seawater, 3 brine.

  T_K or T_C: temperature, in K or in degrees Celsius (exactly one of them).

  P_bar or P_MPa: total pressure, in bar or in MPa (exactly one of them).

  m_NaCl: for function 1, the NaCl molality (mol/kg).

  salinity_permil: for function 2, the salinity (permil), read in single
  precision as the console reads it.

  Na, K, Mg, Ca, Cl, SO4: for function 3, the ion molalities (mol/kg).

  Other columns (a sample id, a well name) are echoed and not read.

Units:
  A T_C or P_MPa text is converted on its decimal digits, T_C + 273.15 and
  P_MPa x 10, before it is rounded once to a double: 25.37 in T_C is exactly
  the number typed as 298.52 in T_K, so a table in degrees Celsius or MPa
  gives the same results, to the last bit, as the same table in K or bar.
  The grid options --T_C and --P_MPa convert each value of their ranges so.

Numbers:
  Plain decimals: an optional sign, digits with at most one decimal point,
  and an optional exponent e or E with an optional sign (300, 0.5, .5,
  2.5e-3). Not accepted here, unlike the console: D exponents (1.5D3),
  sign-only exponents (1.5+3), inf, nan. With --decimal-comma the decimal
  mark is a comma (323,15) and a point is refused.

Separators and lines:
  Fields are separated by commas, or by the --separator. A table whose one
  header field holds another separator (a spreadsheet's semicolons) is
  refused with a message that names it. Blanks around a field are ignored,
  fields may be quoted, empty lines are skipped. Lines end with LF, CR LF,
  or CR alone when the first line ends so. A record longer than
  --max-record-bytes is malformed and the rest of its line skipped; a quote
  never closed (by the end of the input or within that limit) ends with the
  line where it opened, and the lines after it are read as rows.

Output:
  Standard output, or the file named by -o, CSV in the input's dialect: its --separator, its line
  ends (CR LF when its header and first row end so, CR alone when its lines
  end so, LF otherwise) and its byte order mark, if it has one. One row for
  every input row, in order, the input columns as read, then m_CO2, status,
  note and the --extra columns asked for. m_CO2 is in mol/kg of water, the
  shortest text that reads back as the same double, empty unless the status
  is ok; with --decimal-comma it and the extra columns have a decimal comma
  (1,264265386131387), the notes keep their words. The output read again
  with the same options gives the same results: the columns m_CO2, status,
  note found side by side after the input's columns (with the extras after
  them), as this program writes them, are the results of an earlier run and
  are replaced in place, which a line on standard error says; a column
  called note alone is the table's own and echoed. A malformed row is
  named on standard error with its line and column; its fields are echoed
  as read (up to the header's number of columns; none of a record too long)
  and the other rows are computed all the same.

Output file (-o FILE):
  The results are written to a temporary file beside FILE (beside the file
  a symbolic link names), which replaces FILE, keeping its mode, only when
  the run has completed (exit status 0 or 1). A run that fails or is
  interrupted leaves an existing FILE as it was and no partial file, so FILE
  may be the input itself. A FILE that is no regular file (/dev/null,
  /dev/stdout, a FIFO) is written directly.

Formulas:
  Echoed fields are written as read. A spreadsheet that opens the results
  takes a field that begins with =, +, -, @, a tab or a carriage return for
  a formula, which can fetch a web address or run a program. With
  --escape-formulas such a field is written after a ' (text in a
  spreadsheet), unless it is a number in the table's dialect (-0.5, -0,5
  with --decimal-comma).

Status:
  ok: m_CO2 is the console's result before its rounding to 4 decimals.

  range: outside the model's range; the console refuses, m_CO2 is empty.

  vapour: P at or below the vapour pressure of water; refused likewise.

  hydrate: in the CO2 hydrate field; refused likewise.

  target: a saturation pressure not answered (see Saturation pressures).

  M<number> <message>: where the console stops with a math error, such as
  "M6103 floating-point error: divide by zero".

  malformed: the row could not be read: no value, text where a number
  belongs, a function its columns do not serve, too few or too many fields,
  a record too long or a quote never closed.

Note:
  Empty for ok rows. For a refusal, the limit crossed and its value, such as
  "T_K at or above 533.2", "P_bar at or below the vapour pressure 0.03535
  bar", "P_bar at or above the hydrate pressure 44.92 bar", "m_NaCl at or
  above 4.5"; for a malformed row, its problem ("T_K: no value").

Extra columns (--extra LIST, one comma-separated list, for ok rows; empty
otherwise):
  x_CO2: mole fraction of CO2 in the liquid, the salt counted as fully
  dissociated ions: m_CO2 / (m_CO2 + 1000/18.015 + the sum of the ion
  molalities), the ions being 2 m_NaCl, the six seawater ions made from the
  salinity, or the brine's six.

  g_CO2_per_kg_water: grams of dissolved CO2 per kg of water,
  m_CO2 x 44.009.

Saturation pressures:
  A table with a column m_CO2 and no pressure column asks the inverse
  question: at what pressure is a solution holding m_CO2 mol/kg of CO2
  saturated (below it, CO2 comes out of solution)? Each row has a function,
  a temperature, m_CO2 and the salt of its function, and is answered with
  P_bar, status and note; with --pressure-unit MPa with P_MPa, the same
  digits with the decimal point moved, so that the table read again gives
  the same pressure. P is the highest pressure at which the solution is
  saturated, searched down from the top of the range, to the last bit: at
  P the molality is at or above m_CO2, at the double below it under. The
  status is ok, range, vapour, hydrate or a math stop as above, or target:
  m_CO2 at or below 0, or above the solubility at the highest pressure of
  the range (the note names it). Such a table written by this program and
  read again has a pressure column: it is then a table of solubilities, its
  m_CO2 column echoed, and the status and note behind the pressure are the
  earlier run's, replaced. With --grid, --m_CO2 LIST in the place of the
  pressure option makes a grid of saturation pressures. --extra is for
  solubilities only.

Grid:
  With --grid the rows are made from values instead of read. Give --function
  (default 1; several as a list, 1,2) and one option per column of those
  functions: --T_K or --T_C, --P_bar or --P_MPa, then --m_NaCl (function 1;
  default 0, pure water), --salinity_permil (function 2), or --Na --K --Mg
  --Ca --Cl --SO4 (function 3). Each takes a list of numbers and ranges
  START:END:STEP, separated by commas. Value k of a range is the decimal
  START + k*STEP, computed exactly and then read like a typed number (so
  0:1:0.1 gives 11 values, the 4th the same double as a typed 0.3); END is
  included when START + k*STEP reaches it exactly; STEP may be negative.
  Rows: every combination, the temperature outermost, then the pressure,
  then each function in the order given with every combination of its salt
  columns, the last varying fastest. Columns: function, the temperature, the
  pressure, then the salt columns of every function given, in the order
  m_NaCl, salinity_permil, Na, K, Mg, Ca, Cl, SO4; a row leaves the salt
  columns of the other functions empty, as a table read by this program
  may. A grid of more than --max-rows rows is refused before anything is
  written.

Threads:
  --threads N computes the rows on N threads (default: the machine's cores,
  as std::thread::hardware_concurrency reports them), a table's in blocks of
  8192 rows read ahead, a grid's in blocks of 65536 rows; each block is
  written in its place. Standard output, standard error (the messages where
  they fall among the rows) and the exit status are the same for any N.
  --threads 1 computes on the one thread that reads and writes.

Exit status:
  0: every row was read and computed, whatever its status.

  1: some rows were malformed, or a column was repeated.

  2: the command line, the input as a whole (no header, a missing column, both
  columns of a quantity) or the output failed.

Examples:
  karventolumis-batch points.csv > results.csv

  karventolumis-batch --separator ';' --decimal-comma export.csv > results.csv

  karventolumis-batch --extra x_CO2,g_CO2_per_kg_water points.csv

  karventolumis-batch --grid --function 1 --T_C 0:90:5 --P_MPa 1,10 --m_NaCl 0

  karventolumis-batch --grid --function 1,2 --m_NaCl 0,2 --salinity_permil 35
      --T_K 300 --P_bar 1:500:1

  karventolumis-batch --grid --function 1 --T_C 60 --m_NaCl 1 --m_CO2 0.1:1.5:0.1)";

// A file name or a grid option is shown whole unless it is absurdly long.
constexpr std::size_t longest_shown_argument = 1024;

// Each line of `text` escaped, the line ends kept.
std::string escaped_lines(std::string_view text) {
    // The text is cut at each LF and the pieces are escaped one by one, so the line ends
    // themselves never reach escaped(). The remaining length goes along as the limit, which is at
    // least the length of the piece, so no line is shortened.
    std::string out;
    while (!text.empty()) {
        // Without an LF, find() gives npos, which min() turns into the end of the text. "ab\ncd"
        // gives end 2 with an LF copied, then end 2 again for "cd", now equal to the size, so no
        // LF is added that the text did not have.
        const std::size_t end = std::min(text.find('\n'), text.size());
        out += escaped(text.substr(0, end), text.size());
        if (end < text.size()) out += '\n';
        // On a last line without an LF, end + 1 would lie one past the text, and remove_prefix()
        // beyond the size is undefined behaviour. The min() makes the view empty instead, which
        // ends the loop.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return out;
}

// A whole number of at least 1 from an option's text, or why there is none ("is no whole
// number", "is too large", "is zero").
std::string read_whole_number(std::string_view text, std::uint64_t& value) {
    // from_chars takes neither leading blanks nor a plus sign, and no minus for an unsigned type,
    // so " 5", "+5" and "-1" are all no whole numbers. The result does not depend on the locale.
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must have been consumed: "12x" stops at the x and is refused. An out-of-range
    // result is let through here only when its digits reach the end, so 99999999999999999999 is
    // called too large, while the same digits followed by an x are no whole number.
    if (text.empty() || stop != end || (error != std::errc{} && error != std::errc::result_out_of_range)) {
        return "is no whole number";
    }
    if (error == std::errc::result_out_of_range) return "is too large";
    // By now value has been overwritten with the 0, so a caller must not go on with it after an
    // error and expect its default still to be there.
    if (value == 0) return "is zero";
    return {};
}

// What the command line said about the grid, filled by CLI11 during the parse and read by
// make_grid(). The strings are bound to their options by reference, so the object has to stay in
// place from the registration to the parse. Lists stay text until add_grid_column() reads them.
// The slot of Function in options keeps its null pointer, since --function is registered apart,
// and given_option() must not be asked about it.
struct GridOptions {
    std::vector<int> functions;  // in the order given, each once
    std::string values[point_field_count];  // indexed by PointField; empty when not given
    CLI::Option* options[point_field_count] = {};
    // The targets of a grid of saturation pressures (--m_CO2).
    std::string target_values;
    CLI::Option* target_option = nullptr;
    PressureUnit saturation_unit = PressureUnit::Bar;

    // Asks how often the option stood on the command line, not whether its text is empty: an
    // option given with an empty list still counts as given, and its text is then read rather than
    // replaced by a default.
    bool given_option(PointField column) const {
        return options[static_cast<std::size_t>(column)]->count() != 0;
    }
};

// A column's option as the grid's messages name it: "--m_NaCl".
std::string option_name(PointField column) { return "--" + std::string(field_name(column)); }

// The functions of a grid from --function's list ("1,2"), each once, in the order given; or
// why there are none.
std::string read_functions(std::string_view text, std::vector<int>& functions) {
    // Each pass takes the item before the next comma. "1,2,1" leaves functions as {1, 2}, the
    // repeat dropped. An empty item, as in "1,,2", is refused as no whole number. After an error,
    // functions may hold the items read before it.
    for (;;) {
        const std::size_t comma = std::min(text.find(','), text.size());
        std::uint64_t function = 0;
        const std::string_view item = text.substr(0, comma);
        if (std::string error = read_whole_number(item, function); !error.empty()) {
            // The prefix "--function:" is more than wording: run() looks for it to tell an
            // unreadable list, reported at once with or without --grid, from a function number out
            // of range, which is kept until the mode is known. A rewording has to be made in both
            // places.
            return "--function: " + escaped('"' + std::string(item) + '"', longest_shown_argument) +
                   " " + error + "; give 1, 2 or 3";
        }
        // Carries no "--function:" prefix, so run() holds it back. Without --grid the user is told
        // that --function needs --grid, which is the more useful answer there.
        if (function > 3) return "--grid needs --function 1, 2 or 3";
        if (std::find(functions.begin(), functions.end(), function) == functions.end()) {
            functions.push_back(static_cast<int>(function));
        }
        // Only an item with no comma behind it ends the list. "1," goes round once more with an
        // empty item, which read_whole_number() refuses.
        if (comma == text.size()) return {};
        text.remove_prefix(comma + 1);
    }
}

// The grid's columns from the options, or the first problem with them. A grid of function 1
// without --m_NaCl is of pure water (m_NaCl 0), as the Python package takes it.
std::string make_grid(const GridOptions& given, Grid& grid) {
    // The list must not be empty: run() sets it to {1} when --function is absent and does not get
    // here when reading the list failed. grid.functions is filled only for two or more functions;
    // a single one is held by grid.function alone.
    grid.function = given.functions.front();
    if (given.functions.size() > 1) grid.functions = given.functions;
    std::string functions_text;
    for (int function : given.functions) {
        if (!functions_text.empty()) functions_text += ',';
        functions_text += std::to_string(function);
    }
    // m_NaCl counts as given as soon as function 1 is in the list, so the check for missing salts
    // below passes it. The zero itself is filled in when the columns are added.
    const auto given_or_default = [&](PointField column) {
        return given.given_option(column) ||
               (column == PointField::m_NaCl &&
                std::find(given.functions.begin(), given.functions.end(), 1) !=
                    given.functions.end());
    };
    // The order of this list becomes the order in which the columns are added to the grid: the
    // temperature, the pressure, then the salts. The last loop counts on it, taking index 1 for
    // the pressure.
    std::vector<PointField> wanted;
    // Targets without a pressure ask for saturation pressures; with one, they are a mistake.
    grid.saturation = given.target_option->count() != 0;
    grid.saturation_unit = given.saturation_unit;
    // Each pair holds the two units of one quantity. Both given is a contradiction, neither is a
    // gap, and exactly one puts that unit's column in the grid. A saturation grid leaves this path
    // at the pressure pair, where it must have neither.
    for (const auto& [first, second] : karventolumis::unit_pairs) {
        if (given.given_option(first) && given.given_option(second)) {
            return "--" + std::string(field_name(first)) + " and --" +
                   std::string(field_name(second)) + " give the same quantity; give one";
        }
        if (grid.saturation && first == PointField::P_bar) {
            if (given.given_option(first) || given.given_option(second)) {
                return "--" + std::string(target_field.name) +
                       " asks for saturation pressures and takes no " + option_name(first) +
                       " or " + option_name(second);
            }
            // P_bar is put in as a placeholder, whatever unit the answers are to have, so that the
            // pressure's place at index 1 exists. The list of targets is stored there instead of
            // pressures.
            wanted.push_back(first);
            continue;
        }
        if (!given.given_option(first) && !given.given_option(second)) {
            return field_problem::needed(given.functions.front(),
                                         option_name(first) + " or " + option_name(second));
        }
        wanted.push_back(given.given_option(first) ? first : second);
    }
    // The salt columns of every function given, in table order.
    for (std::size_t c = 1; c < point_field_count; ++c) {
        // The columns are walked outside and the functions inside, so the order given to
        // --function does not matter here: with 2,1 as with 1,2, m_NaCl comes before
        // salinity_permil. The break keeps a column from being listed twice if more than one
        // function reads it.
        const auto column = static_cast<PointField>(c);
        for (int function : given.functions) {
            const auto salts = salt_fields(function);
            if (std::find(salts.begin(), salts.end(), column) != salts.end()) {
                wanted.push_back(column);
                break;
            }
        }
    }
    // An option for a column that none of the functions reads is refused, not ignored: --function
    // 1 with --salinity_permil 35 ends here. Since this runs before the search for missing salts,
    // --function 2 with only --m_NaCl is told that m_NaCl is not read, not that the salinity is
    // missing.
    for (std::size_t c = 1; c < point_field_count; ++c) {
        const auto column = static_cast<PointField>(c);
        const bool is_wanted = std::find(wanted.begin(), wanted.end(), column) != wanted.end();
        if (given.given_option(column) && !is_wanted) {
            return field_problem::not_read(option_name(column), functions_text);
        }
    }
    // Each function must have all its salts, so with 1,3 every ion of the brine is needed while
    // m_NaCl may be left out. The message names the function that lacks the column.
    for (int function : given.functions) {
        for (PointField column : salt_fields(function)) {
            if (!given_or_default(column)) return field_problem::needed(function, option_name(column));
        }
    }
    for (std::size_t w = 0; w < wanted.size(); ++w) {
        const PointField column = wanted[w];
        // Index 1 is the pressure's place because the temperature pair comes first in unit_pairs.
        // A change in the order of those pairs would send the targets to the wrong column. Errors
        // are reported under the name of the target option, which is the one the user typed.
        if (grid.saturation && w == 1) {
            const std::string error = add_grid_column(grid, column, given.target_values);
            if (!error.empty()) return "--" + std::string(target_field.name) + ": " + error;
            continue;
        }
        // The "0" can only be reached by m_NaCl: the temperature and the pressure were taken from
        // options that were given, and the other salts were checked above. A new default for
        // another column would need its own text here as well as in given_or_default.
        const std::string& values = given.values[static_cast<std::size_t>(column)];
        const std::string error =
            add_grid_column(grid, column, given.given_option(column) ? values : "0");
        if (!error.empty()) return "--" + std::string(field_name(column)) + ": " + error;
    }
    return {};
}

// Registers the options, parses, then checks what applies to both modes: whole numbers, functions,
// pressure unit and table options. Only then does it part into a grid or a table. The result is
// the exit status. CLI11 writes into the local variables by reference, so they hold their defaults
// until the parse and must live through it.
int run(int argc, char** argv) {
    CLI::App app(description, "karventolumis-batch");
    app.footer(footer);
    app.get_formatter()->column_width(26);
    app.set_version_flag("--version", "karventolumis-batch " KARVENTOLUMIS_VERSION,
                         "Print the version and exit");

    // The default "-" cannot be told from a typed "-" by its text, so the grid mode asks
    // app.count("FILE") whether a table was named.
    std::string input_path = "-";
    app.add_option("FILE", input_path, "CSV table to read; - or none: standard input");
    std::string output_path;
    app.add_option("-o,--output", output_path,
                   "write the results to FILE, replacing it only once the run has completed "
                   "(default: standard output)")
        ->type_name("FILE");
    bool escape_formulas = false;
    app.add_flag("--escape-formulas", escape_formulas,
                 "write echoed fields that a spreadsheet would take for a formula (=, +, -, "
                 "@, tab, CR first; no number) after a '");
    bool grid_mode = false;
    app.add_flag("--grid", grid_mode, "make the rows from the grid options, read no table");
    // Whole numbers are taken as text and read here, so that a wrong one is answered with
    // a sentence that says what is wanted.
    std::string record_limit_text;
    app.add_option("--max-record-bytes", record_limit_text,
                   "largest CSV record, line end included (default 1048576 bytes)")
        ->type_name("N");
    std::string separator = ",";
    app.add_option("--separator", separator,
                   "the table's field separator: , (the default), ; or tab")
        ->type_name("C");
    bool decimal_comma = false;
    app.add_flag("--decimal-comma", decimal_comma,
                 "the table's numbers have a decimal comma (323,15)");
    // One comma-separated list per --extra: a FILE after it is the file.
    std::vector<std::string> extra_names_given;
    // The option fills a vector, so CLI11 would otherwise go on taking the words after it. With
    // `--extra x_CO2 points.csv` the vector gets x_CO2 alone and points.csv is left for FILE;
    // `x_CO2,g_CO2_per_kg_water` is split into two names at the comma.
    app.add_option("--extra", extra_names_given,
                   "extra result columns: x_CO2, g_CO2_per_kg_water (a comma-separated list)")
        ->type_name("LIST")
        ->delimiter(',')
        ->allow_extra_args(false);
    std::string threads_text;
    app.add_option("--threads", threads_text,
                   "threads that compute the rows (default: the machine's cores); the output "
                   "is the same for any number")
        ->type_name("N");
    std::string pressure_unit_text;
    app.add_option("--pressure-unit", pressure_unit_text,
                   "the unit of saturation pressures: bar (the default, column P_bar) or MPa "
                   "(column P_MPa)")
        ->type_name("UNIT");

    // A group of the main command, not an option group of its own: help2man then makes a
    // section of it like the other options.
    const std::string grid_group = "Grid options (LIST: see Grid below)";
    // Options that mean something only with --grid. The table mode goes through this list and
    // refuses whichever was given, so a new grid option has to be added here or it would be
    // ignored silently there. --pressure-unit stays out, since tables use it too.
    std::vector<const CLI::Option*> grid_options;
    GridOptions given;
    std::string function_text;
    grid_options.push_back(
        app.add_option("--function", function_text,
                       "1 NaCl solution, 2 seawater, 3 brine; several: 1,2 (default 1)")
            ->type_name("LIST")
            ->group(grid_group));
    std::string max_rows_text;
    // The default in this help text is typed by hand and has to agree with default_max_grid_rows,
    // the value that applies when the option is absent.
    grid_options.push_back(
        app.add_option("--max-rows", max_rows_text, "largest grid written (default 1000000000 rows)")
            ->type_name("N")
            ->group(grid_group));
    // Each field's option, from the table of fields: each unit beside the other of its
    // quantity, the salt of one function named with it.
    for (std::size_t f = 0; f < point_field_count; ++f) {
        const auto field = static_cast<PointField>(f);
        // Function has its own option above. A field whose quantity is another field is the second
        // unit of a pair and is skipped on its own turn, because it was already registered beside
        // the first: the turn of P_bar registers P_bar and P_MPa together. Registering an option
        // name twice would make CLI11 throw.
        if (field == PointField::Function || quantity_of(field) != field) continue;
        std::vector<PointField> columns = {field};
        for (const auto& [first, second] : unit_pairs) {
            if (first == field) columns.push_back(second);
        }
        for (PointField column : columns) {
            const PointFieldInfo& info = field_info(column);
            std::string help = std::string(info.values) + " (" + std::string(info.unit_words) + ")";
            for (int function = 1; function <= 3; ++function) {
                // functions is a set of bits, bit 0 for function 1. The test is for equality, not
                // for the bit, so only a field that belongs to a single function has it named: 4
                // (1u << 2) adds ", function 3", while 7, a field of all three, adds nothing.
                if (info.functions == 1u << (function - 1)) help += ", function " + std::to_string(function);
            }
            if (column == PointField::m_NaCl) help += " (default 0)";
            const auto c = static_cast<std::size_t>(column);
            // The list is bound as text, not as numbers, so that add_grid_column() gets the
            // decimal digits as typed. The returned pointer belongs to app and is what
            // given_option() asks later.
            given.options[c] = app.add_option("--" + std::string(field_name(column)),
                                              given.values[c], help)
                                   ->type_name("LIST")
                                   ->group(grid_group);
            grid_options.push_back(given.options[c]);
        }
    }
    // The targets of saturation pressures, beside the table of fields as the reader keeps
    // them: last, so that the options before keep their place in the help.
    given.target_option =
        app.add_option("--" + std::string(target_field.name), given.target_values,
                       std::string(target_field.values) + " (" +
                           std::string(target_field.unit_words) +
                           "), without a pressure: a grid of saturation pressures")
            ->type_name("LIST")
            ->group(grid_group);
    grid_options.push_back(given.target_option);

    try {
        // CLI11 also throws for --help and --version, so the handler below serves successful exits
        // as well as wrong command lines.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11's messages quote the arguments, which may hold anything.
        std::ostringstream help, message;
        // exit() sorts the text into two streams, help and version into the first, errors into the
        // second. Collecting them in strings lets the error text be escaped before it reaches the
        // terminal.
        const int status = app.exit(error, help, message);
        std::cout << help.str() << std::flush;
        std::cerr << escaped_lines(message.str()) << std::flush;
        // CLI11 has its own number for each kind of error. They are folded into not_done, and the
        // 0 of --help and --version is kept as success.
        return status == 0 ? all_rows_read : not_done;
    }

    Diagnostics diagnostics(STDERR_FILENO);
    std::uint64_t record_limit = default_record_limit;
    std::uint64_t max_rows = default_max_grid_rows;
    // hardware_concurrency() may return 0 when the number of cores is not known; at least one
    // thread is used then. The type is 64 bits wide so that the loop below can read it like the
    // other two numbers.
    std::uint64_t threads = std::max(1u, std::thread::hardware_concurrency());
    // The three numbers share one path. The tuples hold pointers to the text and to the value, so
    // a number that reads well replaces its default in place, and an option that is absent leaves
    // the default alone.
    for (const auto& [name, text, value, what] :
         {std::tuple{"--max-record-bytes", &record_limit_text, &record_limit, "a number of bytes"},
          std::tuple{"--max-rows", &max_rows_text, &max_rows, "a number of rows"},
          std::tuple{"--threads", &threads_text, &threads, "a number of threads"}}) {
        // Asks for the option, not for its text: `--threads ""` is answered as no whole number
        // instead of quietly running with the default.
        if (app.count(name) == 0) continue;
        if (const std::string error = read_whole_number(*text, *value); !error.empty()) {
            diagnostics.message(std::string(name) + ": " +
                                escaped('"' + *text + '"', longest_shown_argument) + " " +
                                error + "; give " + what);
            return not_done;
        }
    }
    // A thread a row block is the most that could help.
    threads = std::min<std::uint64_t>(threads, 1024);
    std::string functions_error;
    if (app.count("--function") != 0) {
        functions_error = read_functions(function_text, given.functions);
        // Only the unreadable list is fatal already here. The other error stays in functions_error
        // until the grid branch reports it.
        if (functions_error.starts_with("--function:")) {
            diagnostics.message(functions_error);
            return not_done;
        }
    } else {
        // make_grid() takes the first function without looking whether there is one, so the list
        // must not stay empty.
        given.functions = {1};
    }
    if (app.count("--pressure-unit") != 0) {
        if (pressure_unit_text == "bar") {
            given.saturation_unit = PressureUnit::Bar;
        } else if (pressure_unit_text == "MPa") {
            given.saturation_unit = PressureUnit::Megapascal;
        } else {
            diagnostics.message("--pressure-unit: " +
                                escaped('"' + pressure_unit_text + '"', longest_shown_argument) +
                                " is no pressure unit; give bar or MPa");
            return not_done;
        }
    }
    TableOptions table;
    // table.saturation_unit is set only when the option was given and stays empty otherwise. The
    // grid branch uses that to refuse a unit where no saturation pressure is asked for, while
    // given.saturation_unit holds bar by default and could not tell.
    if (app.count("--pressure-unit") != 0) table.saturation_unit = given.saturation_unit;
    table.record_limit = static_cast<std::size_t>(record_limit);
    table.decimal_comma = decimal_comma;
    table.threads = static_cast<unsigned>(threads);
    table.escape_formulas = escape_formulas;
    // Runs for both modes, since the grid takes its extra columns from table.extras too. A wrong
    // name in --extra is therefore refused before either mode begins.
    if (std::string error =
            read_table_options(separator, decimal_comma, extra_names_given, table);
        !error.empty()) {
        diagnostics.message(error);
        return not_done;
    }
    // A grid to a file: opened once the grid is known good, replaced once it is all written.
    std::optional<OutputFile> grid_file;
    OutputBuffer out(STDOUT_FILENO);
    // All work that writes results runs inside this lambda, and the status it returns becomes that
    // of the program. Each branch reports its own refusals and returns not_done before anything is
    // written.
    return reporting_failures(out, diagnostics, [&] {
        if (grid_mode) {
            if (app.count("FILE") != 0) {
                diagnostics.message("--grid reads no FILE");
                return not_done;
            }
            // Only options that concern reading a CSV table are listed. --extra, --threads,
            // --output and --pressure-unit have a meaning for grids as well and are left out on
            // purpose.
            for (const char* table_option :
                 {"--max-record-bytes", "--separator", "--decimal-comma", "--escape-formulas"}) {
                if (app.count(table_option) != 0) {
                    diagnostics.message(std::string(table_option) +
                                        " is for a CSV table, not --grid");
                    return not_done;
                }
            }
            if (!functions_error.empty()) {
                diagnostics.message(functions_error);
                return not_done;
            }
            Grid grid;
            if (const std::string error = make_grid(given, grid); !error.empty()) {
                // The message quotes the option's items as given.
                diagnostics.message(escaped(error, longest_shown_argument));
                return not_done;
            }
            if (grid.saturation && !table.extras.empty()) {
                diagnostics.message("--extra is for a grid of solubilities, not of saturation "
                                    "pressures (--m_CO2)");
                return not_done;
            }
            // In a grid of solubilities the unit of the pressure is settled by the choice between
            // --P_bar and --P_MPa, so --pressure-unit would have nothing to act on.
            if (!grid.saturation && table.saturation_unit) {
                diagnostics.message("--pressure-unit is for a grid of saturation pressures "
                                    "(--m_CO2, no pressure)");
                return not_done;
            }
            // A mistyped step or range must not fill the disk: refused before any output.
            if (const std::uint64_t rows = grid_row_count(grid); rows > max_rows) {
                // The count is the product over the columns: --T_C 0:90:5 --P_MPa 1,10 --m_NaCl 0
                // makes 19 x 2 x 1 = 38 rows. The largest 64-bit number is taken to mean a count
                // beyond what fits, hence "more than" in the message.
                diagnostics.message(
                    "the grid has " +
                    (rows == std::numeric_limits<std::uint64_t>::max()
                         ? "more than " + std::to_string(rows)
                         : std::to_string(rows)) +
                    " rows, above the limit of " + std::to_string(max_rows) +
                    "; nothing written (--max-rows raises the limit)");
                return not_done;
            }
            if (!output_path.empty()) {
                // Opened only after the last check of the grid, so a refused grid does not touch
                // the output path.
                grid_file.emplace(output_path);
                if (grid_file->fd() < 0) {
                    diagnostics.message(grid_file->error());
                    return not_done;
                }
                OutputBuffer file_out(grid_file->fd());
                run_grid(grid, file_out, diagnostics, table.extras, static_cast<unsigned>(threads));
                // The order matters: the buffered rows go to the file first, then the messages are
                // finished, and commit() puts the file in place last. An exception from run_grid()
                // or from the flush leaves this block before commit(), so an existing file is not
                // replaced by half a grid.
                file_out.flush();
                diagnostics.finish();
                if (const std::string error = grid_file->commit(); !error.empty()) {
                    diagnostics.message(error);
                    return not_done;
                }
                return all_rows_read;
            }
            run_grid(grid, out, diagnostics, table.extras, static_cast<unsigned>(threads));
            // Flushed here and not left to the end of run(), so that a failure to write the last
            // rows still falls inside reporting_failures() and can change the exit status.
            out.flush();
            diagnostics.finish();
            return all_rows_read;
        }

        // Without --grid these options would have no effect on a table, so the first one found is
        // refused by name: `--T_K 300 points.csv` is answered with "--T_K needs --grid".
        for (const CLI::Option* option : grid_options) {
            if (option->count() != 0) {
                diagnostics.message(option->get_name() + " needs --grid");
                return not_done;
            }
        }
        // An empty output_path means standard output. The buffer out has been given no rows on
        // this path; the descriptor is handed over instead, and the status that comes back is the
        // exit status, including the one for malformed rows.
        return evaluate_table_file(input_path, table, output_path, STDOUT_FILENO, diagnostics);
    });
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file-size limit a write then fails with EFBIG, which is reported like any
    // output that cannot be written, instead of the signal ending the program unannounced.
    std::signal(SIGXFSZ, SIG_IGN);
    // The last resort for exceptions outside reporting_failures(), such as one thrown while the
    // options are registered. The Diagnostics of run() is gone once the stack has unwound, so a
    // new one is made for the message.
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        Diagnostics(STDERR_FILENO).message(error.what());
        return not_done;
    }
}
