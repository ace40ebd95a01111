// The body of POST /api/co2 read event by event against the tree it was read from before
// (nlohmann's DOM with a callback refusing names given twice): the same points, or the same
// refusal (status, field, index and words), for well-formed bodies, for every kind of
// malformed one, and for every cut and one-byte change of a body of points. And the plain
// reader of common bodies against the event reader over the same bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "web/json_points.h"
#include "web/json_writer.h"
#include "web/plain_json_points.h"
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

// The tree of the body, and the first name given twice in each item of an array that is an
// object (that item is malformed; the rest is read on). A name given twice anywhere else
// ends the reading.
struct ReferenceTree {
    json document;
    std::map<std::size_t, std::string> item_duplicates;
};

ReferenceTree reference_parse(std::string_view body) {
    struct Open {
        bool object;
        std::set<std::string> names;
    };
    std::vector<Open> open;
    bool array_body = false;
    long points = 0;
    std::size_t items = 0;
    ReferenceTree tree;
    const auto item_starts = [&] {
        if (array_body && open.size() == 1) ++items;
    };
    tree.document = json::parse(body, [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::array_start:
                if (open.empty()) array_body = true;
                item_starts();
                open.push_back({false, {}});
                break;
            case json::parse_event_t::object_start:
                item_starts();
                if (array_body && open.size() == 1) ++points;
                open.push_back({true, {}});
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                open.pop_back();
                break;
            case json::parse_event_t::value:
                item_starts();
                break;
            case json::parse_event_t::key:
                if (!open.back().names.insert(parsed.get<std::string>()).second) {
                    if (array_body && open.size() >= 2 && open[1].object) {
                        tree.item_duplicates.emplace(items - 1, parsed.get<std::string>());
                        break;
                    }
                    throw DuplicateName{parsed.get<std::string>(), array_body ? points - 1 : -1};
                }
                break;
            default:
                break;
        }
        return true;
    });
    return tree;
}

