/*
 * Turns rows of named cells into the model's inputs. The constructor finds each field's place and
 * builds one plan per function: a point with the right solution type, the cells to read with
 * pointers to where their values go, and the cells that must be empty or zero. Reading a row picks
 * the plan by its function cell, writes through those pointers and stops at the first problem.
 * Points and questions handed back belong to the reader, and later rows overwrite them. The
 * pointers aim into the reader itself, so they hold only while it stays where it is.
 */
#include "point_reader.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "exact_unit_numbers.h"
#include "field_problems.h"
#include "number_text.h"
#include "quoted_text.h"
#include "trimmed_text.h"

namespace karventolumis {

// The type chosen here decides which fields a point has: value_of_field and set_field throw
// std::bad_variant_access when asked for a field of another solution.
Solution solution_of_function(int function) {
    switch (function) {
        case 1: return NaClSolution{};
        case 2: return Seawater{};
        case 3: return Brine{};
        default: throw std::invalid_argument("a function is 1, 2 or 3");
    }
}

// The reference lives as long as the point and its present solution type. T_C and P_MPa share the
// places of T_K and P_bar because a point keeps only K and bar, so a value written here must be
// converted already.
double& value_of_field(Co2Conditions& point, PointField field) {
    switch (field) {
        case PointField::T_K:
        case PointField::T_C: return point.T_K;
        case PointField::P_bar:
        case PointField::P_MPa: return point.P_bar;
        case PointField::m_NaCl: return std::get<NaClSolution>(point.solution).m_NaCl;
        case PointField::Na: return std::get<Brine>(point.solution).na;
        case PointField::K: return std::get<Brine>(point.solution).k;
        case PointField::Mg: return std::get<Brine>(point.solution).mg;
        case PointField::Ca: return std::get<Brine>(point.solution).ca;
        case PointField::Cl: return std::get<Brine>(point.solution).cl;
        case PointField::SO4: return std::get<Brine>(point.solution).so4;
        // The salinity is a float, which no double& can name, and the function shows in the
        // solution's type.
        case PointField::Function:
        case PointField::salinity_permil: break;
    }
    throw std::invalid_argument("value_of_field: not a field of a double of the point");
}

// The target has no PointField of its own and travels under P_bar; the flag keeps a message from
// naming the pressure instead.
std::string_view subject_name(const PointProblem& problem) {
    return problem.about_target ? target_field.name : field_name(problem.subject);
}

// The function is passed over without a word: the point's solution must already have the type that
// goes with it. The value is taken to be in the model's unit.
void set_field(Co2Conditions& point, PointField field, double value) {
    if (field == PointField::Function) return;
    if (field == PointField::salinity_permil) {
        // The cast rounds but does not check the range, so the value must be one that
        // narrow_to_real32 would take.
        std::get<Seawater>(point.solution).salinity_permil = static_cast<float>(value);
        return;
    }
    value_of_field(point, field) = value;
}

// Settles once what depends on the names alone. The order matters: the places come first, then the
// target, then the temperature and pressure pairs, and plan_functions last, since it builds on all
// of these.
PointReader::PointReader(std::span<const std::string_view> names, FieldNaming naming,
                         NumberDialect dialect)
    : naming_(naming), dialect_(dialect), names_(names.begin(), names.end()) {
    where_.fill(no_place);
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::optional<PointField> field = field_named(names_[i]);
        // An unknown name is no error, and its column gets no place. m_CO2 is among these, as it
        // is not in the table of fields; the next loop looks for it.
        if (!field) continue;
        std::size_t& place = where_[static_cast<std::size_t>(*field)];
        // The first column of a name keeps the place, and a repeat is noted beside it: the names
        // T_K, P_bar, t_k give the entry {2, 0}.
        if (place != no_place) {
            seconds_.push_back({i, place});
            continue;
        }
        place = i;
    }
    // This needs a loop of its own, because the test for a pressure column is right only when all
    // names have their places.
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (!same_field_name(names_[i], target_field.name)) continue;
        if (target_place_ == no_place) {
            target_place_ = i;
        } else if (place_of(PointField::P_bar) == no_place &&
                   place_of(PointField::P_MPa) == no_place) {
            // Beside a pressure a second m_CO2 is an earlier result like the first.
            seconds_.push_back({i, target_place_});
        }
    }
    // The names ask the inverse question only when m_CO2 stands without a pressure in either unit:
    // with T_K, P_bar and m_CO2 the flag stays false.
    saturation_ = target_place_ != no_place && place_of(PointField::P_bar) == no_place &&
                  place_of(PointField::P_MPa) == no_place;
    // Repeats of m_CO2 were added behind those of the fields, so the list needs sorting again.
    // Without this flag the loop above has added none.
    if (saturation_) {
        std::sort(seconds_.begin(), seconds_.end());
    }
    // Ends at the first pair with a problem, so trouble with the temperature hides trouble with
    // the pressure. conditions_ is then not set for the later pair, which is why plan_functions
    // tests the problems before it uses it.
    for (std::size_t q = 0; q < unit_pairs.size() && !quantity_problem_; ++q) {
        const auto [first, second] = unit_pairs[q];
        const std::size_t a = place_of(first);
        const std::size_t b = place_of(second);
        if (a != no_place && b != no_place) {
            // Names a column for the message: as the caller spelled it, or as the table spells it
            // with its number counted from 1, so that place 2 reads "T_C (column 3)".
            const auto at = [&](PointField field) {
                const std::size_t place = place_of(field);
                if (naming_ == FieldNaming::Field) return std::string(names_[place]);
                return std::string(field_name(field)) + " (column " + std::to_string(place + 1) + ")";
            };
            quantity_problem_ = problem(a, first, PointProblemKind::BothUnits,
                                        field_problem::both_units(at(first), at(second), first));
        } else if (a == no_place && b == no_place) {
            // The words stay empty because they depend on who asks: table_problem names a missing
            // column, read_cells what the row's function needs.
            quantity_problem_ = problem(place_of(PointField::Function), first,
                                        PointProblemKind::MissingField, {});
        }
        conditions_[q] = b != no_place && a == no_place ? second : first;
        // After the first pass the problem can only be one of temperature. The copy serves the
        // inverse question, for which a missing pressure is no mistake.
        if (q == 0) temperature_problem_ = quantity_problem_;
    }
    plan_functions();
}

