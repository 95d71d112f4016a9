# A whole show run in a process of its own, for the restart test: a fresh run is a fresh
# process, since the show's own state outside the machine starts only once in each.
add_executable(show_digest ${CMAKE_CURRENT_LIST_DIR}/programs/show_digest.cpp)
target_include_directories(show_digest PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(show_digest PRIVATE xmas93_show xmas93_target)
add_dependencies(xmas93_tests show_digest)
