# The documents that go with the program: its licence terms (the copyright
# file, in Debian's machine-readable format), its changelog and its manual
# page, compressed as Debian keeps them (gzip -9n: no name, no time stamp).
#
# The manual page is made from the program's own --help and --version by
# help2man, at build time, so it cannot drift from the options the program
# takes. help2man runs the built program, which prints them without a
# display. Its date is the release's, from the changelog, so that two builds
# make the same page.
set(NUBIVENT_CHANGELOG ${CMAKE_SOURCE_DIR}/debian/changelog)
set(NUBIVENT_COPYRIGHT ${CMAKE_SOURCE_DIR}/debian/copyright)

add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${NUBIVENT_CHANGELOG} ${CMAKE_BINARY_DIR}/changelog
  COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/changelog
  DEPENDS ${NUBIVENT_CHANGELOG}
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(nubivent_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)

# The time that stands for the build's in what it makes (the manual page's
# date, the Debian package's file times): SOURCE_DATE_EPOCH where the builder
# sets it, as dpkg-buildpackage does, else the release's date from the
# changelog, so that two builds make the same files.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(NUBIVENT_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  file(STRINGS ${NUBIVENT_CHANGELOG} trailer REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^.*>  " "" releaseDate "${trailer}")
  execute_process(COMMAND date -u -d "${releaseDate}" +%s
                  OUTPUT_VARIABLE NUBIVENT_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE dateFailed)
  if(dateFailed)
    message(FATAL_ERROR "the changelog's first entry has no date that date(1) reads: ${trailer}")
  endif()
endif()

# A sanitizer build's program reports at its end what it left, and a program
# built for another system does not run here: neither makes the page.
option(NUBIVENT_MANUAL "Make the manual page from the program's --help (needs help2man)" ON)
if(NUBIVENT_MANUAL AND (NUBIVENT_SANITIZE OR CMAKE_CROSSCOMPILING))
  set(NUBIVENT_MANUAL OFF)
endif()
if(NUBIVENT_MANUAL)
  find_program(NUBIVENT_HELP2MAN help2man)
  if(NOT NUBIVENT_HELP2MAN)
    message(FATAL_ERROR "help2man is missing (Debian package help2man; bash scripts/deps.sh run "
                        "installs it): it makes the manual page. -DNUBIVENT_MANUAL=OFF builds "
                        "without the page.")
  endif()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/nubivent.1.gz
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${NUBIVENT_SOURCE_DATE_EPOCH}
            ${NUBIVENT_HELP2MAN} --no-info --name=${NUBIVENT_SUMMARY}
            --output=${CMAKE_BINARY_DIR}/nubivent.1 $<TARGET_FILE:nubivent>
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/nubivent.1
    DEPENDS nubivent ${NUBIVENT_CHANGELOG}
    COMMENT "Making the manual page from nubivent --help"
    VERBATIM)
  add_custom_target(nubivent_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/nubivent.1.gz)
endif()