// Gives nothing for an unknown name or for the second column of a field, since where_ keeps first
// places only. The place must be a real one: no_place would match the first absent field.
std::optional<PointField> PointReader::field_at(std::size_t place) const {
    for (std::size_t f = 0; f < point_field_count; ++f) {
        if (where_[f] == place) return static_cast<PointField>(f);
    }
    return std::nullopt;
}

// When the names ask the inverse question, only the temperature can be at fault here, as no
// pressure is expected. In the other cases, a missing function column included, the forward check
// answers.
std::optional<PointProblem> PointReader::saturation_table_problem() const {
    if (!saturation_ || place_of(PointField::Function) == no_place) return table_problem();
    if (!temperature_problem_) return std::nullopt;
    if (temperature_problem_->kind == PointProblemKind::BothUnits) return temperature_problem_;
    PointProblem missing = *temperature_problem_;
    missing.words = field_problem::missing_column(
        std::string(field_name(PointField::T_K)) + " or " + std::string(field_name(PointField::T_C)));
    return missing;
}

// Reports the first of these: no function column, a temperature problem, a pressure problem.
// Missing salt columns are left to read_cells, because which ones are needed depends on each row's
// function.
std::optional<PointProblem> PointReader::table_problem() const {
    if (place_of(PointField::Function) == no_place) {
        return problem(no_place, PointField::Function, PointProblemKind::MissingField,
                       field_problem::missing_column(field_name(PointField::Function)));
    }
    if (!quantity_problem_) return std::nullopt;
    if (quantity_problem_->kind == PointProblemKind::BothUnits) return quantity_problem_;
    // Worded on a copy, so that the kept problem stays without words for read_cells to fill in row
    // by row.
    PointProblem missing = *quantity_problem_;
    for (const auto& [first, second] : unit_pairs) {
        if (first == missing.subject) {
            missing.words = field_problem::missing_column(std::string(field_name(first)) +
                                                          " or " + std::string(field_name(second)));
        }
    }
    return missing;
}

