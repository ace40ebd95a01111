#pragma once
// The inner loops of the package's numpy ufuncs: numpy hands each loop n points as strided
// columns of doubles, and the loop writes strided output columns. The molality loops gather
// the points into a small block of Co2Conditions on the stack and evaluate each block with
// the library's array entry point (one switch of the floating-point environment per block);
// the loops take no Python object, so numpy runs them with the GIL released.
//
// Inputs, all float64: T_K (K), P_bar (bar), then the salt: m_NaCl (mol/kg), or the salinity
// (permil, rounded to single precision here as the console rounds it), or Na, K, Mg, Ca, Cl,
// SO4 (mol/kg). Outputs: the molality (mol/kg, NaN unless ok) and the status code
// (status_codes.h); the detailed loops add the refusal's limit and value (NaN when there is
// none), the detail byte (outcome_detail) and the number of a math stop (int32, 0 when the
// point did not stop).

#include <cstdint>

namespace karventolumis::python {

// numpy's npy_intp; core_module.cpp checks that the two are the same type.
using LoopIndex = std::intptr_t;
using LoopFunction = void (*)(char** args, const LoopIndex* dimensions, const LoopIndex* steps,
                              void* data);

enum class SolutionKind { NaCl, Seawater, Brine };

// The number of salt inputs of each kind: 1, 1, 6.
constexpr int salt_inputs(SolutionKind kind) { return kind == SolutionKind::Brine ? 6 : 1; }

// (T_K, P_bar, salt...) -> (molality, status code)
LoopFunction molality_loop(SolutionKind kind);
// (T_K, P_bar, salt...) -> (molality, status code, limit, value, detail, stop number)
LoopFunction molality_detail_loop(SolutionKind kind);
// (m_CO2, salt...) -> mole fraction of CO2 in the liquid
LoopFunction mole_fraction_loop(SolutionKind kind);
// m_CO2 -> g of CO2 per kg of water
LoopFunction grams_per_kg_water_loop();

}  // namespace karventolumis::python
