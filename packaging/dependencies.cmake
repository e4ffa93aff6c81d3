# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): the package depends on the
# packages of the libraries the engine links, as dpkg-shlibdeps finds them for the built
# engine. (CPack's own search, CPACK_DEBIAN_PACKAGE_SHLIBDEPS, runs `file` on each of the
# hundreds of installed pictures to find the binaries and takes half a minute; the engine
# is the package's only binary.)
if(CPACK_GENERATOR STREQUAL "DEB")
  execute_process(COMMAND dpkg-shlibdeps -O ${CPACK_QM_ENGINE}
    WORKING_DIRECTORY ${CPACK_QM_SHLIBDEPS_DIR}
    OUTPUT_VARIABLE found ERROR_VARIABLE complaints RESULT_VARIABLE status)
  string(REGEX MATCH "shlibs:Depends=([^\n]*)" line "${found}")
  if(NOT status EQUAL 0 OR NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "dpkg-shlibdeps found no dependencies of ${CPACK_QM_ENGINE}:\n${complaints}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
