#include "web/json_points.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "web/point_results.h"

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

struct Member {
    FieldText field;
    ValueKind kind = ValueKind::Text;
};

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
        // come, it is refused as a text beyond them is.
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
        } else if (in_point_member()) {
            members_.back().kind = ValueKind::NotTextOrNumber;
        }
        open_.push_back(true);
        if (names_.size() < ++objects_open_) names_.emplace_back();
        names_[objects_open_ - 1].clear();
        return true;
    }

    bool key(std::string& name) {
        if (!names_[objects_open_ - 1].insert(name)) {
            // The index counts the objects of the array opened so far, as the check of names
            // has always counted them.
            duplicate_.emplace(request_error::duplicate_field(name));
            if (array_body_ && objects_in_array_ > 0) *duplicate_ = at_index(*duplicate_, objects_in_array_ - 1);
            return false;
        }
        if (collecting_ && open_.size() == point_depth_) members_.push_back({{name, {}}, ValueKind::Text});
        return true;
    }

    bool end_object() {
        if (collecting_ && open_.size() == point_depth_) {
            collecting_ = false;
            close_point();
        }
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
            members_.back().kind = ValueKind::NotTextOrNumber;
        }
        open_.push_back(false);
        return true;
    }

    bool end_array() {
        open_.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        syntax_.emplace(request_error::bad_json(error.what()));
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

    // Whether the value about to be read is a field's value in the point being gathered.
    bool in_point_member() const { return collecting_ && open_.size() == point_depth_; }

    bool scalar(ValueKind kind, const std::string& text) {
        if (is_item()) {
            not_a_point();
        } else if (in_point_member()) {
            Member& m = members_.back();
            m.kind = kind;
            m.field.text = text;
        }
        return true;
    }

    void not_a_point() {
        if (!problem_) problem_.emplace(request_error::not_a_point(items_ - 1));
    }

    // The fields in the order of their names, as a tree's object would hold them: the first
    // problem is that of the first field so ordered.
    void close_point() {
        std::sort(members_.begin(), members_.end(),
                  [](const Member& a, const Member& b) { return a.field.name < b.field.name; });
        fields_.clear();
        std::optional<RequestError> problem;
        for (Member& m : members_) {
            if (m.kind == ValueKind::NotTextOrNumber) {
                problem.emplace(request_error::not_text_or_number(m.field.name));
                break;
            }
            if (m.kind == ValueKind::NotFinite) {
                problem.emplace(request_error::too_large(m.field.name, false));
                break;
            }
            fields_.push_back(std::move(m.field));
        }
        members_.clear();
        if (!problem) {
            auto point = read_point(fields_);
            if (auto* p = std::get_if<PointInput>(&point)) {
                request_.points.push_back(std::move(*p));
                return;
            }
            problem.emplace(std::get<RequestError>(std::move(point)));
        }
        problem_.emplace(array_body_ ? at_index(std::move(*problem), items_ - 1) : std::move(*problem));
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
    std::vector<Member> members_;      // reused from point to point, as is fields_
    FieldTexts fields_;
    std::optional<RequestError> syntax_, duplicate_, problem_;
};

}  // namespace

std::variant<PointsRequest, RequestError> read_points_json(std::string_view body) {
    PointsReader reader(body);
    json::sax_parse(body.begin(), body.end(), &reader);
    return reader.result();
}

}  // namespace karventolumis::web
