# The live recorder's tests once more under ThreadSanitizer: frames from the show's thread,
# sound from the audio thread and the worker that encodes them share one queue.
include(${CMAKE_SOURCE_DIR}/tests/support/tsan.cmake)
xmas93_tsan_test(RecorderThreadsUnderThreadSanitizer xmas93_recorder_tsan
  ${CMAKE_CURRENT_LIST_DIR}/live_recording_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/y4m_reading.cpp)
