#include "web/point_input.h"

#include <array>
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

// Readers of the names seen last, each kept while points come with the same names in the
// same order: the points of an array (of a few functions, each with its own salt fields),
// of a curve. A reader is made only for names that name each field once, with a function,
// so the names of a point that match one need no further check.
class KnownReaders {
public:
    // The reader of these names, if they are known.
    template <class Field>
    PointReader* find(std::span<const Field> fields) {
        for (std::size_t k = 0; k < kept; ++k) {
            // The names of the point before first: an array of one kind of point finds them at once.
            const std::size_t at = (last_ + k) % kept;
            if (entries_[at].same(fields)) {
                last_ = at;
                return &*entries_[at].reader;
            }
        }
        return nullptr;
    }

    // A reader for new names, in place of the one made longest ago.
    template <class Field>
    PointReader& add(std::span<const Field> fields) {
        Entry& entry = entries_[next_];
        last_ = next_;
        next_ = (next_ + 1) % kept;
        entry.reader.reset();
        entry.names.clear();
        for (const Field& f : fields) entry.names.emplace_back(f.name);
        const std::vector<std::string_view> views(entry.names.begin(), entry.names.end());
        entry.reader.emplace(views, FieldNaming::Field);
        return *entry.reader;
    }

private:
    struct Entry {
        std::vector<std::string> names;
        std::optional<PointReader> reader;  // reads views of `names`: an entry never moves

        template <class Field>
        bool same(std::span<const Field> fields) const {
            return reader && names.size() == fields.size() &&
                   std::equal(names.begin(), names.end(), fields.begin(),
                              [](const std::string& name, const Field& f) { return name == f.name; });
        }
    };
    static constexpr std::size_t kept = 8;
    std::array<Entry, kept> entries_;
    std::size_t last_ = 0, next_ = 0;
};

// The names checked as a request's point needs them: each a field or the target m_CO2, none
// twice, a function among them, not both the target and a pressure; the reader of them.
template <class Field>
std::variant<PointReader*, RequestError> reader_for(std::span<const Field> fields) {
    thread_local KnownReaders known;
    if (PointReader* reader = known.find(fields)) return reader;
    std::array<bool, point_field_count> given{};
    std::size_t target = fields.size(), pressure = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        if (same_field_name(f.name, target_field.name)) {
            if (target != fields.size()) return request_error::duplicate_field(f.name);
            target = i;
            continue;
        }
        const auto field = field_named(f.name);
        if (!field) return request_error::unknown_field(f.name);
        if (given[static_cast<std::size_t>(*field)]) return request_error::duplicate_field(f.name);
        given[static_cast<std::size_t>(*field)] = true;
        if (quantity_of(*field) == PointField::P_bar && pressure == fields.size()) pressure = i;
    }
    if (!given[static_cast<std::size_t>(PointField::Function)]) return request_error::missing_function();
    if (target != fields.size() && pressure != fields.size())
        return request_error::target_beside_pressure(fields[target].name, fields[pressure].name);
    return &known.add(fields);
}

template <class Field>
RequestError request_error_of(const PointProblem& problem, std::span<const Field> fields) {
    const std::string_view name = fields[problem.field].name;
    switch (problem.kind) {
        case PointProblemKind::MissingField:
        case PointProblemKind::BothUnits:
            return {400, std::string(subject_name(problem)), problem.words};
        case PointProblemKind::NoValue:
        case PointProblemKind::NotAFunction:
        case PointProblemKind::NotANumber:
        case PointProblemKind::NotRead: break;
    }
    return {400, std::string(subject_name(problem)), field_problem::of_field(name, problem.words)};
}

template <class Field>
std::variant<PointInput, RequestError> read_fields(std::span<const Field> fields) {
    auto found = reader_for(fields);
    if (auto* error = std::get_if<RequestError>(&found)) return std::move(*error);
    PointReader& reader = *std::get<PointReader*>(found);
    std::array<std::string_view, point_field_count + 1> texts;  // the fields and the target
    for (std::size_t i = 0; i < fields.size(); ++i) texts[i] = fields[i].text;
    const std::span<const std::string_view> given_texts(texts.data(), fields.size());
    PointInput point;
    if (reader.saturation()) {
        const Co2SaturationConditions* question = nullptr;
        if (const auto problem = reader.read_saturation(given_texts, question)) {
            return request_error_of(*problem, fields);
        }
        point.saturation = true;
        point.question = *question;
        point.conditions.T_K = question->T_K;
        point.conditions.solution = question->solution;
        point.target_text = trimmed(fields[reader.target_place()].text);
    } else {
        const Co2Conditions* conditions = nullptr;
        if (const auto problem = reader.read(given_texts, conditions)) {
            return request_error_of(*problem, fields);
        }
        point.conditions = *conditions;
    }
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
    for (const PointField field : salt_fields(point.function)) {
        point.column_texts[static_cast<std::size_t>(field)] = text_of(field);
    }
    return point;
}

}  // namespace

std::variant<PointInput, RequestError> read_point(std::span<const FieldText> fields) { return read_fields(fields); }

std::variant<PointInput, RequestError> read_point(std::span<const FieldView> fields) { return read_fields(fields); }

}  // namespace karventolumis::web
