# Comparisons with libopenmpt, a reference for tests only: built where it is installed, as its
# own program, so nothing of it reaches xmas93 or the main test binary. Not in the sanitizer
# build: rendering the corpus there took 80 % of that suite's time (40 CPU minutes, the rest of
# the suite 10), and make test runs them in the optimised build instead (label oracle), where
# they take a tenth of it. The replayer's own tests and the fuzzers keep it under the sanitizers.
pkg_check_modules(ORACLE_OPENMPT IMPORTED_TARGET libopenmpt)
if(XMAS93_SANITIZE)
  message(STATUS "the comparisons with libopenmpt (xmas93_oracle_tests) are built without sanitizers only")
elseif(ORACLE_OPENMPT_FOUND)
  file(GLOB ORACLE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/oracle/*.cpp)
  file(GLOB ORACLE_MODRENDER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/modrender/*.cpp)
  list(FILTER ORACLE_MODRENDER_SOURCES EXCLUDE REGEX "/tools/modrender/main\\.cpp$")
  add_executable(xmas93_oracle_tests ${ORACLE_SOURCES} ${ORACLE_MODRENDER_SOURCES}
    ${CMAKE_SOURCE_DIR}/tests/sound/envelope.cpp ${CMAKE_SOURCE_DIR}/tests/sound/module_writer.cpp
    ${CMAKE_SOURCE_DIR}/tests/sound/suite_cases.cpp)
  target_include_directories(xmas93_oracle_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tools)
  target_link_libraries(xmas93_oracle_tests PRIVATE xmas93_target PkgConfig::ORACLE_OPENMPT GTest::gtest_main)
  target_compile_definitions(xmas93_oracle_tests PRIVATE
    XMAS93_SOURCE_DIR="${CMAKE_SOURCE_DIR}" XMAS93_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(xmas93_oracle_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS oracle)
  # Keeps a libopenmpt's renderings as the fingerprints under tests/oracle/reference
  # (scripts/make-reference-fingerprints.sh builds it against the libopenmpt wanted).
  add_executable(xmas93_make_fingerprints ${CMAKE_SOURCE_DIR}/tests/oracle/tools/make_fingerprints.cpp
    ${CMAKE_SOURCE_DIR}/tests/oracle/fingerprint.cpp ${CMAKE_SOURCE_DIR}/tests/oracle/openmpt_render.cpp
    ${CMAKE_SOURCE_DIR}/tests/oracle/row_timeline.cpp ${CMAKE_SOURCE_DIR}/tests/sound/envelope.cpp)
  target_include_directories(xmas93_make_fingerprints PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(xmas93_make_fingerprints PRIVATE PkgConfig::ORACLE_OPENMPT)
else()
  message(STATUS "libopenmpt not found: the comparisons with it (xmas93_oracle_tests) are not built")
endif()
