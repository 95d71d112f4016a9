# The tests of the data set check what makedata draws and composes, so they build its code
# too (all but its main).
file(GLOB_RECURSE MAKEDATA_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/makedata/*.cpp)
list(FILTER MAKEDATA_TEST_SOURCES EXCLUDE REGEX "/tools/makedata/main\\.cpp$")
target_sources(xmas93_tests PRIVATE ${MAKEDATA_TEST_SOURCES})
