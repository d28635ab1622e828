# The Windows program as it is handed out: one folder with the program,
# libepoxy's DLL, the data and the licences, installed by an NSIS installer
# (with a Start-menu entry and an uninstaller) or unpacked from a ZIP.
#
#   cpack -G "NSIS;ZIP"      in the build folder (scripts/windows.sh does it)
#
# Debian's NSIS carries the stubs of 64-bit Unicode installers: the installer
# is a 64-bit program, as the program is, and installs into the 64-bit
# Program Files folder. The C and C++ runtimes are linked into the program,
# so no other DLL goes with it.
install(TARGETS nubivent RUNTIME DESTINATION . COMPONENT Runtime)
install(FILES ${NUBIVENT_EPOXY_DLL} DESTINATION . COMPONENT Runtime)
install(DIRECTORY data/ DESTINATION . COMPONENT Runtime PATTERN font.license EXCLUDE)
# The licences, with the name Windows opens as text.
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT Runtime)
install(FILES data/font.license DESTINATION . RENAME font-licence.txt COMPONENT Runtime)

set(CPACK_PACKAGE_NAME Nubivent)
set(CPACK_PACKAGE_VENDOR "Nubivent developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Nubivent Demo: ${NUBIVENT_SUMMARY}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME Nubivent-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Nubivent)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Nubivent)
# The Start-menu entry: the program under the form's title.
set(CPACK_PACKAGE_EXECUTABLES nubivent "Nubivent Demo")
# The program lies at the top of its folder, not in bin/ as CPack assumes.
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Runtime;/")

set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "Nubivent Demo")
set(CPACK_NSIS_DISPLAY_NAME "Nubivent Demo")
set(CPACK_NSIS_MUI_ICON ${CMAKE_BINARY_DIR}/hosts/win32/nubivent.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_BINARY_DIR}/hosts/win32/nubivent.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME nubivent.exe)
set(CPACK_NSIS_MODIFY_PATH OFF)
# The files of a running program cannot be replaced or removed. Before the
# installer writes or the uninstaller removes anything else, each removes the
# program itself, which fails while it runs (from this folder); then it asks
# for the program to be closed. Cancelled, or silent (/S), it stops there
# (NSIS's status 2, stopped by the script) having touched nothing, so that it
# can be run again once the program has ended. (Opening the running program for writing is no test:
# wine allows it.)
set(NUBIVENT_NSIS_WAIT_FOR_CLOSE [[
  nubiventCheck:
  ClearErrors
  Delete "$INSTDIR\nubivent.exe"
  IfErrors 0 nubiventClosed
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
    "Nubivent Demo is running from $INSTDIR. Close it, then choose Retry." \
    /SD IDCANCEL IDRETRY nubiventCheck
  Abort "Nubivent Demo is running from $INSTDIR: nothing was changed."
  nubiventClosed:
]])
# An earlier install is removed first by its own uninstaller, run in place
# (_?=) and waited for, which also stops where the program runs from the
# earlier folder. CPack's own way of doing so (its uninstall before install)
# takes the uninstaller's status 2 for a failure it shows in a box, which a
# silent install never closes.
set(NUBIVENT_NSIS_REMOVE_EARLIER [[
  ReadRegStr $0 SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@" "UninstallString"
  StrCmp $0 "" nubiventNoEarlier
  StrCpy $1 $0 1
  StrCmp $1 '"' 0 +2
  StrCpy $0 $0 "" 1
  StrCpy $1 $0 1 -1
  StrCmp $1 '"' 0 +2
  StrCpy $0 $0 -1
  IfFileExists $0 0 nubiventNoEarlier
  StrLen $1 "\Uninstall.exe"
  StrCpy $2 $0 -$1
  ExecWait '"$0" /S _?=$2' $1
  StrCmp $1 0 nubiventNoEarlier
  Abort "The earlier install in $2 could not be removed (its uninstaller ended with $1): nothing was changed."
  nubiventNoEarlier:
]])
string(CONFIGURE "${NUBIVENT_NSIS_REMOVE_EARLIER}" NUBIVENT_NSIS_REMOVE_EARLIER @ONLY)
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS
    "${NUBIVENT_NSIS_WAIT_FOR_CLOSE}${NUBIVENT_NSIS_REMOVE_EARLIER}")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "${NUBIVENT_NSIS_WAIT_FOR_CLOSE}")
# The commands reach NSIS as they are written here.
set(CPACK_VERBATIM_VARIABLES ON)

set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
