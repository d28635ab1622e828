# The program's icon as pictures of fixed sizes, drawn at build time from the
# scalable icon the desktop entry names (packaging/nubivent.svg), for a host
# that gives its window an icon: the program then needs no SVG renderer when
# it starts.
#
#   nubivent_icon_images(<variable> SIZES <side>... [DESTINATION <folder>])
#
# Sets <variable> to the PNG files, nubivent-<side>.png, one a size in the
# order given, of side x side pixels with an alpha channel, in <folder>
# (default: icons/ in the calling folder's build folder). The rules that draw
# them belong to the calling folder: a target there that lists the files (as
# its sources, its resources, or a command's dependencies) has them drawn
# and drawn again when the SVG changes. rsvg-convert (Debian's librsvg2-bin)
# draws them.
function(nubivent_icon_images variable)
  cmake_parse_arguments(PARSE_ARGV 1 icon "" "DESTINATION" "SIZES")
  if(NOT icon_SIZES)
    message(FATAL_ERROR "nubivent_icon_images: no SIZES")
  endif()
  if(NOT icon_DESTINATION)
    set(icon_DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/icons)
  endif()
  find_program(NUBIVENT_RSVG_CONVERT rsvg-convert)
  if(NOT NUBIVENT_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert is missing (Debian package librsvg2-bin; bash scripts/deps.sh "
                        "run installs it): it draws the window's icon from the SVG.")
  endif()
  set(svg ${CMAKE_SOURCE_DIR}/packaging/nubivent.svg)
  set(images)
  foreach(side IN LISTS icon_SIZES)
    if(NOT side MATCHES "^[1-9][0-9]*$")
      message(FATAL_ERROR "nubivent_icon_images: '${side}' is no size")
    endif()
    set(image ${icon_DESTINATION}/nubivent-${side}.png)
    add_custom_command(OUTPUT ${image}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_DESTINATION}
      COMMAND ${NUBIVENT_RSVG_CONVERT} --width ${side} --height ${side} --format png
              --output ${image} ${svg}
      DEPENDS ${svg}
      COMMENT "Drawing the icon at ${side} x ${side}"
      VERBATIM)
    list(APPEND images ${image})
  endforeach()
  set(${variable} ${images} PARENT_SCOPE)
endfunction()