// A field asked for: "a column m_NaCl" or "m_NaCl"; a quantity in either of its units,
// "T_K or T_C".
std::string PointReader::named(PointField field) const {
    std::string name(field_name(field));
    for (const auto& [first, second] : unit_pairs) {
        if (first == field) name += " or " + std::string(field_name(second));
    }
    return naming_ == FieldNaming::Column ? "a column " + name : name;
}

std::string PointReader::named_target() const {
    const std::string name(target_field.name);
    return naming_ == FieldNaming::Column ? "a column " + name : name;
}

PointProblem PointReader::problem(std::size_t place, PointField subject, PointProblemKind kind,
                                  std::string words) const {
    return PointProblem{place, subject, kind, std::move(words)};
}

// A value that a point's function does not read is a mistake (a seawater row given an NaCl
// molality), never to be dropped silently: those fields are to be empty, or zero.
void PointReader::plan_functions() {
    for (int function = 1; function <= 3; ++function) {
        FunctionPlan& plan = functions_[static_cast<std::size_t>(function - 1)];
        const std::span<const PointField> salt = salt_fields(function);
        // One missing field is enough, since read_cells refuses such a row before it uses the
        // lists. A table with Na and Cl but no other ion gives K for function 3.
        for (PointField field : salt) {
            if (place_of(field) == no_place) {
                plan.missing = field;
                break;
            }
        }
        // The pointers made below aim into this point, so its solution type is set first and must
        // not change afterwards: another type in the variant would leave them dangling.
        Co2Conditions& point = plan.point;
        point.solution = solution_of_function(function);
        // Sets one of the two pointers, the float's for the salinity and the double's for the
        // rest; read_cells tells the two apart by a null value pointer.
        const auto number = [&](PointField field) {
            NumberField read{place_of(field), field};
            if (field == PointField::salinity_permil) {
                read.salinity = &std::get<Seawater>(point.solution).salinity_permil;
            } else {
                read.value = &value_of_field(point, field);
            }
            return read;
        };
        // conditions_ is complete only without a quantity problem. With one, the list stays short,
        // but forward rows are refused before it is used.
        if (!quantity_problem_) {
            for (PointField field : conditions_) plan.read.push_back(number(field));
        }
        // Filled even when a pressure column stands beside the target; read_saturation then leaves
        // that pressure unread.
        if (!temperature_problem_ && target_place_ != no_place) {
            plan.read_saturation.push_back(number(conditions_[0]));
            // Read as a pressure in bar is, a plain decimal: the place the target takes.
            plan.read_saturation.push_back(
                NumberField{target_place_, PointField::P_bar, &target_, nullptr, true});
        }
        // Salt follows temperature and pressure, and this order decides which of several bad cells
        // is reported. Absent columns can be skipped, because plan.missing already refuses the
        // row.
        for (PointField field : salt) {
            if (place_of(field) != no_place) {
                plan.read.push_back(number(field));
                plan.read_saturation.push_back(number(field));
            }
        }
        // Collects the salt columns of the other functions: in a table with m_NaCl,
        // salinity_permil and Na, a row of function 1 must leave the last two empty or zero.
        for (PointField field : salt_field_order) {
            if (place_of(field) == no_place) continue;
            if (std::find(salt.begin(), salt.end(), field) != salt.end()) continue;
            plan.left_empty.push_back({place_of(field), field});
        }
    }
}

