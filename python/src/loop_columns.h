#pragma once
// Reading and writing the strided columns that numpy hands a ufunc's loop, and a point's
// solution from its salt columns: shared by the molality and the saturation loops.

#include <cstring>

#include "model/co2_conditions.h"
#include "molality_loops.h"
#include "point_text/number_text.h"

namespace karventolumis::python {

inline double read_double(const char* column, LoopIndex index, LoopIndex step) {
    double value;
    std::memcpy(&value, column + index * step, sizeof value);
    return value;
}

template <class T>
void write(char* column, LoopIndex index, LoopIndex step, T value) {
    std::memcpy(column + index * step, &value, sizeof value);
}

// The salinity as the console holds it, from the double, or false where the console could
// not read it (beyond the single-precision range, infinities included).
inline bool single_precision_salinity(double salinity, float& held) {
    const ParsedNumber<float> narrowed = narrow_to_real32(salinity);
    held = narrowed.value;
    return narrowed.error == NumberError::None;
}

// The solution of point `index` from its salt columns (args[0..]), or false where the
// console could not read its salt.
template <SolutionKind kind>
bool read_solution(char* const* args, const LoopIndex* steps, LoopIndex index,
                   Solution& solution) {
    if constexpr (kind == SolutionKind::NaCl) {
        solution = NaClSolution{read_double(args[0], index, steps[0])};
    } else if constexpr (kind == SolutionKind::Seawater) {
        float salinity = 0.0f;
        if (!single_precision_salinity(read_double(args[0], index, steps[0]), salinity)) {
            solution = Seawater{};
            return false;
        }
        solution = Seawater{salinity};
    } else {
        double ions[6];
        for (int i = 0; i < 6; ++i) ions[i] = read_double(args[i], index, steps[i]);
        solution = Brine{ions[0], ions[1], ions[2], ions[3], ions[4], ions[5]};
    }
    return true;
}

}  // namespace karventolumis::python
