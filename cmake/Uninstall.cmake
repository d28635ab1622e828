# Run by the uninstall target: cmake -DMANIFEST=... -DFOLDER_RECORD=... -P
# Removes every path in MANIFEST (under $DESTDIR, as the install put them
# there), then each folder in FOLDER_RECORD that is left empty, deepest first.
# Under another DESTDIR than the install's it removes nothing.
# A path that is already gone is reported and skipped; a path that cannot be
# removed fails the target.

if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing (it is written by the install)")
endif()
set(root "$ENV{DESTDIR}")

# The manifest's paths are the same under any DESTDIR; the record says which
# one the install used, so that a forgotten or wrong DESTDIR removes nothing
# from another tree (the real system's among them).
set(folders "")
if(EXISTS "${FOLDER_RECORD}")
  file(STRINGS "${FOLDER_RECORD}" folders)
  list(POP_FRONT folders recordRoot)
  if(NOT recordRoot STREQUAL "DESTDIR=${root}")
    string(REPLACE "DESTDIR=" "" recordRoot "${recordRoot}")
    message(FATAL_ERROR "The last install was made with DESTDIR='${recordRoot}', not "
                        "'${root}': uninstall with the same DESTDIR")
  endif()
endif()

file(STRINGS "${MANIFEST}" files)
set(failed "")
foreach(file IN LISTS files)
  set(path "${root}${file}")
  # IS_SYMLINK first: EXISTS follows a link and misses one that dangles.
  if(IS_SYMLINK "${path}" OR EXISTS "${path}")
    message(STATUS "Uninstalling: ${path}")
    file(REMOVE "${path}")
    if(IS_SYMLINK "${path}" OR EXISTS "${path}")
      list(APPEND failed "${path}")
    endif()
  else()
    message(STATUS "Already gone: ${path}")
  endif()
endforeach()
if(failed)
  list(JOIN failed "\n  " failedText)
  message(FATAL_ERROR "Could not remove:\n  ${failedText}")
endif()

if(folders)
  # A folder's name sorts before those of the folders inside it.
  list(SORT folders ORDER DESCENDING)
  set(kept "")
  foreach(folder IN LISTS folders)
    set(path "${root}${folder}")
    if(NOT IS_DIRECTORY "${path}" OR IS_SYMLINK "${path}")
      continue()
    endif()
    # CMake's * matches hidden names too.
    file(GLOB entries LIST_DIRECTORIES true "${path}/*")
    if(entries)
      message(STATUS "Kept, not empty: ${path}")
      list(APPEND kept "${folder}")
    else()
      message(STATUS "Removing folder: ${path}")
      file(REMOVE_RECURSE "${path}")
    endif()
  endforeach()
  list(PREPEND kept "DESTDIR=${root}")
  list(JOIN kept "\n" keptText)
  file(WRITE "${FOLDER_RECORD}" "${keptText}\n")
endif()
