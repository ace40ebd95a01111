# Parts of the project that a configuration leaves out, each with its reason: said where it
# is found, and listed again together at the end of the configure step, where it is seen.
# A part may be a program, a test or a whole group of tests; the reason names what is
# missing and, where one exists, the Debian package that brings it.

# karventolumis_skip(PART REASON): PART is not built or not run, because of REASON.
function(karventolumis_skip part reason)
  message(STATUS "Skipped: ${part}: ${reason}")
  set_property(GLOBAL APPEND PROPERTY KARVENTOLUMIS_SKIPPED_PARTS "${part}: ${reason}")
endfunction()

# The list, once, at the end of the top-level CMakeLists.txt.
function(karventolumis_report_skipped)
  get_property(parts GLOBAL PROPERTY KARVENTOLUMIS_SKIPPED_PARTS)
  if(NOT parts)
    message(STATUS "Nothing skipped: every part is built and every test registered")
    return()
  endif()
  list(LENGTH parts count)
  message(STATUS "Skipped in this build (${count}), each with its reason:")
  foreach(part IN LISTS parts)
    message(STATUS "  - ${part}")
  endforeach()
endfunction()
