#include "web/json_points.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "point_text/point_fields.h"
#include "web/json_writer.h"

namespace karventolumis::web {

namespace {

using nlohmann::json;

RequestError at_index(RequestError error, std::size_t index) {
    error.message = "point " + std::to_string(index) + ": " + error.message;
    error.index = static_cast<long>(index);
    return error;
}

// The names read so far in one open object. A point has a dozen names at most, compared
// one by one; an object of thousands (a hostile body) goes over to a tree, so that the
// check stays n log n.
class NameSet {
public:
    void clear() {
        few_.clear();
        many_.clear();
    }
    // False when the name was there already.
    bool insert(const std::string& name) {
        if (many_.empty()) {
            if (std::find(few_.begin(), few_.end(), name) != few_.end()) return false;
            if (few_.size() < few_limit) {
                few_.push_back(name);
                return true;
            }
            many_.insert(few_.begin(), few_.end());
        }
        return many_.insert(name).second;
    }

private:
    static constexpr std::size_t few_limit = 32;
    std::vector<std::string> few_;
    std::set<std::string> many_;
};

// What a field's JSON value is, as the point reads it: a text (a string, or a number's
// digits) or something it refuses.
enum class ValueKind { Text, NotTextOrNumber, NotFinite };

// The body read event by event (nlohmann's SAX interface), without a tree: each point's
// fields are gathered as texts and read as the point is closed. Every object's names are
// checked as they come, so that a name given twice is refused where it stands (before a
// later syntax error), and the problems after the parse come in the order a whole tree
// would have given them: the body not a point or an array, then too many points, then the
// first point with a problem.
class PointsReader {
public:
    explicit PointsReader(std::string_view body) {
        // Every point opens a brace: their count bounds the points, and the vector of points
        // is sized once instead of being moved at every doubling.
        const auto braces = static_cast<std::size_t>(std::count(body.begin(), body.end(), '{'));
        request_.points.reserve(std::min(braces, max_points_per_request));
    }

    // The nlohmann SAX interface. Returning false stops the parse.
    bool null() { return scalar(ValueKind::NotTextOrNumber, {}); }
    bool boolean(bool) { return scalar(ValueKind::NotTextOrNumber, {}); }
    bool number_integer(std::int64_t value) { return scalar(ValueKind::Text, std::to_string(value)); }
    bool number_unsigned(std::uint64_t value) { return scalar(ValueKind::Text, std::to_string(value)); }
    bool number_float(double value, const std::string&) {
        // The parser refuses a number beyond the doubles before it gets here; were one to
        // come, it is refused as infinite.
        if (!std::isfinite(value)) return scalar(ValueKind::NotFinite, {});
        return scalar(ValueKind::Text, shortest_text(value));
    }
    bool string(std::string& value) { return scalar(ValueKind::Text, value); }
    bool binary(json::binary_t&) { return scalar(ValueKind::NotTextOrNumber, {}); }

    bool start_object(std::size_t) {
        const bool item = is_item();
        if (open_.empty()) {
            collecting_ = true;
            point_depth_ = 1;
        } else if (item) {
            ++objects_in_array_;
            // Past the first problem, or past the number of points taken, the points are
            // only parsed: the answer is that problem.
            collecting_ = !problem_ && items_ <= max_points_per_request;
            point_depth_ = 2;
            item_duplicate_.reset();
        } else if (in_point_member()) {
            kinds_[used_ - 1] = ValueKind::NotTextOrNumber;
        }
        open_.push_back(true);
        if (names_.size() < ++objects_open_) names_.emplace_back();
        names_[objects_open_ - 1].clear();
        return true;
    }

    bool key(std::string& name) {
        const bool unique = collecting_ && open_.size() == point_depth_ ? new_point_name(name)
                                                                        : names_[objects_open_ - 1].insert(name);
        if (!unique) {
            // A name given twice in a point of an array makes that point malformed, as any
            // other problem of its fields: the rest of the array is still read.
            if (in_item_object()) {
                if (!item_duplicate_) item_duplicate_.emplace(request_error::duplicate_field(name));
                return true;
            }
            // The index counts the objects of the array opened so far, as the check of names
            // has always counted them.
            duplicate_.emplace(request_error::duplicate_field(name));
            if (array_body_ && objects_in_array_ > 0) *duplicate_ = at_index(*duplicate_, objects_in_array_ - 1);
            return false;
        }
        return true;
    }

    bool end_object() {
        if (collecting_ && open_.size() == point_depth_) {
            collecting_ = false;
            close_point();
        }
        if (array_body_ && open_.size() == 2) item_duplicate_.reset();
        open_.pop_back();
        --objects_open_;
        return true;
    }

    bool start_array(std::size_t) {
        if (open_.empty()) {
            array_body_ = true;
            request_.is_array = true;
        } else if (is_item()) {
            not_a_point();
        } else if (in_point_member()) {
            kinds_[used_ - 1] = ValueKind::NotTextOrNumber;
        }
        open_.push_back(false);
        return true;
    }

    bool end_array() {
        open_.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string& last_token, const nlohmann::detail::exception& error) {
        // A field's number beyond the doubles ends the parse (nlohmann cannot go on past it):
        // it is worded as the same digits in a string are, by the catalogue, and the body is
        // refused with it.
        constexpr int number_overflow = 406;
        if (error.id == number_overflow && in_point_member() && !item_duplicate_) {
            RequestError problem = number_problem(fields_[used_ - 1].name, last_token);
            syntax_.emplace(array_body_ ? at_index(std::move(problem), items_ - 1) : std::move(problem));
        } else {
            syntax_.emplace(request_error::bad_json(error.what()));
        }
        return false;
    }

