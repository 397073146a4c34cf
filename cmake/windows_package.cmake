# The Windows installation: one folder with the launcher, the section libraries, the platform
# DLL, everything they load (compiler runtime, Qt and Qt's plugins) and the sample group lists;
# packed by CPack as a ZIP and an NSIS installer.

# The launcher loads section libraries only from its own folder, so everything lies flat.
set(ZARENT_MODULES Vt_Ring)
install(TARGETS Test_Zarent zplatform ${ZARENT_MODULES}
        RUNTIME_DEPENDENCY_SET zarent_runtime
        RUNTIME DESTINATION . LIBRARY DESTINATION .)
if(TARGET Zarent_Journal)
  install(TARGETS Zarent_Journal RUNTIME_DEPENDENCY_SET zarent_runtime RUNTIME DESTINATION .)
endif()

# Qt's plugins are loaded by name at run time, so no import table names them: each is listed.
# What they link (Qt's Core and Gui) the programs link too. The pictures are PNGs, which Qt
# reads without a plugin.
foreach(plugin platforms/qwindows styles/qwindowsvistastyle)
  set(file ${ZARENT_QT_MINGW_PREFIX}/plugins/${plugin}.dll)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "Qt for MinGW lacks the plugin ${file}")
  endif()
  get_filename_component(dir ${plugin} DIRECTORY)
  install(FILES ${file} DESTINATION ${dir})
endforeach()

# Shipped are Qt's DLLs and the compiler's runtime; Windows' own are on every computer.
# Windows file names ignore case, and CMake's resolver for Windows looks DLLs up by their
# lower-cased names, which on a Linux disk do not find "Qt6Core.dll"; so it is given a folder
# of lower-case hard links (copies where links cannot be made).
set(ZARENT_DLL_LINKS ${CMAKE_BINARY_DIR}/runtime-dlls)
file(REMOVE_RECURSE ${ZARENT_DLL_LINKS})
file(MAKE_DIRECTORY ${ZARENT_DLL_LINKS})
file(GLOB shipped_dlls ${ZARENT_QT_MINGW_PREFIX}/bin/*.dll)
foreach(dir ${ZARENT_MINGW_RUNTIME_DIRS})
  file(GLOB runtime_dlls ${dir}/*.dll)
  list(APPEND shipped_dlls ${runtime_dlls})
endforeach()
set(shipped_names "")
foreach(dll ${shipped_dlls})
  get_filename_component(name ${dll} NAME)
  string(TOLOWER ${name} lower)
  file(CREATE_LINK ${dll} ${ZARENT_DLL_LINKS}/${lower} COPY_ON_ERROR)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" escaped ${lower})
  list(APPEND shipped_names "^${escaped}$")
endforeach()

set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND ${CMAKE_OBJDUMP})
install(RUNTIME_DEPENDENCY_SET zarent_runtime
  DESTINATION .
  PRE_INCLUDE_REGEXES ${shipped_names}
  PRE_EXCLUDE_REGEXES ".*"
  DIRECTORIES ${ZARENT_DLL_LINKS})

# Qt takes its installation to be the folder above its DLLs unless told: here it is the
# program's own folder, whose "translations" hold Qt's Russian texts (the Yes and No of the
# boxes). Debian's compiled ones serve every platform.
file(WRITE ${CMAKE_BINARY_DIR}/qt.conf "[Paths]\nPrefix = .\n")
install(FILES ${CMAKE_BINARY_DIR}/qt.conf DESTINATION .)
install(FILES ${ZARENT_QT_MINGW_PREFIX}/translations/qtbase_ru.qm DESTINATION translations)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/site/ DESTINATION .)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME Zarent)
set(CPACK_PACKAGE_VENDOR "Кафедра ДВС")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ЗАРЕНТ — контроль знаний по разделам курса")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Zarent)
set(CPACK_PACKAGE_FILE_NAME Zarent-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_NSIS_PACKAGE_NAME "ЗАРЕНТ")
set(CPACK_NSIS_DISPLAY_NAME "ЗАРЕНТ")
# The launcher works in its own folder (the group lists, the students' protocols in "Report"),
# which students must be able to write; under Program Files they could not.
set(CPACK_NSIS_INSTALL_ROOT "C:")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN Test_Zarent.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# The administrator installs; the students' protocols go to "Report", which every user may write.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS
  "CreateDirectory '$INSTDIR\\Report'\nnsExec::Exec 'icacls \"$INSTDIR\\Report\" /grant *S-1-5-32-545:(OI)(CI)M'")
# The program is 64-bit, and so is its installer (Wine without 32-bit support runs it too).
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_VERBATIM_VARIABLES ON)
# Start-menu entries: the launcher, and the journal where it is built.
set(CPACK_PACKAGE_EXECUTABLES Test_Zarent "ЗАРЕНТ")
if(TARGET Zarent_Journal)
  list(APPEND CPACK_PACKAGE_EXECUTABLES Zarent_Journal "Журнал ЗАРЕНТ")
endif()
include(CPack)
