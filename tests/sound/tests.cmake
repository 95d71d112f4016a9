# The sound tests render whole modules the way modrender does, so they build its rendering code
# (everything but its main).
file(GLOB MODRENDER_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/modrender/*.cpp)
list(FILTER MODRENDER_TEST_SOURCES EXCLUDE REGEX "/tools/modrender/main\\.cpp$")
target_sources(xmas93_tests PRIVATE ${MODRENDER_TEST_SOURCES})
