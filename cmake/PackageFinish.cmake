# Run by cpack on the staged tree, after PackageFolders.cmake, before it makes
# the package.
#
# cpack strips the program, but strip leaves the compiler's .comment section
# (its version strings), which Debian's own packaging tools take out too.
# lintian's overrides for the package go in beside it; a plain install has no
# use for them.
set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(program "${stage}${CPACK_NUBIVENT_PROGRAMDIR}/nubivent")
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "the staged tree has no program at ${CPACK_NUBIVENT_PROGRAMDIR}/nubivent")
endif()
execute_process(COMMAND "${CPACK_NUBIVENT_OBJCOPY}" --remove-section=.comment "${program}"
                COMMAND_ERROR_IS_FATAL ANY)

set(PROGRAMDIR "${CPACK_NUBIVENT_PROGRAMDIR}")
string(REGEX REPLACE "^/" "" PROGRAMDIR "${PROGRAMDIR}")
configure_file("${CPACK_NUBIVENT_OVERRIDES}" "${stage}/usr/share/lintian/overrides/nubivent"
               @ONLY)
file(CHMOD "${stage}/usr/share/lintian/overrides/nubivent"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
foreach(folder usr/share/lintian usr/share/lintian/overrides)
  file(CHMOD "${stage}/${folder}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
