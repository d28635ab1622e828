# The Windows build's own part of the test tree (included from
# tests/CMakeLists.txt): what the test programs need beside them, the texture
# readers' resources as Windows resources, and the tests of the real program
# and its installer under wine.

# libepoxy's DLL beside the test programs, before any of them runs.
add_custom_target(test_dlls ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${NUBIVENT_EPOXY_DLL} ${CMAKE_CURRENT_BINARY_DIR}
  COMMENT "Copying libepoxy's DLL beside the test programs")
foreach(tier IN LISTS headlessTiers)
  add_dependencies(${tier} test_dlls)
endforeach()

# The texture readers' resources: the fixture builders' files, written on the
# build machine with a .rc that names them, compiled into both texture test
# programs, where FindResourceW finds them as it finds a program's own.
set(resourceDir ${CMAKE_CURRENT_BINARY_DIR}/texture-resources)
if(CMAKE_CROSSCOMPILING)
  set(resourceWriter ${NUBIVENT_NATIVE_DIR}/texture_resource_writer)
  set(resourceWriterDepends native_tools ${resourceWriter})
else()
  add_executable(texture_resource_writer fixtures/WriteTextureResources.cpp)
  target_link_libraries(texture_resource_writer PRIVATE test_fixtures JPEG::JPEG)
  set(resourceWriter texture_resource_writer)
  set(resourceWriterDepends texture_resource_writer)
endif()
add_custom_command(OUTPUT ${resourceDir}/TextureResources.rc
  COMMAND ${resourceWriter} ${resourceDir}
  DEPENDS ${resourceWriterDepends} ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/TextureResources.h
          ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/ImageFixtures.h
  COMMENT "Writing the texture tests' resources")
foreach(testTarget unit_textures gl_textures)
  if(TARGET ${testTarget})
    target_sources(${testTarget} PRIVATE ${resourceDir}/TextureResources.rc)
  endif()
endforeach()

# The real program under wine, driven from the X server, with the dialogs
# read and filled by a small Windows program of the tests' own; its first
# frame is compared with the Linux program's (NUBIVENT_LINUX_PROGRAM).
add_executable(dialog_probe hosts/win32/DialogProbe.cpp)
target_link_libraries(dialog_probe PRIVATE user32 comdlg32 shell32 version)
add_test(NAME win32_program
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/hosts/win32/program-test.sh $<TARGET_FILE:nubivent>
          $<TARGET_FILE:dialog_probe> ${PROJECT_VERSION})
# The same program at 144 pixels per inch, in a session of its own (the scale
# is the prefix's) on a screen that holds the window at 1.5 times its size.
add_test(NAME win32_program_dpi
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine-session.sh ${CMAKE_CURRENT_BINARY_DIR}/dpi-session
          bash ${CMAKE_CURRENT_SOURCE_DIR}/hosts/win32/program-test.sh $<TARGET_FILE:nubivent>
          $<TARGET_FILE:dialog_probe> ${PROJECT_VERSION} dpi_scaling)
set_tests_properties(win32_program_dpi PROPERTIES ENVIRONMENT NUBIVENT_TEST_SCREEN=1920x1200x24)

# The installer and the ZIP that cpack makes (scripts/windows.sh build): the
# installer installed and uninstalled in the session's prefix, the program
# running and not, and the ZIP unpacked under a long path.
add_test(NAME win32_installer
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/hosts/win32/installer-test.sh
          ${CMAKE_BINARY_DIR}/packages/Nubivent-${PROJECT_VERSION}-win64.exe
          ${CMAKE_BINARY_DIR}/packages/Nubivent-${PROJECT_VERSION}-win64.zip $<TARGET_FILE:nubivent>
          $<TARGET_FILE:dialog_probe>)
# Each other's windows and dialogs would be in the way.
set_tests_properties(win32_program win32_installer PROPERTIES RUN_SERIAL TRUE)
