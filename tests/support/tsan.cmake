# The machine and the kit once more, instrumented by ThreadSanitizer, for the tests that run
# again under it (tests/services/kit, tests/frontends/video). ThreadSanitizer cannot share a
# program with AddressSanitizer, nor with the fuzzing build: there the library is not made.
include_guard(GLOBAL)
if(NOT XMAS93_SANITIZE AND NOT XMAS93_FUZZ)
  add_library(xmas93_target_tsan STATIC
    ${TARGET_SOURCES} ${CMAKE_BINARY_DIR}/generated/cp437_font.cpp)
  target_include_directories(xmas93_target_tsan PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(xmas93_target_tsan PUBLIC -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(xmas93_target_tsan PUBLIC -fsanitize=thread)
  target_link_libraries(xmas93_target_tsan PUBLIC Threads::Threads PNG::PNG ZLIB::ZLIB)
endif()
