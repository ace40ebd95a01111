#pragma once
// Temperatures and pressures handed over as doubles in degrees Celsius or megapascal (a
// numpy array, a JSON number), converted as their shortest text would be by the unit rule
// of unit_text.h: the double is first the decimal it prints as, the shortest that reads
// back as it (25.37, not 25.370000000000000995...), and that decimal is converted exactly
// and rounded once. So T_C=25.37 gives the very double that the text "25.37" typed in a
// table gives, and that "298.52" K gives; T_C + 273.15 in double arithmetic would miss it
// now and then by one unit in the last place.
//
// Made for arrays: the common numbers take no allocation and no text beyond a buffer on the
// stack (the shortest digits as an integer and a power of ten, the exact sum or product on
// integers, one correctly rounded conversion). A NaN stays NaN and an infinity stays the
// infinity of its sign; a finite megapascal value whose bar value lies beyond the doubles
// (from about 1.8e307 MPa) becomes the infinity of its sign, as 10 x P_MPa in double
// arithmetic would.
//
// Installed as <karventolumis/point_text/exact_unit_numbers.h>.

namespace karventolumis {

// The kelvin double of parse_temperature_K(shortest text of t_C, Celsius).
double kelvin_of_celsius(double t_C);

// The bar double of parse_pressure_bar(shortest text of p_MPa, Megapascal).
double bar_of_megapascal(double p_MPa);

}  // namespace karventolumis
