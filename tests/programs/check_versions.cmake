# One version everywhere a release states it: the project's VERSION, as --version of the
# batch program and the web server, the Python package's __version__ and the newest entry of
# the Debian changelog give it. (The C library's is checked by capi_c_test, the manual
# pages' by the man_page tests.)
# -DVERSION=<project version> -DCHANGELOG=<packaging/debian/changelog>
# [-DBATCH=<program>] [-DWEB=<program>] [-DPYTHON=<interpreter> -DPYTHON_PACKAGE_DIR=<dir>]
set(problems)

file(STRINGS "${CHANGELOG}" top LIMIT_COUNT 1)
if(NOT top MATCHES "^karventolumis \\(([^)]*)\\) " OR NOT CMAKE_MATCH_1 STREQUAL VERSION)
  list(APPEND problems "the Debian changelog's newest entry is not for ${VERSION}: ${top}")
endif()

foreach(program IN ITEMS BATCH WEB)
  if(${program})
    get_filename_component(name "${${program}}" NAME)
    execute_process(COMMAND "${${program}}" --version
      RESULT_VARIABLE status OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0 OR NOT output STREQUAL "${name} ${VERSION}")
      list(APPEND problems "${name} --version: status ${status}, \"${output}\"")
    endif()
  endif()
endforeach()

if(PYTHON)
  set(ENV{PYTHONPATH} "${PYTHON_PACKAGE_DIR}")
  set(ENV{PYTHONDONTWRITEBYTECODE} 1)
  execute_process(COMMAND "${PYTHON}" -c "import karventolumis; print(karventolumis.__version__)"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT output STREQUAL VERSION)
    list(APPEND problems "karventolumis.__version__: status ${status}, \"${output}\" ${errors}")
  endif()
endif()

if(problems)
  list(JOIN problems "\n" problems)
  message(FATAL_ERROR "not version ${VERSION}:\n${problems}")
endif()
message(STATUS "version ${VERSION} everywhere it was asked")
