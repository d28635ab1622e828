# Installed like a desktop program. The executable and its data stay together
# in one folder, since the program finds its data beside its real executable
# (through /proc/self/exe, so a symlink to it still works); bin/ holds a
# relative symlink to it, and the menu entry, the software-centre description,
# the icon, the manual page and the licence terms go where desktops and
# distributions look for them.
include(GNUInstallDirs)

# A folder of the program's own, not a library folder: lib/nubivent under every
# prefix, /usr included, where GNUInstallDirs would name a library folder
# after the architecture, and the same whether the prefix is given when the
# build is configured or when it is installed (as the packager does).
set(NUBIVENT_INSTALL_PROGRAMDIR "lib/nubivent" CACHE STRING
    "Folder of the installed program and its data, relative to the prefix")

block()
  set(programDir ${NUBIVENT_INSTALL_PROGRAMDIR})
  set(applicationsDir ${CMAKE_INSTALL_DATADIR}/applications)
  set(metainfoDir ${CMAKE_INSTALL_DATADIR}/metainfo)
  set(iconDir ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  set(docDir ${CMAKE_INSTALL_DOCDIR})
  set(manualDir ${CMAKE_INSTALL_MANDIR}/man1)

  # The link is made in the build tree and installed as a file, so the install
  # records it in its manifest like everything else. Its target is relative,
  # which keeps it right under any prefix and DESTDIR.
  if(IS_ABSOLUTE "${programDir}" OR IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    cmake_path(ABSOLUTE_PATH programDir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
               OUTPUT_VARIABLE programFull)
    set(binFull ${CMAKE_INSTALL_FULL_BINDIR})
  else()
    set(programFull /prefix/${programDir})
    set(binFull /prefix/${CMAKE_INSTALL_BINDIR})
  endif()
  file(RELATIVE_PATH linkTarget ${binFull} ${programFull}/nubivent)
  set(link ${CMAKE_BINARY_DIR}/install-link/nubivent)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-link)
  file(CREATE_LINK ${linkTarget} ${link} SYMBOLIC)

  # Every folder a file goes to, the data's own subfolders included; the
  # uninstall removes those of them that the install had to make.
  file(GLOB_RECURSE dataEntries LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/data
       ${CMAKE_SOURCE_DIR}/data/*)
  set(folders ${programDir} ${CMAKE_INSTALL_BINDIR} ${applicationsDir} ${metainfoDir} ${iconDir}
              ${docDir})
  if(NUBIVENT_MANUAL)
    list(APPEND folders ${manualDir})
  endif()
  foreach(entry IN LISTS dataEntries)
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/data/${entry})
      list(APPEND folders ${programDir}/${entry})
    endif()
  endforeach()
  install(CODE "
    set(NUBIVENT_INSTALL_FOLDERS \"${folders}\")
    set(NUBIVENT_FOLDER_RECORD \"${CMAKE_BINARY_DIR}/install_folders.txt\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/RecordInstallFolders.cmake\")
  " COMPONENT Runtime)

  install(TARGETS nubivent RUNTIME DESTINATION ${programDir} COMPONENT Runtime)
  # The font's licence goes with the licence terms of the rest.
  install(DIRECTORY data/ DESTINATION ${programDir} COMPONENT Runtime
          PATTERN font.license EXCLUDE)
  install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  install(FILES packaging/${NUBIVENT_APP_ID}.desktop DESTINATION ${applicationsDir}
          COMPONENT Runtime)
  install(FILES packaging/${NUBIVENT_APP_ID}.metainfo.xml DESTINATION ${metainfoDir}
          COMPONENT Runtime)
  install(FILES packaging/nubivent.svg DESTINATION ${iconDir} COMPONENT Runtime)
  install(FILES ${NUBIVENT_COPYRIGHT} ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${docDir}
          COMPONENT Runtime)
  if(NUBIVENT_MANUAL)
    install(FILES ${CMAKE_BINARY_DIR}/nubivent.1.gz DESTINATION ${manualDir} COMPONENT Runtime)
  endif()

  # The install makes its folders through the umask, and CMake's default
  # folder permissions do not get past it: under umask 077 the menu entry
  # would be in a folder that no user can read, in the package too.
  install(CODE "
    foreach(folder IN LISTS NUBIVENT_NEW_FOLDERS)
      file(CHMOD \"\$ENV{DESTDIR}\${folder}\" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
           GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endforeach()
  " COMPONENT Runtime)
endblock()

# Removes every path of the last install's manifest, then the folders that
# install made, if nothing else has been put in them since. The manifest holds
# paths without DESTDIR: the uninstall takes the same DESTDIR as the install,
# and refuses any other.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND}
          -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -DFOLDER_RECORD=${CMAKE_BINARY_DIR}/install_folders.txt
          -P ${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake
  COMMENT "Removing the installed files"
  VERBATIM)