// The thorough way for one trimmed text. The value is written only when the number is good, and
// messages quote the text as it was typed, not the copy with its commas replaced.
std::optional<PointProblem> PointReader::read_number(std::string_view text,
                                                     const NumberField& read) {
    const std::size_t place = read.place;
    const PointField field = read.field;
    double* const to = read.value;
    float* const salinity_to = read.salinity;
    if (text.empty()) return problem(place, field, PointProblemKind::NoValue,
                                     std::string(field_problem::no_value));
    std::string_view number = text;
    if (dialect_.decimal_comma) {
        // A point too would leave 1.234,5 to a guess.
        if (text.find('.') != std::string_view::npos) {
            return problem(place, field, PointProblemKind::NotANumber,
                           shown(text) + " is not a number: with --decimal-comma the decimal "
                                         "mark is a comma");
        }
        // number becomes a view of this member, which must stay unchanged until the parse is done.
        // "1,5" turns into "1.5"; "1,2,3" turns into "1.2.3", which the parser refuses.
        decimal_point_text_.assign(text);
        std::replace(decimal_point_text_.begin(), decimal_point_text_.end(), ',', '.');
        number = decimal_point_text_;
    }
    // The salinity goes through the float parser, so a number that fits a double but not a float
    // is refused as too large.
    if (field == PointField::salinity_permil) {
        const ParsedNumber<float> salinity = parse_decimal_real32(number);
        if (salinity.error != NumberError::None) {
            return problem(place, field, PointProblemKind::NotANumber,
                           field_problem::number(salinity.error, text, field));
        }
        *salinity_to = salinity.value;
        return std::nullopt;
    }
    const ParsedNumber<double> value = read_field_number(field, number);
    if (value.error != NumberError::None) {
        std::string words = field_problem::number(value.error, text, field);
        // The hint appears only where the comma may have been meant as a decimal mark, as in
        // "298,15". It would mislead when commas separate the fields or the option is already on.
        if (!dialect_.decimal_comma && dialect_.separator != ',' &&
            text.find(',') != std::string_view::npos) {
            words += " (--decimal-comma reads a decimal comma)";
        }
        return problem(place, field, PointProblemKind::NotANumber, std::move(words));
    }
    *to = value.value;
    return std::nullopt;
}

// A number handed over as a double: read as its shortest text is, so that the unit rule
// works on the digits the number is written with (exact_unit_numbers.h).
std::optional<PointProblem> PointReader::read_number(const FieldCell& cell,
                                                     const NumberField& read) {
    switch (cell.kind) {
        case FieldCell::Kind::Text: return read_number(trimmed(cell.text), read);
        case FieldCell::Kind::Missing:
            return problem(read.place, read.field, PointProblemKind::NoValue,
                           std::string(field_problem::no_value));
        // For a refused cell, cell.text holds the words of the problem and not a value.
        case FieldCell::Kind::Refused:
            return problem(read.place, read.field, PointProblemKind::NotANumber,
                           std::string(cell.text));
        case FieldCell::Kind::Number: break;
    }
    const double x = cell.number;
    // Only a NaN differs from itself. It counts as an empty cell, and must be caught before the
    // next test, which would call it infinite.
    if (x != x) {
        return problem(read.place, read.field, PointProblemKind::NoValue,
                       std::string(field_problem::no_value));
    }
    // A finite number minus itself is exactly 0, while infinity minus infinity is NaN, which
    // compares unequal to 0.
    if (x - x != 0.0) {
        return problem(read.place, read.field, PointProblemKind::NotANumber,
                       std::string(field_problem::infinite_number));
    }
    if (read.field == PointField::salinity_permil) {
        // Rounded to single precision from the double, as the text of the number would be.
        const ParsedNumber<float> salinity = narrow_to_real32(x);
        if (salinity.error != NumberError::None) {
            return problem(read.place, read.field, PointProblemKind::NotANumber,
                           field_problem::number_words(salinity.error, cell.text,
                                                       FieldPrecision::Real32));
        }
        *read.salinity = salinity.value;
        return std::nullopt;
    }
    // The point keeps K and bar only, so the two unit variants are converted before they are
    // stored.
    if (read.field == PointField::T_C) {
        *read.value = kelvin_of_celsius(x);
        return std::nullopt;
    }
    if (read.field == PointField::P_MPa) {
        *read.value = bar_of_megapascal(x);
        return std::nullopt;
    }
    *read.value = x;
    return std::nullopt;
}

