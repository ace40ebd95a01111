// The saturation pressure: what it answers on random questions of the three solutions
// (m(P_s) >= target > m(the double below), the solution undersaturated above P_s, the round
// trip P -> m(P) -> P_s), what it refuses and how the refusals read, the array entry against
// single calls, threads, and the valid pressure range against the checks.

#include "model/co2_saturation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "model/co2_fugacity.h"
#include "model/hydrate_pressure.h"
#include "model/water_vapor_pressure.h"
#include "point_text/refusal_notes.h"
#include "point_text/status_words.h"

// Fewer under the sanitizers, whose build runs every test many times slower.
#ifndef KARVENTOLUMIS_SATURATION_QUESTIONS
#define KARVENTOLUMIS_SATURATION_QUESTIONS 100000
#endif

namespace karventolumis {
namespace {

std::int64_t bits(double x) { return std::bit_cast<std::int64_t>(x); }
double up(double x) { return std::nextafter(x, 1e300); }
double down(double x) { return std::nextafter(x, 0.0); }

// The molality by the forward call; NaN where refused.
double m_at(double T_K, const Solution& solution, double P_bar) {
    const Co2Outcome o = evaluate_co2_outcome({T_K, P_bar, solution});
    return o.status == Co2Status::Ok ? o.molality : std::numeric_limits<double>::quiet_NaN();
}

// The ends of the range as the model's limits give them, independently of the library's
// search for them.
double top_of(double T_K) {
    double top = highest_pressure_bar;
    if (T_K <= hydrate_temperature_K) top = std::min(top, hydrate_pressure(T_K));
    return down(top);
}
double bottom_of(double T_K) { return up(water_vapor_pressure(T_K)); }

// The borders of the fugacity equation's regions inside the range, highest first.
std::vector<double> borders_of(double T_K) {
    const double P1 = fugacity_boundary_pressure(T_K);
    std::vector<double> borders;
    if (T_K <= static_cast<double>(435.1f) && 1001.0 < top_of(T_K)) borders.push_back(1001.0);
    if (P1 < top_of(T_K) && P1 > water_vapor_pressure(T_K)) borders.push_back(P1);
    return borders;
}

// ---------------------------------------------------------------------------------------
// Named questions: refusals and their words

struct NamedCase {
    const char* name;
    Co2SaturationConditions question;
    Co2SaturationStatus status;
    Co2TargetRefusal target_refusal;
    int stop_number;
    const char* note;  // exact; for the refusals that quote m, its start (up to the number)
    const char* note_end;
};

const NaClSolution water{0.0};
constexpr auto target = Co2SaturationStatus::Target;

const NamedCase named_cases[] = {
    {"T_at_the_lowest", {272.5, water, 0.5}, Co2SaturationStatus::Range, Co2TargetRefusal::None,
     0, "T_K at or below 272.5", ""},
    {"m_NaCl_at_4_5", {300.0, NaClSolution{4.5}, 0.5}, Co2SaturationStatus::Range,
     Co2TargetRefusal::None, 0, "m_NaCl at or above 4.5", ""},
    {"T_refused_before_the_target", {600.0, water, -1.0}, Co2SaturationStatus::Range,
     Co2TargetRefusal::None, 0, "T_K at or above 533.2", ""},
    {"nan_temperature_at_the_top", {std::nan(""), water, 0.5}, Co2SaturationStatus::MathStop,
     Co2TargetRefusal::None, 6101, "met at P_bar 2000.9999999999998", ""},
    {"salinity_1000", {300.0, Seawater{1000.0f}, 0.5}, Co2SaturationStatus::MathStop,
     Co2TargetRefusal::None, 6103, "met at P_bar 2000.9999999999998", ""},
    {"sulfate_overflow", {300.0, Brine{0, 0, 0, 0, 0, 1e5}, 0.5}, Co2SaturationStatus::MathStop,
     Co2TargetRefusal::None, 6203, "met at P_bar 2000.9999999999998", ""},
    {"target_zero", {323.15, water, 0.0}, target, Co2TargetRefusal::NotPositive, 0,
     "m_CO2 at or below 0", ""},
    {"target_negative", {323.15, water, -0.1}, target, Co2TargetRefusal::NotPositive, 0,
     "m_CO2 at or below 0", ""},
    {"target_nan", {323.15, water, std::nan("")}, target, Co2TargetRefusal::NotANumber, 0,
     "m_CO2 not a number", ""},
    {"target_above_the_top", {323.15, water, 10.0}, target, Co2TargetRefusal::AboveTop, 0,
     "m_CO2 above the solubility ", " at the highest pressure 2001 bar"},
    {"target_above_the_top_below_the_hydrate_pressure", {275.0, water, 10.0}, target,
     Co2TargetRefusal::AboveTop, 0, "m_CO2 above the solubility ",
     " at the highest pressure 15.2 bar"},
    // Seawater of 150 permil at 525 K: m peaks near 1830 bar (2.6073) above m at the top
    // (2.5917); a target between them is refused, though m reaches it lower down.
    {"past_the_maximum", {525.0, Seawater{150.0f}, 2.60}, target, Co2TargetRefusal::AboveTop,
     0, "m_CO2 above the solubility ", " at the highest pressure 2001 bar"},
    {"target_below_the_bottom", {323.15, water, 1e-300}, target, Co2TargetRefusal::AtBottom, 0,
     "m_CO2 at or below the solubility ", " at the lowest pressure 0.1229 bar"},
    // A negative chloride, which the checks do not read, makes m fall with pressure: at
    // 500 K m at the top is 3e-32, at the bottom 1e-21.
    {"falling_m_at_the_bottom", {500.0, Brine{4.4, 0, 0, 0, -200.0, 0}, 1e-32}, target,
     Co2TargetRefusal::AtBottom, 0, "m_CO2 at or below the solubility ",
     " at the lowest pressure 26.17 bar"},
    {"answered", {323.15, NaClSolution{1.0}, 0.5}, Co2SaturationStatus::Ok,
     Co2TargetRefusal::None, 0, "", ""},
};

class NamedQuestion : public testing::TestWithParam<NamedCase> {};

TEST_P(NamedQuestion, GivesItsStatusAndWords) {
    const NamedCase& c = GetParam();
    const Co2SaturationConditions& q = c.question;
    const Co2SaturationOutcome o = evaluate_co2_saturation(q);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.target_refusal, c.target_refusal);
    EXPECT_EQ(o.stop_number, c.stop_number);
    EXPECT_EQ(o.status == Co2SaturationStatus::Ok, !std::isnan(o.P_bar));
    const std::string note = saturation_note(o);
    if (*c.note_end == '\0') {
        EXPECT_EQ(note, c.note);
    } else {
        EXPECT_TRUE(note.starts_with(c.note) && note.ends_with(c.note_end)) << note;
    }
    // What a refused target quotes is what the forward call gives at the pressure quoted.
    if (o.target_refusal == Co2TargetRefusal::AboveTop) {
        EXPECT_EQ(o.met_P_bar, top_of(q.T_K));
        EXPECT_EQ(bits(o.met_m_CO2), bits(m_at(q.T_K, q.solution, top_of(q.T_K))));
        EXPECT_GT(q.m_CO2, o.met_m_CO2);
    }
    // The molality quoted reads back to the one met.
    if (o.target_refusal == Co2TargetRefusal::AboveTop ||
        o.target_refusal == Co2TargetRefusal::AtBottom) {
        const std::size_t start = std::string(c.note).size();
        const std::string number = note.substr(start, note.size() - start - std::string(c.note_end).size());
        EXPECT_EQ(bits(std::stod(number)), bits(o.met_m_CO2)) << number;
    }
    if (o.target_refusal == Co2TargetRefusal::AtBottom) {
        EXPECT_EQ(o.met_P_bar, bottom_of(q.T_K));
        EXPECT_EQ(bits(o.met_m_CO2), bits(m_at(q.T_K, q.solution, bottom_of(q.T_K))));
        EXPECT_GE(o.met_m_CO2, q.m_CO2);
    }
    if (o.status == Co2SaturationStatus::MathStop) {
        const Co2Outcome forward = evaluate_co2_outcome({q.T_K, o.met_P_bar, q.solution});
        EXPECT_EQ(forward.stop_number, o.stop_number);
        EXPECT_EQ(forward.stop_message, o.stop_message);
        EXPECT_EQ(status_text(o), status_text(forward));
    }
    if (o.status == Co2SaturationStatus::Range) {
        EXPECT_EQ(o.refusal.kind, check_co2_inputs({q.T_K, top_of(300.0), q.solution}).kind);
        EXPECT_EQ(status_word(status_code(o.status)), "range");
    }
    if (o.status == target) {
        EXPECT_EQ(status_text(o), "target");
    }
}

INSTANTIATE_TEST_SUITE_P(Saturation, NamedQuestion, testing::ValuesIn(named_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaturationNotes, SpeakInTheUnitsOfTheInput) {
    const InputUnits MPa{TemperatureUnit::Kelvin, PressureUnit::Megapascal};
    const Co2SaturationOutcome top = evaluate_co2_saturation({323.15, water, 10.0});
    EXPECT_TRUE(saturation_note(top, MPa).ends_with(" at the highest pressure 200.1 MPa"))
        << saturation_note(top, MPa);
    const Co2SaturationOutcome stop = evaluate_co2_saturation({300.0, Seawater{1000.0f}, 0.5});
    EXPECT_EQ(saturation_note(stop, MPa), "met at P_MPa 200.09999999999998");
    const Co2SaturationOutcome T = evaluate_co2_saturation({600.0, water, 0.5});
    EXPECT_EQ(saturation_note(T, {TemperatureUnit::Celsius, PressureUnit::Bar}),
              "T_C at or above 260.05");
}

// ---------------------------------------------------------------------------------------
// Random questions

enum class TargetKind { RoundTrip, InsideStep, NearLimit, PastMaximum, Perturbed };

struct RandomQuestion {
    Co2SaturationConditions question;
    TargetKind kind;
    double P;  // the pressure the target was taken at (RoundTrip, NearLimit, PastMaximum)
};

class Questions {
public:
    explicit Questions(std::uint64_t seed) : random_(seed) {}

    RandomQuestion next(int i) {
        for (;;) {
            RandomQuestion r = draw(i);
            if (r.question.m_CO2 > 0.0) return r;  // a pressure the checks refused: again
        }
    }

private:
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random_); }
    double log_uniform(double a, double b) { return std::exp(uniform(std::log(a), std::log(b))); }

