# Run by CPack (CPACK_PRE_BUILD_SCRIPTS, set in cmake/debian_package.cmake) on the package's
# tree after the install: adds what Debian's policy asks of a package and `cmake --install`
# does not install, the copyright file and the changelog under usr/share/doc/karventolumis,
# and compresses the manual pages.

if(NOT CPACK_KARVENTOLUMIS_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "The Debian package needs a build configured with -DCMAKE_INSTALL_PREFIX=/usr "
                      "(this one installs into ${CPACK_KARVENTOLUMIS_INSTALL_PREFIX}), so that the "
                      "library goes to the multiarch directory Debian's loader searches")
endif()

# The changelog's newest entry names the version being packaged.
file(STRINGS "${CPACK_KARVENTOLUMIS_CHANGELOG}" karventolumis_changelog_top LIMIT_COUNT 1)
if(NOT karventolumis_changelog_top MATCHES "^karventolumis \\(${CPACK_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog begins with \"${karventolumis_changelog_top}\", "
                      "not with an entry for version ${CPACK_PACKAGE_VERSION}: add one")
endif()

set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/karventolumis")
file(MAKE_DIRECTORY "${doc}")
# A native package (its version has no Debian revision): the changelog is changelog.gz.
configure_file("${CPACK_KARVENTOLUMIS_COPYRIGHT}" "${doc}/copyright" COPYONLY)
configure_file("${CPACK_KARVENTOLUMIS_CHANGELOG}" "${doc}/changelog" COPYONLY)
file(CHMOD "${doc}/copyright" "${doc}/changelog"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# gzip -9n: the best compression, and no name or time stamp in the header, so that the same
# sources give the same package.
file(GLOB pages "${root}/share/man/man*/*")
list(FILTER pages EXCLUDE REGEX "\\.gz$")
foreach(file IN LISTS pages ITEMS "${doc}/changelog")
  execute_process(COMMAND gzip -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
