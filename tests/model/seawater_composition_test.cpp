// Ion molalities of seawater from its salinity.

#include "model/seawater_composition.h"

#include <gtest/gtest.h>

#include "tests/model/model_expectations.h"

namespace karventolumis {
namespace {

using testing_support::relatively_near;
using testing_support::same_double;

// Expected molalities: tests/model/reference_values.py following the three steps with IEEE
// doubles (chl = S / 1.80655 and w = (1000 - S) / 1000 each rounded to single precision, then
// chl * ratio / w). Computing chl and w in double throughout instead changes the molalities by
// about 6e-8 relative (Na+ at 35 permil: 0x1.f0ce3dab9bed6p-2 becomes 0.4851617158...), so
// these rows pin the single-precision passage.
TEST(SeawaterComposition, MatchesTheSinglePrecisionRecipeExactly) {
    struct Row {
        float salinity_permil;
        BrineComposition expected;
    };
    const Row rows[] = {
        {10.0f,
         {0x1.14b851ff9021ap-3, 0x1.8212ee967b7c0p-9, 0x1.f78d6b2c6d2f5p-7, 0x1.8490d2dad648fp-9,
          0x1.42a66cf8b8755p-3, 0x1.0b09c4bba951bp-7}},
        {35.0f,
         {0x1.f0ce3dab9bed6p-2, 0x1.5a91000615da6p-7, 0x1.c405eafaaf61ep-5, 0x1.5ccd9d856b298p-7,
          0x1.21a2002ae55b0p-1, 0x1.df6c67c641beep-6}},
        {70.0f,
         {0x1.01c05515853a6p+0, 0x1.679bf59189a60p-6, 0x1.d508e39c67b69p-4, 0x1.69ee1fdea0bccp-6,
          0x1.2c887058ea935p+0, 0x1.f1775cc79bae3p-5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.salinity_permil);
        const BrineComposition c = seawater_composition(row.salinity_permil);
        EXPECT_TRUE(same_double(c.na, row.expected.na));
        EXPECT_TRUE(same_double(c.k, row.expected.k));
        EXPECT_TRUE(same_double(c.mg, row.expected.mg));
        EXPECT_TRUE(same_double(c.ca, row.expected.ca));
        EXPECT_TRUE(same_double(c.cl, row.expected.cl));
        EXPECT_TRUE(same_double(c.so4, row.expected.so4));
    }
}

TEST(SeawaterComposition, ZeroSalinityIsPureWater) {
    const BrineComposition c = seawater_composition(0.0f);
    for (const double m : {c.na, c.k, c.mg, c.ca, c.cl, c.so4}) EXPECT_TRUE(same_double(m, 0.0));
}

// Standard seawater of 35 permil holds about 0.486 mol/kg Na+ and 0.566 mol/kg Cl-
// (reference composition of seawater, per kg of water).
TEST(SeawaterComposition, StandardSeawaterHasItsKnownMajorIons) {
    const BrineComposition c = seawater_composition(35.0f);
    EXPECT_TRUE(relatively_near(c.na, 0.486, 0.005));
    EXPECT_TRUE(relatively_near(c.cl, 0.566, 0.005));
}

TEST(SeawaterComposition, KeepsTheChlorideToSodiumRatioAtEverySalinity) {
    const double ratio = widen(0.0281765f) / widen(0.0241655f);
    for (const float salinity : {0.001f, 1.0f, 10.0f, 35.0f, 70.0f, 500.0f}) {
        const BrineComposition c = seawater_composition(salinity);
        EXPECT_TRUE(relatively_near(c.cl / c.na, ratio, 1e-15)) << salinity;
    }
}

// The molalities grow as S / (1000 - S): doubling 35 permil multiplies them by
// (70 / 930) / (35 / 965) = 2.07527, not by 2.
TEST(SeawaterComposition, GrowsAsSalinityOverWaterFraction) {
    EXPECT_TRUE(relatively_near(seawater_composition(70.0f).na / seawater_composition(35.0f).na,
                                2.0752688172043, 1e-6));
}

TEST(SeawaterIonRatios, AreSinglePrecisionValuesInIonOrder) {
    for (const double r : seawater_ion_ratios) {
        EXPECT_TRUE(same_double(static_cast<double>(static_cast<float>(r)), r));
    }
    EXPECT_TRUE(same_double(coefficient(seawater_ion_ratios, 1), widen(0.0241655f)));
    EXPECT_TRUE(same_double(coefficient(seawater_ion_ratios, 5), widen(0.0281765f)));
    EXPECT_TRUE(same_double(coefficient(seawater_ion_ratios, 6), widen(0.0014575f)));
}

}  // namespace
}  // namespace karventolumis
