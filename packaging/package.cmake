# The Debian package for players (`make package`, CPack): the engine in /usr/games, COMMONS
# and the bundled games in /usr/share/games/quillmere (where the engine looks when they are
# not beside it), a desktop entry with its icon, the manual page quillmere(6), and the
# dependencies dpkg-shlibdeps finds for the libraries the engine links
# (dependencies.cmake). The content is installed from content/, not from the copy beside
# the built engine, which may hold the saves of `make run`.

# One version: the engine's own (ENGINE_VERSION of the scripts).
file(STRINGS ${CMAKE_SOURCE_DIR}/src/script/lua_state.h QM_VERSION_LINE
  REGEX "kEngineVersion = \"[0-9.]+\"")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" QM_VERSION "${QM_VERSION_LINE}")
if(NOT QM_VERSION)
  message(FATAL_ERROR "kEngineVersion not found in src/script/lua_state.h")
endif()

set(QM_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(QM_SHARE share/games/quillmere)

# Debian ships manual pages and changelogs compressed with gzip -9, without name or time.
set(QM_COMPRESSED ${CMAKE_BINARY_DIR}/packaging)
foreach(source ${CMAKE_SOURCE_DIR}/docs/quillmere.6 ${QM_PACKAGING}/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${QM_COMPRESSED}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QM_COMPRESSED}
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${source} ${QM_COMPRESSED}/${name}.gz
    DEPENDS ${source} VERBATIM)
  list(APPEND QM_COMPRESSED_FILES ${QM_COMPRESSED}/${name}.gz)
endforeach()
add_custom_target(package_files ALL DEPENDS ${QM_COMPRESSED_FILES})

install(TARGETS quillmere RUNTIME DESTINATION games)
foreach(dir common games)
  if(EXISTS ${CMAKE_SOURCE_DIR}/content/${dir})
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/${dir} DESTINATION ${QM_SHARE})
  else()
    install(DIRECTORY DESTINATION ${QM_SHARE}/${dir})
  endif()
endforeach()
install(FILES ${QM_PACKAGING}/quillmere.desktop DESTINATION share/applications)
install(DIRECTORY ${QM_PACKAGING}/icons/ DESTINATION share/icons)
install(FILES ${QM_COMPRESSED}/quillmere.6.gz DESTINATION share/man/man6)
install(FILES ${QM_PACKAGING}/copyright ${QM_COMPRESSED}/changelog.gz
  DESTINATION share/doc/quillmere)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VERSION ${QM_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "engine for 2D games written as text, pictures and Lua")
set(CPACK_PACKAGE_DESCRIPTION [=[
Quillmere runs 2D games that are written, not compiled: a game is a folder of
definition files, PNG pictures and Lua scripts read at start. It runs menus,
tile maps with parallax layers, actors driven by players' buttons, one to four
split screens and bitmap-font text at 60 frames per second.
The demo game MEADOW is for two players on one keyboard. Installed games keep
their saves in the player's data folder.]=])
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillmere developers <developers@quillmere.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps wants a source package's debian/control where it runs; it reads nothing in
# it.
set(CPACK_QM_SHLIBDEPS_DIR ${CMAKE_BINARY_DIR}/packaging/shlibdeps)
file(WRITE ${CPACK_QM_SHLIBDEPS_DIR}/debian/control "")
set(CPACK_QM_ENGINE ${CMAKE_BINARY_DIR}/quillmere)
set(CPACK_PROJECT_CONFIG_FILE ${QM_PACKAGING}/dependencies.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
