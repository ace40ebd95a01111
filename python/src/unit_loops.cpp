/*
 * One strided loop, instantiated once for each conversion, handed out as a plain function pointer;
 * the conversion is a template argument, so the loop ignores its data pointer.
 */
#include "unit_loops.h"

#include <cstring>

#include "point_text/exact_unit_numbers.h"

namespace karventolumis::python {
namespace {

template <double (*convert)(double)>
void converted(char** args, const LoopIndex* dimensions, const LoopIndex* steps, void*) {
    const char* in = args[0];
    char* out = args[1];
    for (LoopIndex i = 0; i < dimensions[0]; ++i, in += steps[0], out += steps[1]) {
        double value;
        // Steps are in bytes and may leave a double unaligned, hence memcpy.
        std::memcpy(&value, in, sizeof value);
        value = convert(value);
        std::memcpy(out, &value, sizeof value);
    }
}

}  // namespace

LoopFunction kelvin_of_celsius_loop() { return &converted<&kelvin_of_celsius>; }

LoopFunction bar_of_megapascal_loop() { return &converted<&bar_of_megapascal>; }

}  // namespace karventolumis::python
