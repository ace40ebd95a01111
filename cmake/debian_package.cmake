# The Debian package of everything `cmake --install` installs: the programs, the shared C
# library with its SONAME, the public headers, the CMake package, karventolumis.pc, the
# manual pages, the Fortran module and the Python package for Debian's python3.
#
#   cmake -S . -B build -DCMAKE_INSTALL_PREFIX=/usr && cmake --build build -j 2
#   (cd build && cpack -G DEB)         # build/dist/karventolumis_<version>_<arch>.deb
#
# The prefix must be /usr: GNUInstallDirs then gives the multiarch library directory
# (lib/x86_64-linux-gnu) that Debian's loader and pkg-config search. The package's version
# is the project's, the one version the programs, the library and the Python package report.
# Its maintainers' notes, the lintian warnings kept among them: docs/releasing.md.

set(KARVENTOLUMIS_PACKAGE_MAINTAINER "The KARVENTOLUMIS developers <maintainers@karventolumis.invalid>"
  CACHE STRING "The Maintainer of the Debian package (name <address>)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME karventolumis)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The KARVENTOLUMIS developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CO2 solubility in water, NaCl solutions, seawater and brines")
set(CPACK_PACKAGE_DESCRIPTION
"The equilibrium molality of dissolved carbon dioxide in pure water, aqueous
NaCl solutions, seawater and brines of six ions, from a Pitzer-type
thermodynamic model with fixed coefficient tables, for a temperature, a total
pressure and a composition. Points outside the model's range are refused,
never extrapolated; the numbers are bit-reproducible on every face.

This package holds the console calculator (karventolumis), the batch program
for CSV tables and grids (karventolumis-batch), a calculator page with curves
on a local web server (karventolumis-web), the C++ model library with its
CMake package, the C interface libkarventolumis.so.0 with its header,
pkg-config file and Fortran module, and the Python package karventolumis on
numpy arrays.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Both release artefacts, this package and the wheel, in one place: <build>/dist.
set(CPACK_OUTPUT_FILE_PREFIX dist)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KARVENTOLUMIS_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the ELF files' own needs (dpkg-shlibdeps), and a shlibs file so that packages
# built against libkarventolumis.so.0 depend on this package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The maintainer scripts: the Python package's bytecode made on install and removed before
# removal, and the loader's cache renewed by a trigger. Our postinst replaces the one CPack
# would write to call ldconfig; its postrm, which calls ldconfig on removal, is kept
# (docs/releasing.md says why).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
  ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
  ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# What dpkg-shlibdeps cannot see: the compiled Python modules are bound to the interpreter's
# minor version and to numpy's ABI, which Debian's python3-numpy provides as a virtual
# package (python3-numpy-abi9 on Debian 12).
set(karventolumis_package_depends)
if(TARGET karventolumis_core)
  execute_process(
    COMMAND "${KARVENTOLUMIS_PYTHON_INTERPRETER}" -c
            "import sys, numpy; print('%d.%d' % sys.version_info[:2]); print(numpy.__file__)"
    OUTPUT_VARIABLE karventolumis_python_facts
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" karventolumis_python_facts "${karventolumis_python_facts}")
  list(GET karventolumis_python_facts 0 karventolumis_python_minor)
  list(GET karventolumis_python_facts 1 karventolumis_numpy_file)
  string(REGEX REPLACE "\\.[0-9]+$" "" karventolumis_python_major "${karventolumis_python_minor}")
  string(REGEX REPLACE "^[0-9]+\\." "" karventolumis_python_minor_number "${karventolumis_python_minor}")
  math(EXPR karventolumis_python_next "${karventolumis_python_minor_number} + 1")
  list(APPEND karventolumis_package_depends
    "python3 (>= ${karventolumis_python_minor}~)"
    "python3 (<< ${karventolumis_python_major}.${karventolumis_python_next})")
  # The numpy the module was compiled against must be Debian's for the ABI to mean anything.
  set(karventolumis_numpy_abi)
  if(karventolumis_numpy_file MATCHES "^/usr/lib/python3/dist-packages/")
    find_program(KARVENTOLUMIS_DPKG_QUERY dpkg-query)
    if(KARVENTOLUMIS_DPKG_QUERY)
      execute_process(COMMAND ${KARVENTOLUMIS_DPKG_QUERY} -W "-f=\${Provides}" python3-numpy
        OUTPUT_VARIABLE karventolumis_numpy_provides ERROR_QUIET)
      string(REGEX MATCH "python3-numpy-abi[0-9]+" karventolumis_numpy_abi
        "${karventolumis_numpy_provides}")
    endif()
  endif()
  if(karventolumis_numpy_abi)
    list(APPEND karventolumis_package_depends ${karventolumis_numpy_abi})
  else()
    list(APPEND karventolumis_package_depends python3-numpy)
    message(STATUS "Debian package: numpy's ABI not found (numpy at ${karventolumis_numpy_file} "
                   "is not Debian's python3-numpy); the package depends on python3-numpy alone")
  endif()
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-pandas, python3-openpyxl, python3-matplotlib")
endif()
list(JOIN karventolumis_package_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

# The files dpkg wants that `cmake --install` has no business installing elsewhere (the
# copyright file, the Debian changelog, compressed manual pages) are put into the package's
# tree by cmake/debian_package_files.cmake, after the install and before the packing.
file(READ ${PROJECT_SOURCE_DIR}/web/VENDORED.md karventolumis_vendored)
string(REGEX MATCH "Version: \\*\\*([0-9.]+)\\*\\*" karventolumis_uplot_match "${karventolumis_vendored}")
set(KARVENTOLUMIS_UPLOT_VERSION "${CMAKE_MATCH_1}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in
  ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_package_files.cmake)
set(CPACK_KARVENTOLUMIS_COPYRIGHT ${PROJECT_BINARY_DIR}/packaging/copyright)
set(CPACK_KARVENTOLUMIS_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
set(CPACK_KARVENTOLUMIS_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})

include(CPack)
