#pragma once
// The inner loops of the saturation-pressure ufuncs: numpy hands each loop n questions as
// strided columns of doubles (T_K, m_CO2, then the salt as molality_loops.h reads it), and
// the loop writes the pressure (bar, NaN unless ok) and the status code. The questions go
// to the library's array entry a block at a time, one switch of the floating-point
// environment per block; the loops take no Python object, so numpy runs them without the
// GIL. The words of one question's outcome come from saturation_words.

#include <cstdint>
#include <string>

#include "molality_loops.h"
#include "point_text/unit_text.h"

namespace karventolumis::python {

// (T_K, m_CO2, salt...) -> (P_bar, status code)
LoopFunction saturation_loop(SolutionKind kind);

// The status text and the note of one question (point_text's status_text and
// saturation_note), the note in the units the inputs were given in; `salt` holds the
// question's salt inputs in the order of the loops (1 or 6 of them). A salinity beyond
// single precision is "malformed" with the reason for it.
struct SaturationWords {
    std::string status;
    std::string note;
};
SaturationWords saturation_words(SolutionKind kind, double T_K, double m_CO2,
                                 const double* salt, InputUnits units);

}  // namespace karventolumis::python
