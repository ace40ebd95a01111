# Installs the build into a fresh prefix, then checks its include tree: it holds the public
# headers and nothing else (the library's internals stay private, so that they may change),
# and each header compiles alone with nothing but <prefix>/include on the include path, so
# that it includes all it needs and needs nothing that is not installed.
#
# -DBUILD_DIR=<build tree> -DPREFIX=<scratch prefix> -DCXX=<C++ compiler> -DCC=<C compiler>
# [-DFC=<Fortran compiler>]

# The public headers, written out here rather than read from the install rules: a header
# that starts or stops being installed must be a deliberate change to both.
set(expected
  karventolumis.f90
  karventolumis.h
  karventolumis/model/brine_composition.h
  karventolumis/model/chemical_potential.h
  karventolumis/model/co2_conditions.h
  karventolumis/model/co2_molality.h
  karventolumis/model/co2_outcome.h
  karventolumis/model/co2_saturation.h
  karventolumis/model/co2_solubility.h
  karventolumis/model/coefficient_table.h
  karventolumis/model/input_checks.h
  karventolumis/model/math_errors.h
  karventolumis/point_text/decimal_range.h
  karventolumis/point_text/exact_unit_numbers.h
  karventolumis/point_text/field_problems.h
  karventolumis/point_text/fixed_point_text.h
  karventolumis/point_text/number_text.h
  karventolumis/point_text/point_fields.h
  karventolumis/point_text/point_reader.h
  karventolumis/point_text/quantity_names.h
  karventolumis/point_text/quoted_text.h
  karventolumis/point_text/refusal_explanations.h
  karventolumis/point_text/refusal_notes.h
  karventolumis/point_text/refusal_sentences.h
  karventolumis/point_text/status_words.h
  karventolumis/point_text/trimmed_text.h
  karventolumis/point_text/unit_text.h)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} failed (${status})")
endif()

set(include_dir "${PREFIX}/include")
file(GLOB_RECURSE installed RELATIVE "${include_dir}" "${include_dir}/*")
list(SORT installed)
if(NOT installed STREQUAL expected)
  set(extra ${installed})
  list(REMOVE_ITEM extra ${expected})
  set(missing ${expected})
  list(REMOVE_ITEM missing ${installed})
  message(FATAL_ERROR "the installed include tree differs from the public headers:\n"
                      "  not public, yet installed: ${extra}\n"
                      "  public, yet not installed: ${missing}")
endif()

set(scratch "${PREFIX}/header-check")
file(MAKE_DIRECTORY "${scratch}")
set(failures "")

# Compiles `source` (a file in the scratch directory) with `compiler` and `flags`.
function(compile_alone what compiler source)
  execute_process(COMMAND "${compiler}" ${ARGN} "${source}"
    WORKING_DIRECTORY "${scratch}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    set(failures "${failures}\n--- ${what}:\n${out}" PARENT_SCOPE)
  endif()
endfunction()

set(warnings -Wall -Wextra -Werror)
foreach(header IN LISTS expected)
  if(header MATCHES "\\.h$")
    string(MAKE_C_IDENTIFIER "${header}" name)
    file(WRITE "${scratch}/${name}.cpp" "#include <${header}>\n")
    compile_alone("${header} in C++20" "${CXX}" "${name}.cpp"
                  -std=c++20 ${warnings} -fsyntax-only -I "${include_dir}")
  endif()
endforeach()

# The C header is C as well as C++.
file(WRITE "${scratch}/c_header.c" "#include <karventolumis.h>\n")
compile_alone("karventolumis.h in C11" "${CC}" c_header.c
              -std=c11 -pedantic ${warnings} -fsyntax-only -I "${include_dir}")

# The Fortran module travels as source: it must compile as installed.
if(FC)
  compile_alone("karventolumis.f90" "${FC}" "${include_dir}/karventolumis.f90"
                -c -fsyntax-only -J "${scratch}" -Wall -Werror)
endif()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "installed headers that do not compile alone:${failures}")
endif()
message(STATUS "installed include tree: ${installed}")
