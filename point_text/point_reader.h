#pragma once
// The reading of a point: from the fields a face was given (a table's header and its rows,
// the fields of a request, the columns of a data frame) to the library's conditions, or to
// the one problem that stops it. Which fields a function reads, how a temperature in degrees
// Celsius or a pressure in megapascal becomes K or bar, what a field that the function does
// not read may hold, and which problem is named first are decided here and nowhere else, so
// that the same written point gives the same double, or the same problem, in every face.
//
// The order of the problems of a point: the function (no value, no function), a quantity or
// a salt that the function needs and that is not given, then the temperature, the pressure
// and the salt fields in table order (no value, not a plain decimal, too large), then a
// field of another function's salt that holds a value (empty or zero is taken, as a
// spreadsheet fills a column).
//
// The inverse question, the pressure at which a solution holding a given amount of CO2 is
// saturated, is the point whose names hold the target m_CO2 (target_field) and no pressure
// field. Beside a pressure, a field of that name is a result of an earlier run, left to the
// face to echo; a point without pressure and without m_CO2 is refused for its pressure, as
// always. The saturation point is read by the same rules, the target in the place of the
// pressure: the function, the fields it needs, then the temperature, the target and the
// salt in that order. The target is read as a plain decimal number (in mol/kg) like every
// other field; only a text that is no number is the reader's problem: zero, a negative
// target and what else the search cannot answer are the library's answer (Target).
//
// Installed as <karventolumis/point_text/point_reader.h>.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "../model/co2_saturation.h"
#include "../model/co2_solubility.h"
#include "point_fields.h"
#include "unit_text.h"

namespace karventolumis {

// How a face names a field that it asks for: a table's column ("a column m_NaCl",
// "T_K (column 2)"), or a field of a request or a keyword ("m_NaCl", "T_K").
enum class FieldNaming { Column, Field };

// How a table writes its numbers: with a decimal comma (323,15), the decimal mark is a
// comma and a point is refused; a field with a comma in a table whose separator is not the
// comma is told about the decimal comma.
struct NumberDialect {
    char separator = ',';
    bool decimal_comma = false;
};

// The kind of a problem, for faces that place its words (a note after the field's name, a
// message on its own).
enum class PointProblemKind : std::uint8_t {
    NoValue,          // an empty field of the function, T, P or a salt the function reads
    NotAFunction,     // the function is none of 1, 2, 3
    NotANumber,       // a field that is no number of the grammar, or too large
    MissingField,     // the function needs a quantity or a salt that is not given
    BothUnits,        // a quantity given in two units
    NotRead,          // another function's salt holds a value
};

struct PointProblem {
    // The place of the field where the problem lies, among the names the reader was made
    // from (the function's field for a missing field); `subject` the field it is about.
    std::size_t field = 0;
    PointField subject = PointField::Function;
    PointProblemKind kind = PointProblemKind::NoValue;
    std::string words;  // without the field's name: "no value", "function 3 needs a column K"
    // The problem lies in the target of a saturation point (subject is then P_bar, the
    // place the target takes): subject_name() says "m_CO2".
    bool about_target = false;
};

// The name of the field a problem is about: "T_K", "P_MPa", "m_CO2".
std::string_view subject_name(const PointProblem& problem);

// One field of a point as a face holds it: a text (a table's field, a request's string), a
// number handed over as a double (a JSON number, a float in a data frame), or nothing (a
// missing cell, None, NaN). A number is read as its shortest text would be, so that 25.37
// in degrees Celsius is the double of "298.52" K; `text`, for a number, is how the face
// shows it in a problem. `Refused` carries a face's own words for a cell that is no number
// of any kind (a date in a data frame).
struct FieldCell {
    enum class Kind : std::uint8_t { Text, Number, Missing, Refused };
    Kind kind = Kind::Text;
    std::string_view text;
    double number = 0.0;
};

// The place of a name among those a reader was made from that no field has.
inline constexpr std::size_t no_place = static_cast<std::size_t>(-1);

class PointReader {
public:
    // Made from the names of the fields in the order the rows give them (a header, the keys
    // of a request). Names that are no field (a sample id) are left for the face to echo or
    // refuse; of two names of one field the first is read (`second_names`).
    PointReader(std::span<const std::string_view> names, FieldNaming naming,
                NumberDialect dialect = {});
    PointReader(const PointReader&) = delete;
    PointReader& operator=(const PointReader&) = delete;

    // The field of a name, if it is the first of that field.
    std::optional<PointField> field_at(std::size_t place) const;
    // The place of a field's name, or no_place.
    std::size_t place_of(PointField field) const { return where_[static_cast<std::size_t>(field)]; }
    // The names of a field after its first, as (place, place of the first).
    const std::vector<std::array<std::size_t, 2>>& second_names() const { return seconds_; }

