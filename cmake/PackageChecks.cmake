# Read by cpack before it makes a package. Without dpkg-shlibdeps CPack would
# quietly leave out every library dependency and make a package that installs
# but cannot start. (Without file, which picks the programs out for it, CPack
# stops by itself, but with less of a hint.)
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(tool dpkg-shlibdeps:dpkg-dev file:file)
    string(REPLACE ":" ";" tool ${tool})
    list(GET tool 0 program)
    list(GET tool 1 package)
    find_program(NUBIVENT_TOOL_${program} ${program})
    if(NOT NUBIVENT_TOOL_${program})
      message(FATAL_ERROR "${program} is missing (Debian package ${package}): cpack needs it to "
                          "compute the package's library dependencies")
    endif()
  endforeach()
endif()

# The package's file times and its archive's are those of SOURCE_DATE_EPOCH,
# which cpack reads where it is set; where it is not, the build's (the
# release's date from the changelog), so that two packages of one build are
# the same bytes however far apart they are made.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND DEFINED CPACK_NUBIVENT_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_NUBIVENT_SOURCE_DATE_EPOCH}")
endif()
