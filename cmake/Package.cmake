# A Debian package of the install: cpack -G DEB in the build folder.
#
# dpkg-shlibdeps finds the libraries the program links (Qt, epoxy, GLU,
# libjpeg, X11 ...). What the program only loads at run time it cannot see,
# so that is named here:
#   qt6-qpa-plugins   Qt's platform plugins: without the xcb one no window
#                     opens on X11 at all
#   qt6-wayland       the native Wayland plugin; on a Wayland desktop without
#                     it Qt falls back to XWayland, so it is only recommended
#   libgl1-mesa-dri   the OpenGL drivers behind the GLVND loaders, llvmpipe
#                     among them, so a machine without a GPU still draws
#   fonts-dejavu-core a font for the panel captions and the dialogs; Qt shows
#                     no text without one
# The window's icon is drawn at build time into pictures the program carries,
# so no SVG plugin is needed; the scalable icon is installed for the menu.
set(NUBIVENT_PACKAGE_MAINTAINER "Nubivent developers <maintainers@nubivent.invalid>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME nubivent)
set(CPACK_PACKAGE_VENDOR "Nubivent developers")
set(CPACK_PACKAGE_CONTACT "${NUBIVENT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${NUBIVENT_SUMMARY}")
# Each line becomes one line of the package's long description.
set(CPACK_PACKAGE_DESCRIPTION [[
Clouds drift over a sky hemisphere in one window, "Nubivent Demo". They
are made of eight tiling value-noise octaves and shaded by ARB assembly
vertex and fragment programs on OpenGL; Mesa's software renderer is
enough. Keys change the cloud cover, their softness, the camera tilt and
the model the clouds are drawn on; three panels pick the cloud colours
and the background.]])
set(CPACK_GENERATOR DEB)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the program's component: its manifest then goes to a file of its own
# and the build folder's install_manifest.txt, which the uninstall target
# reads, still describes the last real install.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Runtime;/")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageFolders.cmake
                            ${CMAKE_CURRENT_LIST_DIR}/PackageFinish.cmake)
# For PackageFinish.cmake: where the program lies in the package, the tool
# that takes a section out of it, and lintian's overrides for the package.
cmake_path(ABSOLUTE_PATH NUBIVENT_INSTALL_PROGRAMDIR BASE_DIRECTORY ${CPACK_PACKAGING_INSTALL_PREFIX}
           OUTPUT_VARIABLE CPACK_NUBIVENT_PROGRAMDIR)
set(CPACK_NUBIVENT_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_NUBIVENT_OVERRIDES ${CMAKE_SOURCE_DIR}/packaging/nubivent.lintian-overrides.in)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libgl1-mesa-dri, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)