    // What a table lacks before any row is read: a function column, a temperature or a
    // pressure column (in either unit) (MissingField), or it has a quantity in two units
    // (BothUnits). Words of a table ("no column function; every table has ...", "both T_K
    // (column 2) and T_C (column 3); ..."). A request meets the same point by point in read().
    std::optional<PointProblem> table_problem() const;

    // The names state the inverse question: they hold m_CO2 and neither P_bar nor P_MPa.
    bool saturation() const { return saturation_; }
    // The place of the first m_CO2 name, or no_place.
    std::size_t target_place() const { return target_place_; }
    // What a saturation table lacks before any row is read, as table_problem() words it:
    // a function column or a temperature column, or a temperature in two units; for names
    // that do not state the inverse question, table_problem().
    std::optional<PointProblem> saturation_table_problem() const;

    // The temperature and pressure fields read (T_K or T_C, P_bar or P_MPa), and so the
    // units that a note on the point speaks in.
    InputUnits units() const { return units_of(conditions_[0], conditions_[1]); }
    PointField temperature_field() const { return conditions_[0]; }
    PointField pressure_field() const { return conditions_[1]; }

    // Reads a point from the texts of its fields, one per name the reader was made from
    // (blanks and tabs around them are ignored). Returns the problem, or nothing and
    // `point` set to the point read, valid until the next read.
    std::optional<PointProblem> read(std::span<const std::string_view> texts,
                                     const Co2Conditions*& point);
    // The same from cells of any kind.
    std::optional<PointProblem> read(std::span<const FieldCell> cells, const Co2Conditions*& point);
    // A point of the forward question from names that state the inverse one is refused for
    // its pressure, as a point without pressure always was.

    // Reads the saturation point of names that state it (saturation()): as read(), the
    // question set to the temperature, solution and target read. From names that do not,
    // the first problem of the temperature or the target (a missing column).
    std::optional<PointProblem> read_saturation(std::span<const std::string_view> texts,
                                                const Co2SaturationConditions*& question);
    std::optional<PointProblem> read_saturation(std::span<const FieldCell> cells,
                                                const Co2SaturationConditions*& question);

private:
    struct NumberField {
        std::size_t place = 0;
        PointField field = PointField::Function;
        double* value = nullptr;
        float* salinity = nullptr;
        bool target = false;  // the target m_CO2, read as a plain decimal into `value`
    };
    struct FunctionPlan {
        std::optional<PointField> missing;           // the first needed field not given
        std::vector<NumberField> read;               // T, P and the salt, in the order read
        std::vector<NumberField> read_saturation;    // T, the target and the salt
        std::vector<NumberField> left_empty;         // the other salt fields given
        Co2Conditions point;                         // its solution the function's
    };

    template <class Cell>
    std::optional<PointProblem> read_cells(std::span<const Cell> cells, bool saturation,
                                           const Co2Conditions*& point);
    template <class Cell>
    std::optional<PointProblem> read_question(std::span<const Cell> cells,
                                              const Co2SaturationConditions*& question);
    void plan_functions();
    std::string named(PointField field) const;
    std::string named_target() const;
    PointProblem problem(std::size_t place, PointField subject, PointProblemKind kind,
                         std::string words) const;
    std::optional<PointProblem> read_number(std::string_view text, const NumberField& read);
    std::optional<PointProblem> read_number(const FieldCell& cell, const NumberField& read);
    bool is_zero(std::string_view text);
    bool is_zero(const FieldCell& cell);

    FieldNaming naming_;
    NumberDialect dialect_;
    std::vector<std::string_view> names_;
    std::array<std::size_t, point_field_count> where_{};
    std::vector<std::array<std::size_t, 2>> seconds_;
    std::array<PointField, 2> conditions_ = {PointField::T_K, PointField::P_bar};
    // A quantity not given, or given in both units: told after the function is read.
    std::optional<PointProblem> quantity_problem_;
    // The same for a saturation point: the temperature's only.
    std::optional<PointProblem> temperature_problem_;
    std::size_t target_place_ = no_place;
    bool saturation_ = false;
    double target_ = 0.0;
    Co2SaturationConditions question_;
    std::array<FunctionPlan, 3> functions_;
    std::string decimal_point_text_;  // a decimal-comma number with its point
};

// The solution of a function (1 NaCl solution, 2 seawater, 3 brine) with no salt yet.
Solution solution_of_function(int function);

// Where the value of a T, P or molality field goes in a point: T_K, P_bar, or the molality
// of the point's solution, which must be the one whose salt the field is. The salinity,
// single precision, is no such double (set_field).
double& value_of_field(Co2Conditions& point, PointField field);

// Puts a field's value, already in K, bar or mol/kg (read_field_number), in its place; the
// salinity is rounded to single precision from the double, as the console rounds it. The
// function's field is no value of the point and is left.
void set_field(Co2Conditions& point, PointField field, double value);

}  // namespace karventolumis