    Solution solution(int i) {
        switch (i % 3) {
            case 0: {
                const double fixed[] = {0.0, 1.0, 4.0};
                const int pick = static_cast<int>(uniform(0.0, 4.0));
                return NaClSolution{pick < 3 ? fixed[pick] : uniform(0.0, 4.4)};
            }
            case 1: return Seawater{static_cast<float>(uniform(0.0, 150.0))};
            default: {
                // Rich in Mg, Ca or SO4 at times: those have a maximum below the top.
                const double na = uniform(0.0, 2.0), k = uniform(0.0, 0.1);
                const double mg = uniform(0.0, 0.6), ca = uniform(0.0, 0.6);
                const double so4 = uniform(0.0, 0.3);
                return Brine{na, k, mg, ca, std::max(0.0, na + k + 2 * (mg + ca) - 2 * so4), so4};
            }
        }
    }

    RandomQuestion draw(int i) {
        RandomQuestion r{{uniform(lowest_temperature_K, highest_temperature_K), solution(i), 0.0},
                         TargetKind::RoundTrip, 0.0};
        Co2SaturationConditions& q = r.question;
        const double bottom = bottom_of(q.T_K), top = top_of(q.T_K);
        const auto m = [&](double P) { return m_at(q.T_K, q.solution, P); };
        const int kind = static_cast<int>(uniform(0.0, 10.0));
        if (kind < 5) {
            r.P = log_uniform(bottom, top);
        } else if (kind == 5) {
            const std::vector<double> borders = borders_of(q.T_K);
            if (!borders.empty()) {
                const double b = borders[static_cast<std::size_t>(uniform(0.0, 1.0) * borders.size())];
                r.kind = TargetKind::InsideStep;
                q.m_CO2 = m(b) + uniform(0.0, 1.0) * (m(up(b)) - m(b));
                return r;
            }
            r.P = log_uniform(bottom, top);
        } else if (kind == 6) {
            // Within a few thousand doubles, or a millionth, of the vapour or hydrate limit.
            r.kind = TargetKind::NearLimit;
            const bool low = uniform(0.0, 1.0) < 0.5 || q.T_K > hydrate_temperature_K;
            const double end = low ? bottom : top;
            const auto ulps = static_cast<std::int64_t>(uniform(0.0, 4000.0));
            r.P = uniform(0.0, 1.0) < 0.5
                      ? std::bit_cast<double>(bits(end) + (low ? ulps : -ulps))
                      : end * (low ? 1.0 + uniform(0.0, 1e-6) : 1.0 - uniform(0.0, 1e-6));
        } else if (kind == 7) {
            // Near a maximum below the top: concentrated seawater or NaCl 2-3.4 at high T.
            r.kind = TargetKind::PastMaximum;
            q.T_K = uniform(515.0, highest_temperature_K);
            q.solution = uniform(0.0, 1.0) < 0.5
                             ? Solution{Seawater{static_cast<float>(uniform(120.0, 150.0))}}
                             : Solution{NaClSolution{uniform(2.0, 3.4)}};
            r.P = uniform(1000.0, top_of(q.T_K));
        } else {
            r.kind = TargetKind::Perturbed;
            r.P = log_uniform(bottom, top);
            q.m_CO2 = m(r.P) * (1.0 + uniform(-1e-3, 1e-3));
            return r;
        }
        q.m_CO2 = m(r.P);  // NaN where refused, and drawn again
        return r;
    }

