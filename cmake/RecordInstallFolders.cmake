# Runs at install time, before any file is copied: notes which folders the
# install is about to make, so that the uninstall removes those and no folder
# that was there before (an empty /usr/local/bin stays). Folders noted by an
# earlier install under the same DESTDIR that are still there stay noted, so
# installing twice and uninstalling once leaves nothing behind. The record's
# first line names that DESTDIR: a folder made in a staging tree says nothing
# about the same path on the real system.
#
# In: NUBIVENT_INSTALL_FOLDERS (relative to the prefix, or absolute),
#     NUBIVENT_FOLDER_RECORD (the record's file, beside the install manifest).
# Out: NUBIVENT_NEW_FOLDERS, the folders this install is about to make.

# A partial install (one component, as the packager makes) keeps a record of
# its own, as CMake does with its manifest.
set(record "${NUBIVENT_FOLDER_RECORD}")
if(CMAKE_INSTALL_COMPONENT)
  string(REGEX REPLACE "\\.txt$" "_${CMAKE_INSTALL_COMPONENT}.txt" record "${record}")
endif()

set(rootLine "DESTDIR=$ENV{DESTDIR}")
set(made "")
set(NUBIVENT_NEW_FOLDERS "")
if(EXISTS "${record}")
  file(STRINGS "${record}" earlier)
  list(POP_FRONT earlier earlierRoot)
  if(NOT earlierRoot STREQUAL rootLine)
    set(earlier "")
  endif()
  foreach(folder IN LISTS earlier)
    if(IS_DIRECTORY "$ENV{DESTDIR}${folder}")
      list(APPEND made "${folder}")
    endif()
  endforeach()
endif()

foreach(folder IN LISTS NUBIVENT_INSTALL_FOLDERS)
  cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
  string(REGEX REPLACE "(.)/$" "\\1" folder "${folder}")
  # The folder and each of its parents up to the root; the prefix itself too
  # when the install has to make it.
  while(NOT folder STREQUAL "/")
    if(NOT IS_DIRECTORY "$ENV{DESTDIR}${folder}")
      list(APPEND made "${folder}")
      list(APPEND NUBIVENT_NEW_FOLDERS "${folder}")
    endif()
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endforeach()

list(REMOVE_DUPLICATES made)
list(PREPEND made "${rootLine}")
list(JOIN made "\n" text)
file(WRITE "${record}" "${text}\n")