// An empty field, or a zero in any spelling (0, 0.0, -0, 0e5; 0,0 with a decimal comma):
// what a spreadsheet puts in the salt columns that a row does not use.
bool PointReader::is_zero(std::string_view text) {
    if (text.empty()) return true;
    if (dialect_.decimal_comma) {
        // The point is no decimal mark in this dialect, so "0.0" does not count as zero here, just
        // as read_number would refuse it.
        if (text.find('.') != std::string_view::npos) return false;
        decimal_point_text_.assign(text);
        std::replace(decimal_point_text_.begin(), decimal_point_text_.end(), ',', '.');
        text = decimal_point_text_;
    }
    // A text that is no number is not zero either, so a stray word in an unused salt column is
    // reported. A number too small for a double, such as 1e-400, reads as zero and passes.
    const ParsedNumber<double> value = parse_decimal(text);
    return value.error == NumberError::None && value.value == 0.0;
}

bool PointReader::is_zero(const FieldCell& cell) {
    switch (cell.kind) {
        case FieldCell::Kind::Text: return is_zero(trimmed(cell.text));
        case FieldCell::Kind::Missing: return true;
        case FieldCell::Kind::Refused: return false;
        // A NaN passes as an empty cell, as it does in read_number.
        case FieldCell::Kind::Number: return cell.number == 0.0 || cell.number != cell.number;
    }
    return false;
}

namespace {

// The function of a field's text: 1, 2 or 3, or 0 with the problem's words.
int function_of(std::string_view text, std::string& words) {
    if (text.empty()) {
        words = field_problem::no_value;
        return 0;
    }
    // Exactly one character is taken, so "1.0", "01" and "+1" are refused, although a cell that
    // holds the number 1.0 is accepted below.
    if (text.size() != 1 || text[0] < '1' || text[0] > '3') {
        words = field_problem::not_a_function(shown(text));
        return 0;
    }
    return text[0] - '0';
}

int function_of(const FieldCell& cell, std::string& words) {
    switch (cell.kind) {
        case FieldCell::Kind::Text: return function_of(trimmed(cell.text), words);
        case FieldCell::Kind::Missing: words = field_problem::no_value; return 0;
        case FieldCell::Kind::Refused: words = field_problem::not_a_function(cell.text); return 0;
        case FieldCell::Kind::Number: break;
    }
    const double x = cell.number;
    if (x != x) {
        words = field_problem::no_value;
        return 0;
    }
    // Comparing before the cast keeps fractions, infinities and numbers beyond int away from it;
    // converting the latter two would be undefined.
    if (x == 1.0 || x == 2.0 || x == 3.0) return static_cast<int>(x);
    words = field_problem::not_a_function(cell.text);
    return 0;
}

// These overloads let read_cells serve both kinds of cell: plain texts are trimmed here, while a
// FieldCell passes through and has its text trimmed when it is read.
std::string_view text_of(std::string_view text) { return trimmed(text); }
const FieldCell& text_of(const FieldCell& cell) { return cell; }

}  // namespace

