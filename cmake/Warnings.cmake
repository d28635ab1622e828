# The warnings every build of ours compiles with, the program's and the
# programs a cross build runs on the build machine; NUBIVENT_WERROR makes
# them errors.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(NUBIVENT_WERROR)
  add_compile_options(-Werror)
endif()
