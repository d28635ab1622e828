# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 and runs what it
# builds (tests, GoogleTest's discovery) under wine.
#
#   cmake --preset windows      (or -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake)
#
# The libraries that Debian packages only for Linux (libjpeg-turbo, libepoxy,
# GoogleTest) are built for Windows by scripts/windows.sh into a prefix of
# their own; NUBIVENT_WINDOWS_PREFIX names another.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingwTriple x86_64-w64-mingw32)
# The POSIX thread model's compilers: the unsuffixed names may be the Win32
# model's, whose C++ library has no std::mutex or std::thread.
set(CMAKE_C_COMPILER ${mingwTriple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingwTriple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingwTriple}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

if(NOT NUBIVENT_WINDOWS_PREFIX)
  if(DEFINED ENV{NUBIVENT_WINDOWS_PREFIX})
    set(NUBIVENT_WINDOWS_PREFIX $ENV{NUBIVENT_WINDOWS_PREFIX})
  else()
    # scripts/windows.sh points this link at the prefix of the libraries'
    # current versions.
    get_filename_component(NUBIVENT_WINDOWS_PREFIX
      ${CMAKE_CURRENT_LIST_DIR}/../build-windows-deps/current REALPATH)
  endif()
endif()
set(NUBIVENT_WINDOWS_PREFIX ${NUBIVENT_WINDOWS_PREFIX} CACHE PATH
    "Where the Windows builds of libjpeg-turbo, libepoxy and GoogleTest are")

# Headers and libraries come from MinGW's own tree and the prefix only, never
# from the Linux system; programs (nasm, pkg-config) from the Linux system.
set(CMAKE_FIND_ROOT_PATH /usr/${mingwTriple} ${NUBIVENT_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the prefix's .pc files (libepoxy's) and no Linux ones.
set(ENV{PKG_CONFIG_LIBDIR} ${NUBIVENT_WINDOWS_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# wine64 itself: the wine launcher script warns on every start when the 32-bit
# half is not installed.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
