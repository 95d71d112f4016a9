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

# A test program of its own, linked against the instrumented machine, run as test NAME; a
# report of a race ends it (halt_on_error) instead of being printed and passed over.
function(xmas93_tsan_test NAME PROGRAM)
  if(NOT TARGET xmas93_target_tsan)
    return()
  endif()
  add_executable(${PROGRAM} ${ARGN} ${CMAKE_SOURCE_DIR}/tests/support/test_machine.cpp)
  target_include_directories(${PROGRAM} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${PROGRAM} PRIVATE xmas93_target_tsan GTest::gtest_main)
  add_test(NAME ${NAME} COMMAND ${PROGRAM})
  set_tests_properties(${NAME} PROPERTIES
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
endfunction()