std::variant<PointsRequest, RequestError> reference_read(std::string_view body) {
    ReferenceTree tree;
    try {
        tree = reference_parse(body);
    } catch (const json::exception& e) {
        return request_error::bad_json(e.what());
    } catch (const DuplicateName& duplicate) {
        const RequestError error = request_error::duplicate_field(duplicate.name);
        return duplicate.index < 0 ? error : reference_at_index(error, static_cast<std::size_t>(duplicate.index));
    }
    const json& document = tree.document;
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
        if (const auto duplicate = tree.item_duplicates.find(i); duplicate != tree.item_duplicates.end()) {
            request.malformed.push_back({i, request_error::duplicate_field(duplicate->second)});
            continue;
        }
        auto point = reference_object(document[i]);
        if (auto* error = std::get_if<RequestError>(&point)) {
            request.malformed.push_back({i, *error});
            continue;
        }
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
    text += results_json(r.points, evaluate_points(r.points), evaluate_saturations(r.points), r.malformed);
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

// Bodies of every kind: well-formed and not, points and not, names given twice, values that
// are no texts, the number of points.
std::vector<std::string> kinds_of_bodies() {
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
        // the saturation pressure: the target in place of the pressure, alone and among points
        R"({"function":"1","T_C":"60","m_NaCl":"1.5","m_CO2":"0.7"})",
        "[" + nacl + R"(,{"function":2,"T_K":300,"salinity_permil":35,"M_CO2":0.5},{"function":"1","T_K":"300","m_NaCl":"0","m_CO2":"-1"}])",
        R"([{"function":"1","T_K":"300","m_NaCl":"0","m_CO2":"0,5"},{"function":"1","T_K":"300","m_NaCl":"0","m_CO2":""}])",
        R"({"function":"1","T_K":"300","P_bar":"10","m_NaCl":"0","m_CO2":"0.5"})",
        R"({"function":"1","T_K":"300","m_NaCl":"0","m_CO2":"0.5","m_co2":"0.6"})",
        // not JSON
        "", " ", "{", "[", "[1,", "nul", "{\"a\":}", "{} x", "[]]", "[1 2]", "{'a':1}", "{\"a\" 1}",
        "[1e400]", "{\"a\":{\"T_K\":-1e999}}", "\"\\ud800\"", "[\"a\tb\"]", "[01]", "[" + nacl + ",]",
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
    return {std::begin(bodies), std::end(bodies)};
}

// The body of AsTheTreeForEveryCutAndChangeOfABody, and each change of it: a cut after n
// bytes, byte i deleted, or byte i changed into one that means something in JSON.
const std::string points_body = "[" + nacl + ", " + sea + ",\n" + brine + "]";
constexpr std::string_view meaningful_bytes = "{}[],:\"1x\\ -e.";

template <class Check>
void for_every_change(const Check& check) {
    for (std::size_t n = 0; n <= points_body.size(); ++n) check(points_body.substr(0, n));
    for (std::size_t i = 0; i < points_body.size(); ++i) {
        check(points_body.substr(0, i) + points_body.substr(i + 1));
        for (const char c : meaningful_bytes) {
            std::string changed = points_body;
            changed[i] = c;
            check(changed);
        }
    }
}

TEST(ReadPointsJson, AsTheTreeForEachKindOfBody) {
    for (const std::string& body : kinds_of_bodies()) expect_as_reference(body);
}

// A number beyond the doubles ends the parse: it is worded as the catalogue words the same
// digits in a string, quoted through the layer's cut, and so is every text of the body a
// message quotes.
TEST(ReadPointsJson, InputQuotedThroughTheLayersCut) {
    const std::string million_digits = "1234567" + std::string(1'000'000, '0');
    const std::string long_name(1'000'000, 'k');
    struct Case {
        const char* name;
        std::string body;
        std::string message;
        std::string field;
        long index;
    };
    const Case cases[] = {
        {"a million digits in T_K", R"({"function":1,"T_K":)" + million_digits + R"(,"P_bar":"1","m_NaCl":"0"})",
         R"(T_K: "1234567000000000000000000000000000000000..." is too large for double precision)", "T_K", -1},
        {"the number 1e400 as the string \"1e400\"", R"({"function":1,"T_K":"300","P_bar":1e400,"m_NaCl":"0"})",
         R"(P_bar: "1e400" is too large for double precision)", "P_bar", -1},
        {"below the doubles' range, in T_C", R"({"function":1,"t_c":-1e400,"P_bar":"1","m_NaCl":"0"})",
         R"(t_c: "-1e400" is too large for double precision)", "T_C", -1},
        {"in single precision", R"({"function":2,"T_K":"300","P_bar":"1","salinity_permil":1e400})",
         R"(salinity_permil: "1e400" is too large for single precision, in which the salinity is read)",
         "salinity_permil", -1},
        {"the function", R"({"function":1e400})", R"(function: "1e400" is no function: 1, 2 or 3)", "function", -1},
        {"a point of an array", "[" + nacl + R"(,{"function":1,"T_K":1e400,"P_bar":"1","m_NaCl":"0"}])",
         R"(point 1: T_K: "1e400" is too large for double precision)", "T_K", 1},
        {"an unknown name", R"({"function":1,")" + long_name + R"(":1e400})",
         R"(unknown field "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk..."; the fields are function, T_K or T_C, P_bar or P_MPa, m_NaCl, salinity_permil, Na, K, Mg, Ca, Cl, SO4; m_CO2 in place of the pressure asks the saturation pressure)",
         std::string(40, 'k') + "...", -1},
        {"an unknown name of a megabyte", R"({"function":1,"T_K":"300","P_bar":"1","m_NaCl":"0",")" + long_name + R"(":1})",
         R"(unknown field "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk..."; the fields are function, T_K or T_C, P_bar or P_MPa, m_NaCl, salinity_permil, Na, K, Mg, Ca, Cl, SO4; m_CO2 in place of the pressure asks the saturation pressure)",
         std::string(40, 'k') + "...", -1},
        {"a name of a megabyte, not a number", R"({")" + long_name + R"(":null})",
         std::string(40, 'k') + "... must be a number or a string holding one", std::string(40, 'k') + "...", -1},
        {"a string of a megabyte never closed", R"({"T_K":")" + long_name,
         "the request body is not valid JSON: [json.exception.parse_error.101] parse error at line 1, column "
         "1000009: syntax error while parsing value - invalid string: missing closing quote; last read: '\"" +
             std::string(39, 'k') + "...'",
         "", -1},
        {"a number of a million digits out of a point", "[" + million_digits + "]",
         "the request body is not valid JSON: [json.exception.out_of_range.406] number overflow parsing '" +
             std::string("1234567") + std::string(33, '0') + "...'",
         "", -1},
    };
    for (const Case& c : cases) {
        const auto read = read_points_json(c.body);
        const auto* error = std::get_if<RequestError>(&read);
        ASSERT_NE(error, nullptr) << c.name;
        EXPECT_EQ(error->http_status, 400) << c.name;
        EXPECT_EQ(error->message, c.message) << c.name;
        EXPECT_EQ(error->field, c.field) << c.name;
        EXPECT_EQ(error->index, c.index) << c.name;
    }
}

