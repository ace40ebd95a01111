#pragma once
// The calculator's function: 1 pure water or NaCl solution, 2 seawater, 3 brine.

#include <cstdint>

namespace karventolumis {

// Read as a 32-bit signed integer; only 1, 2 and 3 select a function.
using FunctionChoice = std::int32_t;

}  // namespace karventolumis