    std::mt19937_64 random_;
};

// Counts of what the random questions met, so that a test that checks nothing fails.
struct Tally {
    int answered = 0, above_top = 0, at_bottom = 0, round_trips = 0, sampled = 0;
    int kinds[5] = {};
};

// m increases through `count` pressures from P to `end`: no maximum lies between.
bool rises(double T_K, const Solution& solution, double P, double end, int count) {
    double previous = m_at(T_K, solution, P);
    for (int j = 1; j <= count; ++j) {
        const double m = m_at(T_K, solution, P + (end - P) * j / count);
        if (!(m > previous)) return false;
        previous = m;
    }
    return true;
}

// Everything a single answer must satisfy.
void check_answer(const RandomQuestion& r, const Co2SaturationOutcome& o, std::mt19937_64& g,
                  Tally& tally) {
    const Co2SaturationConditions& q = r.question;
    const double t = q.m_CO2;
    const auto m = [&](double P) { return m_at(q.T_K, q.solution, P); };
    const double top = top_of(q.T_K);
    SCOPED_TRACE(testing::Message() << "T " << q.T_K << " target " << t << " solution "
                                    << q.solution.index() << " kind "
                                    << static_cast<int>(r.kind));
    ++tally.kinds[static_cast<int>(r.kind)];
    if (o.status == Co2SaturationStatus::Target) {
        if (o.target_refusal == Co2TargetRefusal::AboveTop) {
            ++tally.above_top;
            ASSERT_GT(t, m(top));
        } else {
            ++tally.at_bottom;
            ASSERT_EQ(o.target_refusal, Co2TargetRefusal::AtBottom);
            ASSERT_GE(m(bottom_of(q.T_K)), t);
        }
        return;
    }
    ASSERT_EQ(o.status, Co2SaturationStatus::Ok);
    ++tally.answered;
    const double Ps = o.P_bar;
    ASSERT_GE(m(Ps), t);
    ASSERT_LT(m(down(Ps)), t);
    ASSERT_GE(m(top), t);
    for (const double b : borders_of(q.T_K)) {
        if (b < Ps) continue;
        ASSERT_GE(m(b), t) << "lower side of " << b;
        ASSERT_GE(m(up(b)), t) << "upper side of " << b;
    }
    // Undersaturated above P_s, up to the staircase of the last places.
    if (Ps < top) {
        for (int j = 0; j < 3; ++j) {
            const double P = std::exp(std::uniform_real_distribution<double>(
                std::log(Ps), std::log(top))(g));
            if (P <= Ps) continue;
            ++tally.sampled;
            ASSERT_GE(m(P) * (1 + 1e-12), t) << "at " << P;
        }
    }
    // The round trip, where no border and no maximum lies between P and P_s.
    if (r.kind == TargetKind::RoundTrip || r.kind == TargetKind::NearLimit) {
        const double low = std::min(r.P, Ps), high = std::max(r.P, Ps);
        double piece_top = top;
        for (const double b : borders_of(q.T_K)) {
            if (b >= low && b < high) return;  // a step between them
            if (b >= high) piece_top = b;
        }
        if (!rises(q.T_K, q.solution, low, piece_top, 16)) return;
        // Near a maximum, though it lie past the top of the range, m is flat and its staircase
        // of the last places a band of more doubles: the band is about the staircase's
        // height over the slope. Where d ln m / d ln P falls below 0.05 (a few brines within
        // some 15 bar of the top), the band reaches some 760 doubles.
        const double elasticity = (m(r.P * (1 + 1e-6)) - m(r.P)) / (1e-6 * m(r.P));
        if (elasticity < 0.05) return;
        ++tally.round_trips;
        ASSERT_LE(std::llabs(bits(Ps) - bits(r.P)), 512) << "P " << r.P << " P_s " << Ps;
    }
}

