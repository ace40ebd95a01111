# Renders a manual page as man(1) would, with every groff warning turned on, and fails on
# any warning or error: a page that renders with warnings may lose text at the terminal.
# -DPAGE=<file> -DGROFF=<groff> [-DVERSION=<project version>, checked against .TH]
if(NOT EXISTS "${PAGE}")
  message(FATAL_ERROR "no manual page at ${PAGE}")
endif()

execute_process(
  COMMAND "${GROFF}" -man -ww -z -Tutf8 "${PAGE}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff: status ${status} for ${PAGE}:\n${warnings}")
endif()

# The page must name the program and describe something under its usual sections.
file(READ "${PAGE}" text)
foreach(section IN ITEMS NAME SYNOPSIS DESCRIPTION)
  if(NOT text MATCHES "\n\\.SH \"?${section}\"?\n")
    message(FATAL_ERROR "${PAGE} has no ${section} section")
  endif()
endforeach()

if(DEFINED VERSION)
  string(REGEX MATCH "(^|\n)\\.TH [^\n]*" title "${text}")
  string(FIND "${title}" " ${VERSION}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE}: its title line does not name version ${VERSION}: ${title}")
  endif()
endif()