// The order of checks decides which problem a row reports: function, temperature or pressure,
// target, missing salt field, bad values, then values the function does not read. The table must
// have a function column, and cells must reach every place the plans use. point is set only for a
// good row, but after a problem the plan's own point may be partly overwritten.
template <class Cell>
std::optional<PointProblem> PointReader::read_cells(std::span<const Cell> cells, bool saturation,
                                                    const Co2Conditions*& point) {
    const std::size_t function_place = place_of(PointField::Function);
    std::string words;
    const int function = function_of(text_of(cells[function_place]), words);
    if (function == 0) {
        // function_of reports through the words alone, so the kind is told from them, before they
        // are moved into the problem.
        const PointProblemKind kind = words == field_problem::no_value
                                          ? PointProblemKind::NoValue
                                          : PointProblemKind::NotAFunction;
        return problem(function_place, PointField::Function, kind, std::move(words));
    }
    if (const std::optional<PointProblem>& quantity =
            saturation ? temperature_problem_ : quantity_problem_) {
        PointProblem found = *quantity;
        if (found.kind == PointProblemKind::MissingField) {
            found.words = field_problem::needed(function, named(found.subject));
        }
        return found;
    }
    // There is no target cell to point at, so the problem is placed at the function cell that
    // calls for it.
    if (saturation && target_place_ == no_place) {
        PointProblem missing = problem(function_place, PointField::P_bar,
                                       PointProblemKind::MissingField,
                                       field_problem::needed(function, named_target()));
        missing.about_target = true;
        return missing;
    }
    FunctionPlan& plan = functions_[static_cast<std::size_t>(function - 1)];
    if (plan.missing) {
        return problem(function_place, *plan.missing, PointProblemKind::MissingField,
                       field_problem::needed(function, named(*plan.missing)));
    }
    // A good row writes each field on its list, so no value read from an earlier row is left among
    // them.
    for (const NumberField& read : saturation ? plan.read_saturation : plan.read) {
        const auto& cell = cells[read.place];
        if constexpr (std::is_same_v<Cell, std::string_view>) {
            // The common number at once; anything else (no value, a decimal comma, a text
            // that is no number) the long way, which says what is wrong.
            const std::string_view text = trimmed(cell);
            if (!text.empty() && !dialect_.decimal_comma) {
                if (read.value == nullptr) {
                    const ParsedNumber<float> salinity = parse_decimal_real32(text);
                    if (salinity.error == NumberError::None) {
                        *read.salinity = salinity.value;
                        continue;
                    }
                } else {
                    const ParsedNumber<double> value = read_field_number(read.field, text);
                    if (value.error == NumberError::None) {
                        *read.value = value.value;
                        continue;
                    }
                }
            }
        }
        if (auto found = read_number(text_of(cell), read)) {
            found->about_target = read.target;
            return found;
        }
    }
    // A seawater row may carry 0 or nothing under m_NaCl, but 0.5 there is refused, even though
    // the values it does read are good.
    for (const NumberField& other : plan.left_empty) {
        if (!is_zero(text_of(cells[other.place]))) {
            return problem(other.place, other.field, PointProblemKind::NotRead,
                           field_problem::not_read_in_row(function, other.field));
        }
    }
    point = &plan.point;
    return std::nullopt;
}

// An m_CO2 column, if there is one, is neither read nor checked on this path.
std::optional<PointProblem> PointReader::read(std::span<const std::string_view> texts,
                                              const Co2Conditions*& point) {
    return read_cells(texts, false, point);
}

std::optional<PointProblem> PointReader::read(std::span<const FieldCell> cells,
                                              const Co2Conditions*& point) {
    return read_cells(cells, false, point);
}

// Copies the temperature and solution from the plan's point and adds the target. The point's P_bar
// is left out because this path does not write it. One question_ serves all three functions, so
// the next good row replaces it, and a failed one leaves it and the caller's pointer alone.
template <class Cell>
std::optional<PointProblem> PointReader::read_question(std::span<const Cell> cells,
                                                       const Co2SaturationConditions*& question) {
    const Co2Conditions* point = nullptr;
    if (std::optional<PointProblem> found = read_cells(cells, true, point)) return found;
    question_.T_K = point->T_K;
    question_.solution = point->solution;
    question_.m_CO2 = target_;
    question = &question_;
    return std::nullopt;
}

std::optional<PointProblem> PointReader::read_saturation(
    std::span<const std::string_view> texts, const Co2SaturationConditions*& question) {
    return read_question(texts, question);
}

std::optional<PointProblem> PointReader::read_saturation(
    std::span<const FieldCell> cells, const Co2SaturationConditions*& question) {
    return read_question(cells, question);
}

}  // namespace karventolumis