TEST(SaturationPressure, AnswersRandomQuestionsOfTheThreeSolutions) {
    constexpr int count = KARVENTOLUMIS_SATURATION_QUESTIONS;
    Questions draw(20261218);
    std::vector<RandomQuestion> questions;
    questions.reserve(count);
    for (int i = 0; i < count; ++i) questions.push_back(draw.next(i));

    std::vector<Co2SaturationConditions> conditions;
    for (const RandomQuestion& r : questions) conditions.push_back(r.question);
    std::vector<Co2SaturationOutcome> in_array(questions.size());
    evaluate_co2_saturations(conditions, in_array);

    std::mt19937_64 g(7);
    Tally tally;
    long evaluations = 0;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const Co2SaturationOutcome o = evaluate_co2_saturation(questions[i].question);
        evaluations += o.evaluations;
        ASSERT_EQ(bits(in_array[i].P_bar), bits(o.P_bar)) << i;
        ASSERT_EQ(in_array[i].status, o.status) << i;
        ASSERT_EQ(in_array[i].target_refusal, o.target_refusal) << i;
        ASSERT_EQ(in_array[i].evaluations, o.evaluations) << i;
        ASSERT_NO_FATAL_FAILURE(check_answer(questions[i], o, g, tally));
    }
    // Each kind of target was drawn and each check met often enough to mean something.
    for (const int k : tally.kinds) EXPECT_GT(k, count / 50);
    EXPECT_GT(tally.answered, count * 9 / 10);
    EXPECT_GT(tally.round_trips, count / 3);
    EXPECT_GT(tally.sampled, count);
    EXPECT_GT(tally.above_top, 0);
    // The search's cost, with room: 25 evaluations a question on average.
    EXPECT_LT(static_cast<double>(evaluations) / count, 25.0);
}

