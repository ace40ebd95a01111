// The body of POST /api/co2 read event by event against the tree it was read from before
// (nlohmann's DOM with a callback refusing names given twice): the same points, or the same
// refusal (status, field, index and words), for well-formed bodies, for every kind of
// malformed one, and for every cut and one-byte change of a body of points.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "web/json_points.h"
#include "web/json_writer.h"
#include "web/point_results.h"

namespace karventolumis::web {
namespace {

// ---- The reference: the body parsed as a tree, then read object by object. ----

using nlohmann::json;

std::variant<PointInput, RequestError> reference_object(const json& object) {
    FieldTexts fields;
    for (const auto& [name, value] : object.items()) {
        std::string text;
        if (value.is_string()) {
            text = value.get<std::string>();
        } else if (value.is_number_unsigned()) {
            text = std::to_string(value.get<std::uint64_t>());
        } else if (value.is_number_integer()) {
            text = std::to_string(value.get<std::int64_t>());
        } else if (value.is_number_float()) {
            const double v = value.get<double>();
            if (!std::isfinite(v)) return request_error::infinite_number(name);
            text = shortest_text(v);
        } else {
            return request_error::not_text_or_number(name);
        }
        fields.push_back({name, std::move(text)});
    }
    return read_point(fields);
}

RequestError reference_at_index(RequestError error, std::size_t index) {
    error.message = "point " + std::to_string(index) + ": " + error.message;
    error.index = static_cast<long>(index);
    return error;
}

struct DuplicateName {
    std::string name;
    long index;
};

json reference_parse(std::string_view body) {
    std::vector<std::set<std::string>> open_objects;
    bool array_body = false;
    long points = 0;
    return json::parse(body, [&](int depth, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::array_start:
                if (depth == 0) array_body = true;
                break;
            case json::parse_event_t::object_start:
                open_objects.emplace_back();
                if (depth == 1 && array_body) ++points;
                break;
            case json::parse_event_t::object_end:
                open_objects.pop_back();
                break;
            case json::parse_event_t::key:
                if (!open_objects.back().insert(parsed.get<std::string>()).second)
                    throw DuplicateName{parsed.get<std::string>(), array_body ? points - 1 : -1};
                break;
            default:
                break;
        }
        return true;
    });
}

std::variant<PointsRequest, RequestError> reference_read(std::string_view body) {
    json document;
    try {
        document = reference_parse(body);
    } catch (const json::exception& e) {
        return request_error::bad_json(e.what());
    } catch (const DuplicateName& duplicate) {
        const RequestError error = request_error::duplicate_field(duplicate.name);
        return duplicate.index < 0 ? error : reference_at_index(error, static_cast<std::size_t>(duplicate.index));
    }
    PointsRequest request;
    if (document.is_object()) {
        auto point = reference_object(document);
        if (auto* error = std::get_if<RequestError>(&point)) return *error;
        request.points.push_back(std::get<PointInput>(std::move(point)));
        return request;
    }
    if (!document.is_array()) return request_error::not_a_point(0);
    if (document.size() > max_points_per_request) return request_error::too_many_points(document.size());
    request.is_array = true;
    for (std::size_t i = 0; i < document.size(); ++i) {
        if (!document[i].is_object()) return request_error::not_a_point(i);
        auto point = reference_object(document[i]);
        if (auto* error = std::get_if<RequestError>(&point)) return reference_at_index(*error, i);
        request.points.push_back(std::get<PointInput>(std::move(point)));
    }
    return request;
}

// ---- What a client can see of a reading: the refusal, or the answer of its points. ----

std::string seen(const std::variant<PointsRequest, RequestError>& read) {
    if (const auto* e = std::get_if<RequestError>(&read))
        return "refused " + std::to_string(e->http_status) + " field '" + e->field + "' index " +
               std::to_string(e->index) + ": " + e->message;
    const PointsRequest& r = std::get<PointsRequest>(read);
    std::string text = r.is_array ? "array " : "object ";
    text += results_json(r.points, evaluate_points(r.points));
    // The texts as given, which a table in the request's units writes.
    for (const PointInput& p : r.points) text += "\n" + p.T_text + " " + p.P_text;
    return text;
}

void expect_as_reference(const std::string& body) {
    EXPECT_EQ(seen(read_points_json(body)), seen(reference_read(body))) << "body: " << body.substr(0, 300);
}

std::string repeated(const std::string& item, std::size_t count) {
    std::string body = "[";
    for (std::size_t i = 0; i < count; ++i) body += (i ? "," : "") + item;
    return body + "]";
}

const std::string nacl = R"({"function":1,"T_K":"323.15","P_bar":"100","m_NaCl":"1"})";
const std::string sea = R"({"function":2,"T_C":25.37,"P_MPa":5,"salinity_permil":"35"})";
const std::string brine =
    R"({"function":3,"T_K":350,"P_bar":"200","Na":0.5,"K":"0.05","Mg":1e-1,"Ca":"0.02","Cl":"0.8","SO4":"0.05"})";

TEST(ReadPointsJson, AsTheTreeForEachKindOfBody) {
    std::string many_names = "{";
    for (int i = 0; i < 40; ++i) many_names += "\"n" + std::to_string(i) + "\":1,";
    const std::string many_names_twice = many_names + "\"n3\":2}";
    std::string names_to_the_limit = "{";
    for (int i = 0; i < 32; ++i) names_to_the_limit += "\"n" + std::to_string(i) + "\":1,";
    names_to_the_limit += "\"n0\":1}";
    many_names += "\"n40\":1}";
    const std::string bodies[] = {
        // well-formed points, one and many, and JSON numbers of every kind
        nacl, sea, brine, "[" + nacl + "," + sea + "," + brine + "]", "[]", " [ ] ", "\n" + nacl + "\t",
        R"({"function":"1","T_K":" 300 ","P_bar":-5,"m_NaCl":18446744073709551615})",
        R"({"function":1,"T_K":300,"P_bar":1,"m_NaCl":-9223372036854775808})",
        R"({"function":1,"T_K":300,"P_bar":1e-320,"m_NaCl":123456789012345678901234567890})",
        R"({"FUNCTION":1,"t_k":"300","p_bar":"1","M_NACL":"0"})",
        R"({"\u0066unction":1,"T_K":"300","P_bar":"1","m_NaCl":"0"})",
        // not JSON
        "", " ", "{", "[", "[1,", "nul", "{\"a\":}", "{} x", "[]]", "[1 2]", "{'a':1}", "{\"a\" 1}",
        "[1e400]", "{\"T_K\":-1e999}", "\"\\ud800\"", "[\"a\tb\"]", "[01]", "[" + nacl + ",]",
        std::string(1000, '[') + std::string(1000, ']'), std::string(500, '[') + "{\"a\":1,\"a\":2}",
        // not points
        "5", "\"x\"", "null", "true", "[1]", "[" + nacl + ",[1]]", "[" + nacl + ",7," + sea + "]", "[{}]", "{}",
        "[[" + nacl + "]]",
        // names given twice, at every depth, before and after other problems
        R"({"T_K":"1","T_K":"2"})", "[" + nacl + "," + nacl + R"(,{"a":1,"b":2,"a":3}])",
        R"({"function":{"a":1,"a":2}})", R"([[{"a":1,"a":1}]])", R"([1,{"a":1,"a":1}])",
        R"([{"a":1},2,{"b":{"c":1,"c":2}}])", R"({"a":1,"a":2, x)", R"({"a":x,"a":2})",
        R"([{"a":1,"a":1},7,{]])", R"({"T_K":"1","\u0054_K":"2"})", R"({"T_K":"1","t_k":"2"})",
        R"({"T_K":"1","b":{"T_K":"2"}})", many_names_twice, many_names,
        names_to_the_limit, "{\"a\":" + many_names_twice + "}", "[{\"a\":" + names_to_the_limit + "}]",
        "[{\"a\":" + many_names + "}]",
        // fields that are not texts or numbers, and problems in the order of the names
        R"({"function":1,"T_K":null,"P_bar":"1","m_NaCl":"0"})",
        R"({"function":1,"T_K":true,"P_bar":[1],"m_NaCl":{}})",
        R"({"function":1,"T_K":"300","P_bar":"1","m_NaCl":"0","A":null,"zz":1})",
        R"({"zz":1,"function":1,"T_K":"300","P_bar":"1","m_NaCl":"0","Zz":2})",
        R"({"function":1,"T_K":"300","T_C":"20","P_bar":"1","m_NaCl":"0"})",
        R"({"function":4,"T_K":"300","P_bar":"1","m_NaCl":"0"})",
        "[" + nacl + "," + nacl + R"(,{"function":1,"T_K":"x","P_bar":"1","m_NaCl":"0"},{"q":1}])",
        "[" + nacl + R"(,{"function":1,"T_K":"300","P_bar":"1","m_NaCl":"0","\u00ff\u0001":1}])",
        "[" + nacl + ",{\"function\":1,\"\xff\xfe\":1}]",
        // the number of points
        repeated("1", max_points_per_request + 1), repeated("{}", max_points_per_request + 1),
        repeated(nacl, max_points_per_request + 1) + " x", repeated(sea, max_points_per_request),
    };
    for (const std::string& body : bodies) expect_as_reference(body);
}

// Every prefix of a body of points, and every byte of it deleted or changed into one that
// means something in JSON: the syntax errors' words and positions, and whatever else the
// change makes of the points.
TEST(ReadPointsJson, AsTheTreeForEveryCutAndChangeOfABody) {
    const std::string body = "[" + nacl + ", " + sea + ",\n" + brine + "]";
    for (std::size_t n = 0; n <= body.size(); ++n) expect_as_reference(body.substr(0, n));
    for (std::size_t i = 0; i < body.size(); ++i) {
        expect_as_reference(body.substr(0, i) + body.substr(i + 1));
        for (const char c : std::string_view("{}[],:\"1x\\ -e.")) {
            std::string changed = body;
            changed[i] = c;
            expect_as_reference(changed);
        }
    }
}

}  // namespace
}  // namespace karventolumis::web
