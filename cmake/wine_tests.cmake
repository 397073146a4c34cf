# Test programs of a Windows build made on Linux run under Wine. ZARENT_QT_MINGW_PREFIX is the
# folder Qt for MinGW was installed into (scripts/windows.sh builds it).

# Wine reads Windows paths: the Unix root is drive Z:.
function(zarent_wine_path out unix_path)
  string(REPLACE "/" "\\" native "${unix_path}")
  set(${out} "Z:${native}" PARENT_SCOPE)
endfunction()

set(ZARENT_WINE_DLL_PATH "")
foreach(dir ${CMAKE_BINARY_DIR}/bin ${ZARENT_QT_MINGW_PREFIX}/bin ${ZARENT_MINGW_RUNTIME_DIRS})
  zarent_wine_path(native "${dir}")
  string(APPEND ZARENT_WINE_DLL_PATH "${native};")
endforeach()
zarent_wine_path(ZARENT_WINE_PLUGIN_PATH "${ZARENT_QT_MINGW_PREFIX}/plugins")
# Qt's offscreen platform, which the window tests use, reads fonts on Windows from one folder
# and not the system's: it is given the fonts the Linux tests see.
set(ZARENT_WINE_FONTS ${CMAKE_BINARY_DIR}/wine/fonts)
file(REMOVE_RECURSE ${ZARENT_WINE_FONTS})
file(MAKE_DIRECTORY ${ZARENT_WINE_FONTS})
file(GLOB test_fonts /usr/share/fonts/truetype/liberation2/*.ttf /usr/share/fonts/truetype/dejavu/*.ttf)
foreach(font ${test_fonts})
  get_filename_component(name ${font} NAME)
  file(CREATE_LINK ${font} ${ZARENT_WINE_FONTS}/${name} SYMBOLIC)
endforeach()
zarent_wine_path(ZARENT_WINE_FONT_DIR "${ZARENT_WINE_FONTS}")
set(ZARENT_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine/prefix)
set(ZARENT_WINE_HOME ${CMAKE_BINARY_DIR}/wine/home)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
               WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