TEST(SaturationPressure, TargetsInsideAnUpwardStepAreAnsweredAtTheBorder) {
    // At 340.1 K m rises by 4 % across P1: every target inside the step is first met,
    // decompressing, just above P1, and the pressures below do not matter.
    const double T = 340.0;
    const double P1 = fugacity_boundary_pressure(T);
    const double below = m_at(T, water, P1), above = m_at(T, water, up(P1));
    ASSERT_LT(below, above);
    for (const double share : {0.001, 0.3, 0.7, 1.0}) {
        const double t = below + share * (above - below);
        if (!(t > below)) continue;
        const Co2SaturationOutcome o = evaluate_co2_saturation({T, water, t});
        EXPECT_EQ(o.P_bar, up(P1)) << share;
    }
}

TEST(SaturationPressure, IsTheSameOnManyThreadsAtOnce) {
    Questions draw(99);
    std::vector<Co2SaturationConditions> qs;
    for (int i = 0; i < 300; ++i) qs.push_back(draw.next(i).question);
    std::vector<double> want;
    for (const auto& q : qs) want.push_back(evaluate_co2_saturation(q).P_bar);
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < qs.size(); ++i) {
                if (bits(evaluate_co2_saturation(qs[i]).P_bar) != bits(want[i])) ++mismatches[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    for (const int n : mismatches) EXPECT_EQ(n, 0);
}

TEST(SaturationPressure, ArraysOfADifferentSizeAreRefused) {
    std::vector<Co2SaturationConditions> qs(2);
    std::vector<Co2SaturationOutcome> os(1);
    EXPECT_THROW(evaluate_co2_saturations(qs, os), std::invalid_argument);
}

// ---------------------------------------------------------------------------------------
// The valid pressure range

struct RangeCase {
    const char* name;
    double T_K;
    Solution solution;
};

const RangeCase range_cases[] = {
    {"warm_water", 323.15, water},
    {"hot_brine", 520.0, Brine{1.0, 0.1, 0.2, 0.2, 1.8, 0.1}},
    {"below_the_hydrate_pressure", 275.0, Seawater{35.0f}},
    {"hydrate_above_2001_bar", 292.95, NaClSolution{1.0}},
    {"just_above_the_lowest_T", 272.50001, NaClSolution{2.0}},
};

class ValidRange : public testing::TestWithParam<RangeCase> {};

TEST_P(ValidRange, EndsWhereTheChecksTurn) {
    const RangeCase& c = GetParam();
    const Co2PressureRange r = valid_pressure_range(c.T_K, c.solution);
    ASSERT_EQ(r.status, Co2Status::Ok);
    EXPECT_EQ(r.lowest, bottom_of(c.T_K));
    EXPECT_EQ(r.highest, top_of(c.T_K));
    EXPECT_FALSE(check_co2_inputs({c.T_K, r.lowest, c.solution}));
    EXPECT_FALSE(check_co2_inputs({c.T_K, r.highest, c.solution}));
    EXPECT_EQ(check_co2_inputs({c.T_K, down(r.lowest), c.solution}).kind, InputRefusal::Vapor);
    EXPECT_TRUE(check_co2_inputs({c.T_K, up(r.highest), c.solution}));
}

INSTANTIATE_TEST_SUITE_P(Saturation, ValidRange, testing::ValuesIn(range_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ValidRange, RefusesWhatTheChecksRefuseAtAnyPressure) {
    const Co2PressureRange T = valid_pressure_range(540.0, water);
    EXPECT_EQ(T.status, Co2Status::Range);
    EXPECT_EQ(T.refusal.quantity, CheckedQuantity::T_K);
    EXPECT_TRUE(std::isnan(T.lowest) && std::isnan(T.highest));
    const Co2PressureRange salt = valid_pressure_range(300.0, Seawater{300.0f});
    EXPECT_EQ(salt.refusal.quantity, CheckedQuantity::SalinityNaClEquivalent);
    const Co2PressureRange stop = valid_pressure_range(300.0, Seawater{1000.0f});
    EXPECT_EQ(stop.status, Co2Status::MathStop);
    EXPECT_EQ(stop.stop_number, 6103);
}

// ---------------------------------------------------------------------------------------
// The valid temperature range at a pressure

struct TemperatureRangeCase {
    const char* name;
    double P_bar;
    Solution solution;
    InputRefusal below;  // what the checks say just below the lowest temperature
    InputRefusal above;  // and just above the highest
};

const TemperatureRangeCase temperature_range_cases[] = {
    {"one_bar_ends_at_boiling", 1.0, water, InputRefusal::Range, InputRefusal::Vapor},
    {"hundredth_of_a_bar", 0.01, NaClSolution{1.0}, InputRefusal::Range, InputRefusal::Vapor},
    {"twenty_bar_between_hydrate_and_boiling", 20.0, NaClSolution{1.0}, InputRefusal::Hydrate, InputRefusal::Vapor},
    {"hydrate_near_its_middle_branch", 60.0, Seawater{35.0f}, InputRefusal::Hydrate, InputRefusal::Range},
    {"high_pressure_brine", 1500.0, Brine{1.0, 0.1, 0.2, 0.2, 1.8, 0.1}, InputRefusal::Hydrate, InputRefusal::Range},
    {"just_below_the_top", down(2001.0), water, InputRefusal::Hydrate, InputRefusal::Range},
    {"within_the_hydrate_step_at_288_K", 685.0, water, InputRefusal::Hydrate, InputRefusal::Range},
    {"at_the_lower_side_of_the_step", hydrate_pressure(up(288.0)), water, InputRefusal::Hydrate, InputRefusal::Range},
    {"at_the_upper_side_of_the_step", hydrate_pressure(288.0), water, InputRefusal::Hydrate, InputRefusal::Range},
};

class ValidTemperatures : public testing::TestWithParam<TemperatureRangeCase> {};

TEST_P(ValidTemperatures, OneRunEndingWhereTheChecksTurn) {
    const TemperatureRangeCase& c = GetParam();
    const Co2TemperatureRange r = valid_temperature_range(c.P_bar, c.solution);
    ASSERT_EQ(r.status, Co2Status::Ok);
    ASSERT_LT(r.lowest, r.highest);
    EXPECT_EQ(check_co2_inputs({down(r.lowest), c.P_bar, c.solution}).kind, c.below);
    EXPECT_EQ(check_co2_inputs({up(r.highest), c.P_bar, c.solution}).kind, c.above);
    // Every temperature between the ends is admitted: the ends bound one run.
    constexpr int samples = 400;
    for (int i = 0; i <= samples; ++i) {
        const double T = r.lowest + (r.highest - r.lowest) * i / samples;
        ASSERT_FALSE(check_co2_inputs({std::clamp(T, r.lowest, r.highest), c.P_bar, c.solution})) << T;
    }
}

INSTANTIATE_TEST_SUITE_P(Saturation, ValidTemperatures, testing::ValuesIn(temperature_range_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ValidTemperatures, EndsAtTheVapourAndHydratePressures) {
    // 1 bar: water boils near 372.8 K; 20 bar: hydrate up to about 277 K at this salt, and
    // water boils near 485 K.
    const Co2TemperatureRange one = valid_temperature_range(1.0, water);
    EXPECT_EQ(one.lowest, up(lowest_temperature_K));
    EXPECT_LT(water_vapor_pressure(one.highest), 1.0);
    EXPECT_GE(water_vapor_pressure(up(one.highest)), 1.0);
    const Co2TemperatureRange twenty = valid_temperature_range(20.0, NaClSolution{1.0});
    EXPECT_GT(twenty.lowest, 275.0);
    EXPECT_LT(twenty.lowest, 283.0);
    EXPECT_LE(hydrate_pressure(down(twenty.lowest)), 20.0);
    EXPECT_GT(hydrate_pressure(twenty.lowest), 20.0);
    EXPECT_GT(twenty.highest, 480.0);
    EXPECT_LT(twenty.highest, 490.0);
    // Near the top of the range, the hydrate pressure reaches it just below 293 K.
    const double P = down(2001.0);
    const Co2TemperatureRange top = valid_temperature_range(P, water);
    EXPECT_LE(hydrate_pressure(down(top.lowest)), P);
    EXPECT_GT(hydrate_pressure(top.lowest), P);
    EXPECT_LT(top.lowest, hydrate_temperature_K);
}

TEST(ValidTemperatures, TheRunThatReachesTheTopWhereTheHydrateStepsDown) {
    // Between the two sides of the hydrate pressure's step at 288 K a sliver below 288 K is
    // admitted, 288 K itself too, and the double above refused: the range starts above it.
    constexpr double P = 685.0;
    ASSERT_GT(hydrate_pressure(288.0), P);
    ASSERT_LT(hydrate_pressure(up(288.0)), P);
    EXPECT_FALSE(check_co2_inputs({288.0, P, water}));
    EXPECT_EQ(check_co2_inputs({up(288.0), P, water}).kind, InputRefusal::Hydrate);
    const Co2TemperatureRange r = valid_temperature_range(P, water);
    ASSERT_EQ(r.status, Co2Status::Ok);
    EXPECT_GT(r.lowest, up(288.0));
    EXPECT_LT(r.lowest, 289.0);
}

struct EmptyTemperatureCase {
    const char* name;
    double P_bar;
    Solution solution;
    Co2Status status;
    CheckedQuantity quantity;
};

const EmptyTemperatureCase empty_temperature_cases[] = {
    {"negative_pressure", -5.0, water, Co2Status::Vapor, CheckedQuantity::P_bar},
    {"zero_pressure", 0.0, NaClSolution{1.0}, Co2Status::Vapor, CheckedQuantity::P_bar},
    {"below_the_coldest_vapour_pressure", 0.001, water, Co2Status::Vapor, CheckedQuantity::P_bar},
    {"top_of_the_range", 2001.0, water, Co2Status::Range, CheckedQuantity::P_bar},
    {"salt_beyond_the_range", 100.0, NaClSolution{5.0}, Co2Status::Range, CheckedQuantity::m_NaCl},
    {"seawater_without_water", 100.0, Seawater{1000.0f}, Co2Status::MathStop, CheckedQuantity::None},
};

class NoValidTemperature : public testing::TestWithParam<EmptyTemperatureCase> {};

TEST_P(NoValidTemperature, SaysWhichCheckRefusesThemAll) {
    const EmptyTemperatureCase& c = GetParam();
    const Co2TemperatureRange r = valid_temperature_range(c.P_bar, c.solution);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.refusal.quantity, c.quantity);
    EXPECT_TRUE(std::isnan(r.lowest) && std::isnan(r.highest));
    if (c.status == Co2Status::MathStop) {
        EXPECT_NE(r.stop_number, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Saturation, NoValidTemperature, testing::ValuesIn(empty_temperature_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace karventolumis