    std::variant<PointsRequest, RequestError> result() {
        if (syntax_) return *syntax_;
        if (duplicate_) return *duplicate_;
        if (!array_body_) {
            if (problem_) return *problem_;
            if (request_.points.empty()) return request_error::not_a_point(0);
            return std::move(request_);
        }
        if (items_ > max_points_per_request) return request_error::too_many_points(items_);
        if (problem_) return *problem_;
        return std::move(request_);
    }

private:
    // Whether the value about to open or be read is an item of the body's array (counted).
    bool is_item() {
        if (!array_body_ || open_.size() != 1) return false;
        ++items_;
        return true;
    }

    // Whether the parse is inside an item of the body's array that is an object.
    bool in_item_object() const { return array_body_ && open_.size() >= 2 && open_[1]; }

    // The catalogue's words for a number that a field of a point cannot hold.
    static RequestError number_problem(const std::string& name, std::string_view text) {
        // A JSON number is a plain decimal: what the target cannot hold is only beyond the doubles.
        if (same_field_name(name, target_field.name)) return request_error::infinite_number(name);
        const auto field = field_named(name);
        if (!field) return request_error::unknown_field(name);
        if (*field == PointField::Function) return request_error::bad_function(name, text);
        const NumberError error = field_info(*field).precision == FieldPrecision::Real32
                                      ? parse_decimal_real32(text).error
                                      : read_field_number(*field, text).error;
        if (error == NumberError::None) return request_error::infinite_number(name);
        return request_error::bad_number(*field, name, error, text);
    }

    // Whether the value about to be read is a field's value in the point being gathered.
    bool in_point_member() const { return collecting_ && open_.size() == point_depth_; }

    bool scalar(ValueKind kind, const std::string& text) {
        if (is_item()) {
            not_a_point();
        } else if (in_point_member()) {
            kinds_[used_ - 1] = kind;
            fields_[used_ - 1].text = text;
        }
        return true;
    }

    void not_a_point() {
        if (!problem_) problem_.emplace(request_error::not_a_point(items_ - 1));
    }

    // A name of the point being gathered, and whether it is new: the point's fields are the
    // names read so far, compared one by one, until there are more than a point ever has.
    bool new_point_name(const std::string& name) {
        NameSet& many = names_[objects_open_ - 1];
        if (used_ < few_names) {
            for (std::size_t i = 0; i < used_; ++i) {
                if (fields_[i].name == name) return false;
            }
        } else {
            if (used_ == few_names) {
                for (std::size_t i = 0; i < used_; ++i) many.insert(fields_[i].name);
            }
            if (!many.insert(name)) return false;
        }
        // The fields are kept from point to point, their strings reused.
        if (used_ == fields_.size()) {
            fields_.emplace_back();
            kinds_.emplace_back();
        }
        fields_[used_].name = name;
        fields_[used_].text.clear();
        kinds_[used_] = ValueKind::Text;
        ++used_;
        return true;
    }

    void close_point() {
        if (item_duplicate_) {
            used_ = 0;
            request_.malformed.push_back({items_ - 1, std::move(*item_duplicate_)});
            return;
        }
        const std::span<const FieldText> fields(fields_.data(), used_);
        const bool texts = std::all_of(kinds_.begin(), kinds_.begin() + static_cast<std::ptrdiff_t>(used_),
                                       [](ValueKind k) { return k == ValueKind::Text; });
        used_ = 0;
        if (texts) {
            // A point read well reads the same in any order of its fields.
            auto point = read_point(fields);
            if (auto* p = std::get_if<PointInput>(&point)) {
                request_.points.push_back(std::move(*p));
                return;
            }
        }
        RequestError problem = first_problem(fields);
        if (array_body_) {
            request_.malformed.push_back({items_ - 1, std::move(problem)});
        } else {
            problem_.emplace(std::move(problem));
        }
    }

    // The problem of a point that has one, as a tree's object would give it: the fields in
    // the order of their names, the first that is not a text or a number, else the first
    // problem read_point finds in that order.
    RequestError first_problem(std::span<const FieldText> fields) const {
        std::vector<std::size_t> order(fields.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return fields[a].name < fields[b].name; });
        FieldTexts sorted;
        for (const std::size_t i : order) {
            if (kinds_[i] == ValueKind::NotTextOrNumber) return request_error::not_text_or_number(fields[i].name);
            if (kinds_[i] == ValueKind::NotFinite) return request_error::infinite_number(fields[i].name);
            sorted.push_back(fields[i]);
        }
        return std::get<RequestError>(read_point(sorted));
    }

    PointsRequest request_;
    std::vector<bool> open_;           // the open containers, true for an object
    std::vector<NameSet> names_;       // the names of each open object, innermost last
    std::size_t objects_open_ = 0;
    bool array_body_ = false;
    std::size_t items_ = 0;            // the items of the body's array so far
    std::size_t objects_in_array_ = 0;
    bool collecting_ = false;          // gathering the fields of a point
    std::size_t point_depth_ = 0;      // open containers while inside that point
    static constexpr std::size_t few_names = 32;
    FieldTexts fields_;                // the point's fields: the first used_
    std::vector<ValueKind> kinds_;     // and what their values are
    std::size_t used_ = 0;
    std::optional<RequestError> syntax_, duplicate_, problem_;
    std::optional<RequestError> item_duplicate_;  // the first name given twice in the item
};

}  // namespace

std::variant<PointsRequest, RequestError> read_points_json(std::string_view body) {
    PointsReader reader(body);
    json::sax_parse(body.begin(), body.end(), &reader);
    return reader.result();
}

}  // namespace karventolumis::web
