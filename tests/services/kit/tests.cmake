# The kit's thread test once more, alone, under ThreadSanitizer: the machine and the kit are
# rebuilt instrumented so a race between the show's calls and the audio thread fails the run.
include(${CMAKE_SOURCE_DIR}/tests/support/tsan.cmake)
xmas93_tsan_test(KitThreadsUnderThreadSanitizer xmas93_kit_tsan
  ${CMAKE_CURRENT_LIST_DIR}/kit_threads_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/sound/module_writer.cpp)