// An array's points that cannot be read are answered malformed in their places, with the
// words and field a single point's 400 has, and the others are computed; a body that is not
// an array of objects is still refused whole.
TEST(ReadPointsJson, MalformedPointsOfAnArrayInTheirPlaces) {
    const std::string bad_text = R"({"function":1,"T_K":"30x0","P_bar":"100","m_NaCl":"1"})";
    const std::string twice = R"({"function":1,"T_K":"300","T_K":"301","P_bar":"100","m_NaCl":"1"})";
    const std::string not_read = R"({"function":1,"T_K":"300","P_bar":"100","m_NaCl":"1","Na":"1"})";
    const std::string body = "[" + bad_text + "," + nacl + "," + twice + "," + not_read + "," + sea + "]";
    const auto read = read_points_json(body);
    ASSERT_TRUE(std::holds_alternative<PointsRequest>(read)) << seen(read);
    const PointsRequest& request = std::get<PointsRequest>(read);
    ASSERT_EQ(request.points.size(), 2u);
    const auto answer = json::parse(results_json(request.points, evaluate_points(request.points), evaluate_saturations(request.points), request.malformed));
    ASSERT_EQ(answer.size(), 5u);
    const json malformed[] = {
        {{"status", "malformed"}, {"note", "T_K: \"30x0\" is not a plain decimal number"}, {"field", "T_K"}, {"m_CO2", nullptr}},
        {{"status", "malformed"}, {"note", "T_K is given more than once"}, {"field", "T_K"}, {"m_CO2", nullptr}},
        {{"status", "malformed"}, {"note", "Na: function 1 does not read Na; leave it empty"}, {"field", "Na"}, {"m_CO2", nullptr}},
    };
    EXPECT_EQ(answer[0], malformed[0]);
    EXPECT_EQ(answer[1]["status"], "ok");
    EXPECT_EQ(answer[1]["T_K"], "323.15");
    EXPECT_EQ(answer[2], malformed[1]);
    EXPECT_EQ(answer[3], malformed[2]);
    EXPECT_EQ(answer[4]["status"], "ok");
    EXPECT_EQ(answer[4]["salinity_permil"], "35");
    // The same words as a single point's refusal.
    const auto single = read_points_json(bad_text);
    ASSERT_TRUE(std::holds_alternative<RequestError>(single));
    EXPECT_EQ(std::get<RequestError>(single).message, malformed[0]["note"]);

    // Malformed at the ends, and every point malformed.
    const auto ends = read_points_json("[" + bad_text + "," + nacl + "," + bad_text + "]");
    const PointsRequest& e = std::get<PointsRequest>(ends);
    const auto ends_answer = json::parse(results_json(e.points, evaluate_points(e.points), evaluate_saturations(e.points), e.malformed));
    ASSERT_EQ(ends_answer.size(), 3u);
    EXPECT_EQ(ends_answer[0]["status"], "malformed");
    EXPECT_EQ(ends_answer[1]["status"], "ok");
    EXPECT_EQ(ends_answer[2]["status"], "malformed");
    const auto all = read_points_json("[" + bad_text + "," + twice + "]");
    const PointsRequest& a = std::get<PointsRequest>(all);
    EXPECT_EQ(json::parse(results_json(a.points, evaluate_points(a.points), evaluate_saturations(a.points), a.malformed)).size(), 2u);

    const struct {
        const char* name;
        std::string body;
    } refused[] = {
        {"one malformed object", bad_text}, {"not JSON", "[" + nacl + ","}, {"an item not an object", "[" + nacl + ",7]"},
    };
    for (const auto& c : refused) EXPECT_TRUE(std::holds_alternative<RequestError>(read_points_json(c.body))) << c.name;
}

