# The tests of the Windows build. GoogleTest is compiled here with the same
# cross compiler, from Debian's source of it (package googletest), and the
# tests run under wine, in a wine prefix of the build folder's own:
#   tools/wine-ctest.sh build-win
# runs ctest there with wine's background services started before and
# stopped after (ctest alone would wait for ever on the services that the
# first test starts).
set(TARNLOK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's source tree, built with the tests")
set(TARNLOK_WINEPREFIX ${CMAKE_BINARY_DIR}/wine CACHE PATH "The wine prefix in which the tests run")

set(BUILD_GMOCK ON CACHE BOOL "")
set(INSTALL_GTEST OFF CACHE BOOL "")
# Its targets are named GTest::gtest, GTest::gtest_main, ... as an installed
# GoogleTest's are.
add_subdirectory(${TARNLOK_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(TARNLOK_ENV env REQUIRED)
  find_program(TARNLOK_WINE wine REQUIRED)
  # No installers for .NET and the HTML engine when the prefix is made, and
  # none of wine's notes on what it does not implement.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNLOK_ENV} WINEPREFIX=${TARNLOK_WINEPREFIX} WINEDEBUG=-all
                                    WINEDLLOVERRIDES=mscoree,mshtml= ${TARNLOK_WINE})
endif()
# The tests are listed when ctest runs (under tools/wine-ctest.sh), not
# while building, when no wine server would be running for them.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
