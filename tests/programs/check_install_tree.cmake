# Installs the build into a fresh prefix with `cmake --install` and checks that the tree
# holds the programs, runnable from there, and their manual pages where man(1) looks.
# -DBUILD_DIR=<build> -DPREFIX=<new directory> -DBINDIR=<bin> -DMANDIR=<share/man>
# -DWITH_BATCH=<bool> -DWITH_BATCH_PAGE=<bool>
file(REMOVE_RECURSE "${PREFIX}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE status
  OUTPUT_QUIET
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${errors}")
endif()

set(expected "${BINDIR}/karventolumis" "${MANDIR}/man1/karventolumis.1")
if(WITH_BATCH)
  list(APPEND expected "${BINDIR}/karventolumis-batch")
endif()
if(WITH_BATCH_PAGE)
  list(APPEND expected "${MANDIR}/man1/karventolumis-batch.1")
endif()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "the install tree lacks ${file}")
  endif()
endforeach()

# The installed calculator runs: with empty input it meets the end of input at once.
execute_process(
  COMMAND "${PREFIX}/${BINDIR}/karventolumis"
  INPUT_FILE /dev/null
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(NOT status EQUAL 1 OR NOT output MATCHES "KARVENTOLUMIS" OR NOT errors MATCHES "F6501")
  message(FATAL_ERROR "installed karventolumis: status ${status}\n${output}\n${errors}")
endif()

if(WITH_BATCH)
  execute_process(
    COMMAND "${PREFIX}/${BINDIR}/karventolumis-batch" --version
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output)
  if(NOT status EQUAL 0 OR NOT output MATCHES "^karventolumis-batch ")
    message(FATAL_ERROR "installed karventolumis-batch --version: status ${status}: ${output}")
  endif()
endif()