// Every prefix of a body of points, and every byte of it deleted or changed into one that
// means something in JSON: the syntax errors' words and positions, and whatever else the
// change makes of the points.
TEST(ReadPointsJson, AsTheTreeForEveryCutAndChangeOfABody) {
    for_every_change([](const std::string& body) { expect_as_reference(body); });
}

// ---- The plain reader against nlohmann's, over the same bodies. ----

// The plain reader's points are the event reader's; returns whether it read the body.
bool expect_plain_as_events(const std::string& body) {
    const auto plain = read_plain_points_json(body);
    if (!plain) return false;
    EXPECT_EQ(seen(*plain), seen(read_points_json_by_events(body))) << "body: " << body.substr(0, 300);
    return true;
}

TEST(ReadPlainPointsJson, TheEventReadersPointsOrNone) {
    std::size_t read = 0, bodies = 0;
    for (const std::string& body : kinds_of_bodies()) {
        read += expect_plain_as_events(body);
        ++bodies;
    }
    for_every_change([&](const std::string& body) {
        read += expect_plain_as_events(body);
        ++bodies;
    });
    // Both ways taken: plain bodies read here, the others left to the event reader.
    EXPECT_GT(read, 100u);
    EXPECT_LT(read, bodies);
}

// Which bodies are plain: read here (to the event reader's points, checked above), or left
// to the event reader, which alone words problems and reads the rest of the grammar.
TEST(ReadPlainPointsJson, PlainBodiesOnly) {
    const struct {
        const char* name;
        std::string body;
        bool plain;
    } cases[] = {
        {"a point of strings", nacl, true},
        {"an array of the three functions, JSON numbers among them", points_body, true},
        {"an empty array, blanks around", " [ ] ", true},
        {"integers and fractions, -0", R"({"function":1,"T_K":300,"P_bar":-0,"m_NaCl":-0.0e0})", true},
        {"an integer of 18 digits", R"({"function":1,"T_K":"300","P_bar":"1","m_NaCl":123456789012345678})", true},
        {"an integer of 19 digits", R"({"function":1,"T_K":"300","P_bar":"1","m_NaCl":1234567890123456789})", false},
        {"a number below the doubles", R"({"function":1,"T_K":"300","P_bar":"1","m_NaCl":1e-400})", false},
        {"a number past the doubles", R"({"function":1,"T_K":"300","P_bar":"1","m_NaCl":1e400})", false},
        {"an escape", R"({"function":1,"T_K":"3\u00300","P_bar":"1","m_NaCl":"0"})", false},
        {"a byte past ASCII", R"({"function":1,"T_K":"300)" "\xc2\xa0" R"(","P_bar":"1","m_NaCl":"0"})", false},
        {"null", R"({"function":1,"T_K":null,"P_bar":"1","m_NaCl":"0"})", false},
        {"a malformed point of an array", "[" + nacl + R"(,{"function":1,"T_K":"30x0","P_bar":"1","m_NaCl":"0"}])", false},
        {"a name given twice", R"({"function":1,"T_K":"300","T_K":"300","P_bar":"1","m_NaCl":"0"})", false},
        {"no point", "{}", false},
        {"a text after the body", nacl + " x", false},
        {"a number of points past the limit", repeated(nacl, max_points_per_request + 1), false},
        {"the number of points at the limit", repeated(nacl, max_points_per_request), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_plain_points_json(c.body).has_value(), c.plain) << c.name;
        // Whichever reads it, the answer is the event reader's.
        EXPECT_EQ(seen(read_points_json(c.body)), seen(read_points_json_by_events(c.body))) << c.name;
    }
}

}  // namespace
}  // namespace karventolumis::web
