# The web page, included by the top-level description when it is configured with emcmake:
# the module (the show and the virtual PC, compiled to WebAssembly), the page's own script and
# style and the whole data set in ONE html file. Its flags are with the native build's, at the
# top of the top-level CMakeLists.txt (what Asyncify leaves alone: asyncify.cmake).
set(PAGE_DIR ${CMAKE_SOURCE_DIR}/web)
set(EXPORTS
  _xmas93_live _xmas93_scripted _xmas93_set_clock _xmas93_set_hidden _xmas93_rebases _xmas93_now
  _xmas93_key_code_buffer _xmas93_key _xmas93_key_translate _xmas93_key_events
  _xmas93_release_all_keys _xmas93_key_down _xmas93_last_hold_ns _xmas93_quit _xmas93_mute _xmas93_device_rate
  _xmas93_frames_taken _xmas93_picture_changed _xmas93_shot_count _xmas93_shot_name _xmas93_frame_index
  _xmas93_frame_mode _xmas93_frame_pixels _xmas93_frame_dac _xmas93_frame_rgba _xmas93_rgba_width
  _xmas93_rgba_height _xmas93_audio_data _xmas93_audio_frames _xmas93_audio_taken _xmas93_audio_rate
  _xmas93_url_parameters _xmas93_prescale_factor
  _xmas93_console_button _xmas93_console_seek _xmas93_console_changes _xmas93_console_visible _xmas93_console_state
  _xmas93_console_chapters _xmas93_console_chapter_starts _xmas93_console_chapter_labels _xmas93_console_overlay
  _malloc _free)
string(REPLACE ";" "," EXPORTS "${EXPORTS}")
add_executable(xmas93_wasm src/web_main.cpp)
target_link_libraries(xmas93_wasm PRIVATE xmas93_show xmas93_target)
set_target_properties(xmas93_wasm PROPERTIES OUTPUT_NAME xmas93-module SUFFIX .js)
target_link_options(xmas93_wasm PRIVATE ${XMAS93_WEB_LINK_OPTIONS}
  -sEXPORTED_FUNCTIONS=${EXPORTS}
  --embed-file ${CMAKE_BINARY_DIR}/data@/data)

# The data set, staged for embedding (see stage-data.cmake for the names).
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/data.stamp
  COMMAND ${CMAKE_COMMAND} -DINPUT=${NATIVE}/data -DOUTPUT=${CMAKE_BINARY_DIR}/data
          -P ${PAGE_DIR}/stage-data.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/data.stamp
  DEPENDS ${NATIVE_DATA_STAMP} ${PAGE_DIR}/stage-data.cmake
  COMMENT "Staging the data set for embedding")
add_custom_target(staged_data DEPENDS ${CMAKE_BINARY_DIR}/data.stamp)
add_dependencies(xmas93_wasm staged_data)
set_property(TARGET xmas93_wasm APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/data.stamp)
set_property(TARGET xmas93_wasm APPEND PROPERTY LINK_DEPENDS ${XMAS93_ASYNCIFY_REMOVE_FILE})

# The one page: the module, the page's scripts and its style inlined into the html.
set(PAGE_SOURCES ${PAGE_DIR}/xmas93.html ${PAGE_DIR}/xmas93.css ${PAGE_DIR}/xmas93.js ${PAGE_DIR}/console.js ${PAGE_DIR}/audio-worklet.js)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/xmas93.html
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PAGE_DIR} -DMODULE=${CMAKE_BINARY_DIR}/xmas93-module.js
          -DOUTPUT=${CMAKE_BINARY_DIR}/xmas93.html -P ${PAGE_DIR}/assemble.cmake
  DEPENDS xmas93_wasm ${PAGE_SOURCES} ${PAGE_DIR}/assemble.cmake
  COMMENT "Assembling the single page xmas93.html")
add_custom_target(page ALL DEPENDS ${CMAKE_BINARY_DIR}/xmas93.html)

# The checked page, for the browser tests only: the same module linked with Asyncify's
# assertions, which trap when a yield unwinds through a function asyncify.cmake leaves alone,
# its scripted runs yielding at every retrace, so that a script walks every path to the yield
# it reaches. Its own copy of the C API carries that one difference.
add_executable(xmas93_wasm_checked EXCLUDE_FROM_ALL src/web_main.cpp src/target/frontends/web/web_api.cpp)
target_compile_definitions(xmas93_wasm_checked PRIVATE XMAS93_YIELD_EVERY_RETRACE)
target_link_libraries(xmas93_wasm_checked PRIVATE xmas93_show xmas93_target)
set_target_properties(xmas93_wasm_checked PROPERTIES OUTPUT_NAME xmas93-checked-module SUFFIX .js)
target_link_options(xmas93_wasm_checked PRIVATE ${XMAS93_WEB_LINK_OPTIONS} -sASSERTIONS=1
  -sEXPORTED_FUNCTIONS=${EXPORTS}
  --embed-file ${CMAKE_BINARY_DIR}/data@/data)
add_dependencies(xmas93_wasm_checked staged_data)
set_property(TARGET xmas93_wasm_checked APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/data.stamp ${XMAS93_ASYNCIFY_REMOVE_FILE})
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/xmas93-checked.html
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PAGE_DIR} -DMODULE=${CMAKE_BINARY_DIR}/xmas93-checked-module.js
          -DOUTPUT=${CMAKE_BINARY_DIR}/xmas93-checked.html -P ${PAGE_DIR}/assemble.cmake
  DEPENDS xmas93_wasm_checked ${PAGE_SOURCES} ${PAGE_DIR}/assemble.cmake
  COMMENT "Assembling the checked page xmas93-checked.html")
add_custom_target(checked_page DEPENDS ${CMAKE_BINARY_DIR}/xmas93-checked.html)
