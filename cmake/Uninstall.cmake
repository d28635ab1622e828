# Run by the uninstall target: cmake -DMANIFEST=... -DFOLDER_RECORD=... -P
# Removes every path in MANIFEST (under $DESTDIR, as the install put them
# there), then each folder in FOLDER_RECORD that is left empty, deepest first.
# A path that is already gone is reported and skipped; a path that cannot be
# removed fails the target.

if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing (it is written by the install)")
endif()
set(root "$ENV{DESTDIR}")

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

if(EXISTS "${FOLDER_RECORD}")
  file(STRINGS "${FOLDER_RECORD}" folders)
  # A folder's name sorts before those of the folders inside it.
  list(SORT folders ORDER DESCENDING)
  set(kept "")
  foreach(folder IN LISTS folders)
    set(path "${root}${folder}")
    if(NOT IS_DIRECTORY "${path}" OR IS_SYMLINK "${path}")
      continue()
    endif()
    file(GLOB entries LIST_DIRECTORIES true "${path}/*" "${path}/.*")
    if(entries)
      message(STATUS "Kept, not empty: ${path}")
      list(APPEND kept "${folder}")
    else()
      message(STATUS "Removing folder: ${path}")
      file(REMOVE_RECURSE "${path}")
    endif()
  endforeach()
  list(JOIN kept "\n" keptText)
  file(WRITE "${FOLDER_RECORD}" "${keptText}")
endif()
