# Read by cpack before it makes a package. Without dpkg-shlibdeps CPack would
# quietly leave out every library dependency and make a package that installs
# but cannot start.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(NUBIVENT_SHLIBDEPS dpkg-shlibdeps)
  if(NOT NUBIVENT_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps is missing (Debian package dpkg-dev): it computes the "
                        "package's library dependencies")
  endif()
endif()
