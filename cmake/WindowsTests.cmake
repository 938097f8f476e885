# The tests of the Windows build. GoogleTest is compiled here with the same
# cross compiler, from Debian's source of it (package googletest), and the
# tests run under wine, in a wine prefix of the build folder's own:
#   tools/wine-ctest.sh build-win
# runs ctest there with wine's server and background services started
# before and stopped after. (Under ctest alone, each test would start them
# anew, at about 3 s a test, and the services that a test starts may keep
# its output open, so that ctest waits on them.)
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
# while building, when no wine server would be running for them. Listing
# starts each test program under wine: give gtest_discover_tests a
# DISCOVERY_TIMEOUT of 60 (s) rather than its 5, which a wine prefix's first
# start outlasts.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
