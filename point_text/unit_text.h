#pragma once
// Temperatures and pressures typed in other units, converted on their decimal digits before
// they are rounded once to a double. A value typed in degrees Celsius or megapascal thus
// becomes the very double of the same value typed in kelvin or bar: switching units in a
// table or a form never changes a result. Every text is a plain decimal (number_text.h).
//
// Installed as <karventolumis/point_text/unit_text.h>.

#include <string>
#include <string_view>

#include "number_text.h"

namespace karventolumis {

enum class TemperatureUnit { Kelvin, Celsius };
enum class PressureUnit { Bar, Megapascal };

// The temperature T in K of a plain decimal in `unit`. A Celsius text t is converted as
// t + 273.15 exactly, then rounded to the nearest double: "25.37" degrees Celsius gives the
// double of "298.52" K and "-273.15" gives +0. Rounding t first and adding in double
// arithmetic would sometimes miss by one unit in the last place ("0.01" does).
ParsedNumber<double> parse_temperature_K(std::string_view text, TemperatureUnit unit);

// The total pressure P in bar of a plain decimal in `unit`. A megapascal text is multiplied
// by 10 by moving its decimal point, then rounded: "10.5" MPa gives the double of "105" bar
// ("20.01" MPa that of "200.1" bar, which 20.01 x 10 in double arithmetic misses).
ParsedNumber<double> parse_pressure_bar(std::string_view text, PressureUnit unit);

// The units a point's temperature and pressure were given in.
struct InputUnits {
    TemperatureUnit temperature = TemperatureUnit::Kelvin;
    PressureUnit pressure = PressureUnit::Bar;
};

// The unit rule the other way, for words that speak in the units of the input: the decimal
// text of a temperature in K written in `unit` ("533.2" is "260.05" degrees Celsius), of a
// pressure in bar written in `unit` ("22.41" is "2.241" MPa), exact on the digits, as a
// plain decimal without exponent or trailing zeros. In K or bar the text is returned as
// it is. Empty when the text is not a plain decimal or its magnitude lies beyond 10^+-400 (a
// pressure; a temperature below 10^-400 K is written as the Celsius reading rounds it).
std::string temperature_text_in(std::string_view kelvin_text, TemperatureUnit unit);
std::string pressure_text_in(std::string_view bar_text, PressureUnit unit);

// The unit rule as text, the way it reads: the decimal text in K of a temperature typed in
// `unit` ("50" degrees Celsius is "323.15"), in bar of a pressure typed in `unit` ("10" MPa
// is "100"), exact on the digits and written as above. The double of the result is the
// double parse_temperature_K / parse_pressure_bar give for the typed text, so a form can
// switch a field's unit without changing its value by a bit. Empty as above.
std::string temperature_text_K(std::string_view text, TemperatureUnit unit);
std::string pressure_text_bar(std::string_view text, PressureUnit unit);

}  // namespace karventolumis
