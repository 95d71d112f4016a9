# The kit's thread test once more, alone, under ThreadSanitizer: the machine and the kit are
# rebuilt instrumented so a race between the show's calls and the audio thread fails the run.
include(${CMAKE_SOURCE_DIR}/tests/support/tsan.cmake)
if(TARGET xmas93_target_tsan)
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
