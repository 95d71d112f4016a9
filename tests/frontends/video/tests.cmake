# The live recorder's tests once more under ThreadSanitizer: frames from the show's thread,
# sound from the audio thread and the worker that encodes them share one queue.
include(${CMAKE_SOURCE_DIR}/tests/support/tsan.cmake)
if(TARGET xmas93_target_tsan)
  add_executable(xmas93_recorder_tsan
    ${CMAKE_CURRENT_LIST_DIR}/live_recording_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/y4m_reading.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/test_machine.cpp)
  target_include_directories(xmas93_recorder_tsan PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(xmas93_recorder_tsan PRIVATE xmas93_target_tsan GTest::gtest_main)
  add_test(NAME RecorderThreadsUnderThreadSanitizer COMMAND xmas93_recorder_tsan)
  set_tests_properties(RecorderThreadsUnderThreadSanitizer PROPERTIES
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
endif()
