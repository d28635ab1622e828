# Programs the build runs, or that drive the built program from outside, must
# run on the build machine. A native build makes them as ordinary targets
# where they are used; a cross build (Windows programs made on Linux) makes
# them with the build machine's own compiler, in a build of their own under
# native/ (tools/native/CMakeLists.txt), before anything that needs them:
#
#   noise_table_tool           the noise table of the program's first build
#   texture_resource_writer    the texture tests' resources, files and a .rc
#
# NUBIVENT_NATIVE_DIR is where they lie; the target native_tools makes them.
if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

include(ExternalProject)
set(NUBIVENT_NATIVE_DIR ${CMAKE_BINARY_DIR}/native)
set(nativePrograms ${NUBIVENT_NATIVE_DIR}/noise_table_tool)
if(NUBIVENT_TESTS)
  list(APPEND nativePrograms ${NUBIVENT_NATIVE_DIR}/texture_resource_writer)
endif()
ExternalProject_Add(native_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools/native
  BINARY_DIR ${NUBIVENT_NATIVE_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DNUBIVENT_TESTS=${NUBIVENT_TESTS}
             -DNUBIVENT_WERROR=${NUBIVENT_WERROR}
  INSTALL_COMMAND ""
  # Its own build decides what is out of date.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${nativePrograms}
  USES_TERMINAL_BUILD OFF)
