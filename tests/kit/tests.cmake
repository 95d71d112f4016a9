# The kit's thread test once more, alone, under ThreadSanitizer: the machine and the kit are
# rebuilt instrumented so a race between the show's calls and the audio thread fails the run.
# ThreadSanitizer cannot share a program with AddressSanitizer, nor with the fuzzing build.
if(NOT XMAS93_SANITIZE AND NOT XMAS93_FUZZ)
  add_library(xmas93_target_tsan STATIC
    ${TARGET_SOURCES} ${CMAKE_BINARY_DIR}/generated/cp437_font.cpp)
  target_include_directories(xmas93_target_tsan PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(xmas93_target_tsan PUBLIC -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(xmas93_target_tsan PUBLIC -fsanitize=thread)
  target_link_libraries(xmas93_target_tsan PUBLIC Threads::Threads PNG::PNG ZLIB::ZLIB)

  add_executable(xmas93_kit_tsan
    ${CMAKE_CURRENT_LIST_DIR}/kit_threads_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/sound/module_writer.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/test_machine.cpp)
  target_include_directories(xmas93_kit_tsan PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(xmas93_kit_tsan PRIVATE xmas93_target_tsan GTest::gtest_main)
  add_test(NAME KitThreadsUnderThreadSanitizer COMMAND xmas93_kit_tsan)
  set_tests_properties(KitThreadsUnderThreadSanitizer PROPERTIES
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
endif()
