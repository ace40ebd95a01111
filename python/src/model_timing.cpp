// karventolumis' benchmark hook (build tree only): the bare model call, co2_molality of the
// model's internals without checks, outcome or floating-point switch, timed in C++ over the
// same points as the Python call that it is compared with.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <stdexcept>

#include "model/co2_molality.h"

namespace py = pybind11;

namespace {

using Column = py::array_t<double, py::array::c_style | py::array::forcecast>;

double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds for one pass of co2_molality (NaCl solutions) over the points, by the clock and in
// CPU time of the calling thread, and the sum of the molalities so that no call can be left
// out. The GIL is released meanwhile.
py::tuple time_bare_model(Column T_K, Column P_bar, Column m_NaCl) {
    const py::ssize_t n = T_K.size();
    if (P_bar.size() != n || m_NaCl.size() != n) {
        throw std::invalid_argument("time_bare_model: the columns differ in size");
    }
    const double* t = T_K.data();
    const double* p = P_bar.data();
    const double* m = m_NaCl.data();
    double sum = 0.0;
    std::chrono::duration<double> elapsed{};
    double cpu = 0.0;
    {
        const py::gil_scoped_release unlocked;
        const double cpu_start = thread_cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        for (py::ssize_t i = 0; i < n; ++i) {
            const karventolumis::SaltIons ions = karventolumis::NaClSolution{m[i]};
            sum += karventolumis::co2_molality(t[i], p[i], ions);
        }
        elapsed = std::chrono::steady_clock::now() - start;
        cpu = thread_cpu_seconds() - cpu_start;
    }
    return py::make_tuple(elapsed.count(), cpu, sum);
}

}  // namespace

PYBIND11_MODULE(_model_timing, module) {
    module.def("time_bare_model", &time_bare_model, py::arg("T_K"), py::arg("P_bar"),
               py::arg("m_NaCl"));
}
