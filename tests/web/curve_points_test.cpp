// The points of a curve: one field as START:END:STEP, exact decimal steps, bounded.
#include <gtest/gtest.h>

#include "web/curve_points.h"

namespace karventolumis::web {
namespace {

// Starts from a complete set of fields and replaces the text of one. T_C is not among them, so it
// takes the place of T_K at index 1 and the two never appear together.
FieldTexts nacl_with(const char* name, const char* text) {
    FieldTexts f = {{"function", "1"}, {"T_K", "300"}, {"P_bar", "10"}, {"m_NaCl", "0"}};
    for (FieldText& t : f) {
        if (t.name == name) t.text = text;
    }
    if (std::string_view(name) == "T_C") f[1] = {"T_C", text};
    return f;
}

// An error becomes a single element, so a failed comparison prints its message.
std::vector<std::string> xs(const FieldTexts& f) {
    auto r = read_curve(f);
    if (auto* e = std::get_if<RequestError>(&r)) return {"error: " + e->message};
    return std::get<CurvePoints>(r).x;
}

TEST(CurvePoints, StepsFromStartTowardEnd) {
    using V = std::vector<std::string>;
    // The texts must be exact: adding 0.1 three times in binary doubles would give
    // 0.30000000000000004.
    EXPECT_EQ(xs(nacl_with("m_NaCl", "0:0.5:0.1")), (V{"0", "0.1", "0.2", "0.3", "0.4", "0.5"}));
    // The next step, 0.5, would pass 0.45, so the end itself is not a point.
    EXPECT_EQ(xs(nacl_with("m_NaCl", "0:0.45:0.1")), (V{"0", "0.1", "0.2", "0.3", "0.4"}));
    EXPECT_EQ(xs(nacl_with("P_bar", "100:70:-10")), (V{"100", "90", "80", "70"}));
    EXPECT_EQ(xs(nacl_with("P_bar", "5:5:1")), (V{"5"}));
    EXPECT_EQ(xs(nacl_with("T_C", "-10:10:10")), (V{"-10", "0", "10"}));
    const auto c = std::get<CurvePoints>(read_curve(nacl_with("T_C", "-10:10:10")));
    // Celsius is turned into kelvin: -10 + 273.15 = 263.15.
    EXPECT_EQ(c.points[0].column_texts[1], "263.15");
    EXPECT_EQ(c.points[0].conditions.T_K, 263.15);
    EXPECT_EQ(c.points[1].conditions.T_K, 273.15);
    // Both ends count, giving 2000 steps and 2001 points; "1:2002:1" below is one too many.
    EXPECT_EQ(xs(nacl_with("P_bar", "1:2001:1")).size(), max_curve_points);
}

TEST(CurvePoints, RefusesRangesItCannotStep) {
    const char* ranges[] = {"1:2002:1", "1:10:0", "10:1:1", "1:10", "1:10:1:1", "1:x:1", "a:b:c", "1:1e40:1e-10"};
    for (const char* range : ranges) {
        auto r = read_curve(nacl_with("P_bar", range));
        ASSERT_TRUE(std::holds_alternative<RequestError>(r)) << range;
        EXPECT_EQ(std::get<RequestError>(r).http_status, 400) << range;
    }
    EXPECT_TRUE(std::holds_alternative<RequestError>(read_curve(nacl_with("P_bar", "10"))));
    // The function field cannot be the one that is stepped.
    EXPECT_TRUE(std::holds_alternative<RequestError>(read_curve(nacl_with("function", "1:3:1"))));
}

}  // namespace
}  // namespace karventolumis::web
