/*
 * Turns the named texts of one point into checked conditions for the model, or into the first
 * problem found. The names are checked first, without looking at a value; then the texts go to a
 * PointReader, which reads the values and settles which question is asked. The reader is built
 * from the names alone and kept for each thread, so a run of points with the same names in the
 * same order builds it once. Place i means the same field in the request, in the reader and in a
 * reported problem.
 */
#include "web/point_input.h"

#include <algorithm>
#include <optional>

#include "point_text/field_problems.h"
#include "point_text/number_text.h"
#include "point_text/point_reader.h"
#include "point_text/trimmed_text.h"
#include "point_text/unit_text.h"
#include "web/point_fields.h"
#include "web/json_writer.h"

namespace karventolumis::web {

namespace {

// The reader of the last point's fields, kept while the next point has the same names in
// the same order (the points of an array, of a curve).
PointReader& reader_for(std::span<const FieldText> fields) {
    // Each thread keeps its own names and reader, so no lock is needed. The reference returned
    // holds until the next call on the same thread with other names, which destroys the reader.
    // The names are copies, because the fields belong to a request that may be gone by the next
    // call.
    thread_local std::vector<std::string> names;
    thread_local std::optional<PointReader> reader;
    const bool same = reader && names.size() == fields.size() &&
                      std::equal(names.begin(), names.end(), fields.begin(),
                                 [](const std::string& name, const FieldText& f) { return name == f.name; });
    if (!same) {
        // The old reader goes before the names change: if a step below throws, the next call finds
        // no reader and builds one, rather than matching new names to an old reader.
        reader.reset();
        names.clear();
        for (const FieldText& f : fields) names.push_back(f.name);
        const std::vector<std::string_view> views(names.begin(), names.end());
        reader.emplace(views, FieldNaming::Field);
    }
    return *reader;
}

RequestError request_error_of(const PointProblem& problem, std::span<const FieldText> fields) {
    const std::string_view name = fields[problem.field].name;
    switch (problem.kind) {
        case PointProblemKind::MissingField:
        case PointProblemKind::BothUnits:
            // These two kinds concern the set of fields and not the text of one, so their words
            // stand as they are; the other kinds are worded with the name of the field at fault.
            return {400, std::string(subject_name(problem)), problem.words};
        case PointProblemKind::NoValue:
        case PointProblemKind::NotAFunction:
        case PointProblemKind::NotANumber:
        case PointProblemKind::NotRead: break;
    }
    return {400, std::string(subject_name(problem)), field_problem::of_field(name, problem.words)};
}

}  // namespace

std::variant<PointInput, RequestError> read_point(std::span<const FieldText> fields) {
    std::array<bool, point_field_count> given{};
    // fields.size() stands for "not given", as no field has that place.
    std::size_t target = fields.size(), pressure = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldText& f = fields[i];
        if (same_field_name(f.name, target_field.name)) {
            if (target != fields.size()) return request_error::duplicate_field(f.name);
            target = i;
            continue;
        }
        const auto field = field_named(f.name);
        if (!field) return request_error::unknown_field(f.name);
        // The mark is for each field and not for each quantity, so T_K beside T_C passes here; two
        // units of one quantity are left to the reader, which has a problem kind for them.
        if (given[static_cast<std::size_t>(*field)]) return request_error::duplicate_field(f.name);
        given[static_cast<std::size_t>(*field)] = true;
        if (quantity_of(*field) == PointField::P_bar && pressure == fields.size()) pressure = i;
    }
    if (!given[static_cast<std::size_t>(PointField::Function)]) return request_error::missing_function();
    if (target != fields.size() && pressure != fields.size())
        return request_error::target_beside_pressure(fields[target].name, fields[pressure].name);

    PointReader& reader = reader_for(fields);
    // One place for each known field and one for the target. The loop above has refused repeated
    // and unknown names, so the fields cannot outnumber the places; that check must stay ahead of
    // this copy.
    std::array<std::string_view, point_field_count + 1> texts;
    for (std::size_t i = 0; i < fields.size(); ++i) texts[i] = fields[i].text;
    const std::span<const std::string_view> given_texts(texts.data(), fields.size());
    PointInput point;
    if (reader.saturation()) {
        const Co2SaturationConditions* question = nullptr;
        if (const auto problem = reader.read_saturation(given_texts, question)) {
            return request_error_of(*problem, fields);
        }
        point.saturation = true;
        // The reader hands out a pointer to its result, and the reader is used again for the next
        // point, so the value is copied here.
        point.question = *question;
        // The temperature and solution are repeated in the conditions so that the lines after this
        // branch serve both questions; the pressure is left unset.
        point.conditions.T_K = question->T_K;
        point.conditions.solution = question->solution;
        point.target_text = trimmed(fields[target].text);
    } else {
        const Co2Conditions* conditions = nullptr;
        if (const auto problem = reader.read(given_texts, conditions)) {
            return request_error_of(*problem, fields);
        }
        point.conditions = *conditions;
    }
    // The index counts the alternatives of the solution from 0 and functions count from 1: index 2
    // is function 3.
    point.function = static_cast<int>(point.conditions.solution.index()) + 1;
    point.units = reader.units();
    point.column_texts[0] = std::to_string(point.function);
    const auto text_of = [&](PointField field) { return trimmed(fields[reader.place_of(field)].text); };
    point.T_text = text_of(reader.temperature_field());
    // The table's texts in K and bar: a converted value by its shortest text.
    point.column_texts[static_cast<std::size_t>(PointField::T_K)] =
        reader.temperature_field() == PointField::T_C ? shortest_text(point.conditions.T_K)
                                                      : std::string(point.T_text);
    if (!point.saturation) {
        point.P_text = text_of(reader.pressure_field());
        point.column_texts[static_cast<std::size_t>(PointField::P_bar)] =
            reader.pressure_field() == PointField::P_MPa ? shortest_text(point.conditions.P_bar)
                                                         : std::string(point.P_text);
    }
    // Salt fields of other functions, which may be present with a zero or empty text, are not
    // copied, so their columns stay empty.
    for (const PointField field : salt_fields(point.function)) {
        point.column_texts[static_cast<std::size_t>(field)] = text_of(field);
    }
    return point;
}

}  // namespace karventolumis::web
