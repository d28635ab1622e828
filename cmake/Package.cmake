# A Debian package of the install: cpack -G DEB in the build folder.
#
# Its fields are those of the source package's binary (debian/control), so
# that the package cpack makes and the one dpkg-buildpackage makes say the
# same: the section and priority, the summary and the long description, and
# the dependencies named there for what the program only loads at run time
# (dpkg-shlibdeps finds the libraries it links: Qt, epoxy, GLU, libjpeg, X11
# ...). The window's icon is drawn at build time into pictures the program
# carries, so no SVG plugin is needed; the scalable icon is installed for the
# menu.
file(READ ${CMAKE_SOURCE_DIR}/debian/control control)
# Comment lines are no part of a field.
string(REGEX REPLACE "\n#[^\n]*" "" control "\n${control}")
string(FIND "${control}" "\nPackage: nubivent\n" binaryStart)
if(binaryStart EQUAL -1)
  message(FATAL_ERROR "debian/control describes no package nubivent")
endif()
string(SUBSTRING "${control}" 0 ${binaryStart} sourceStanza)
string(SUBSTRING "${control}" ${binaryStart} -1 binaryStanza)
# controlField(STANZA FIELD OUT): the field's value, its continuation lines
# included, each on a line of its own.
function(controlField stanza field out)
  if(NOT stanza MATCHES "\n${field}:([^\n]*(\n[ \t][^\n]*)*)")
    message(FATAL_ERROR "debian/control has no ${field} field where cpack looks for it")
  endif()
  string(STRIP "${CMAKE_MATCH_1}" value)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
# controlRelations(FIELD OUT): the binary's relations of that field, without
# the substitution variables that only dpkg-gencontrol fills in.
function(controlRelations field out)
  controlField("${binaryStanza}" ${field} value)
  string(REPLACE "\n" " " value "${value}")
  string(REPLACE "," ";" value "${value}")
  set(relations "")
  foreach(relation IN LISTS value)
    string(STRIP "${relation}" relation)
    if(relation AND NOT relation MATCHES "^\\$\\{")
      list(APPEND relations "${relation}")
    endif()
  endforeach()
  list(JOIN relations ", " relations)
  set(${out} "${relations}" PARENT_SCOPE)
endfunction()

controlField("${sourceStanza}" Maintainer controlMaintainer)
set(NUBIVENT_PACKAGE_MAINTAINER "${controlMaintainer}" CACHE STRING
    "Maintainer field of the Debian package (default: debian/control's)")
# The description's first line is the summary; each later line loses the
# space that continues it, and a lone "." stands for an empty line.
controlField("${binaryStanza}" Description description)
# (A semicolon would split CMake's list: it is held as a name meanwhile.)
string(REPLACE ";" "<semicolon>" description "${description}")
string(REPLACE "\n" ";" descriptionLines "${description}")
list(POP_FRONT descriptionLines summary)
list(TRANSFORM descriptionLines REPLACE "^[ \t]" "")
list(TRANSFORM descriptionLines REPLACE "^\\.$" "")
list(JOIN descriptionLines "\n" longDescription)
string(REPLACE "<semicolon>" ";" longDescription "${longDescription}")
string(REPLACE "<semicolon>" ";" summary "${summary}")
# The manual page's name line says the same.
if(NOT summary STREQUAL NUBIVENT_SUMMARY)
  message(FATAL_ERROR "debian/control's summary '${summary}' is not NUBIVENT_SUMMARY "
                      "'${NUBIVENT_SUMMARY}'")
endif()
controlField("${sourceStanza}" Section section)
controlField("${sourceStanza}" Priority priority)
controlRelations(Depends depends)

set(CPACK_PACKAGE_NAME nubivent)
set(CPACK_PACKAGE_VENDOR "Nubivent developers")
set(CPACK_PACKAGE_CONTACT "${NUBIVENT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${summary}")
# Each line becomes one line of the package's long description.
set(CPACK_PACKAGE_DESCRIPTION "${longDescription}")
set(CPACK_GENERATOR DEB)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the program's component: its manifest then goes to a file of its own
# and the build folder's install_manifest.txt, which the uninstall target
# reads, still describes the last real install.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Runtime;/")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageFolders.cmake
                            ${CMAKE_CURRENT_LIST_DIR}/PackageFinish.cmake)
# For PackageFinish.cmake: where the program lies in the package, the tool
# that takes a section out of it, and lintian's overrides for the package.
cmake_path(ABSOLUTE_PATH NUBIVENT_INSTALL_PROGRAMDIR BASE_DIRECTORY ${CPACK_PACKAGING_INSTALL_PREFIX}
           OUTPUT_VARIABLE CPACK_NUBIVENT_PROGRAMDIR)
set(CPACK_NUBIVENT_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_NUBIVENT_OVERRIDES ${CMAKE_SOURCE_DIR}/packaging/nubivent.lintian-overrides.in)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION ${section})
set(CPACK_DEBIAN_PACKAGE_PRIORITY ${priority})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
# For PackageChecks.cmake: the build's time, which the package's files carry.
set(CPACK_NUBIVENT_SOURCE_DATE_EPOCH ${NUBIVENT_SOURCE_DATE_EPOCH})

include(CPack)
