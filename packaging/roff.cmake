# What both man page makers share: the program's --help, and text made safe for roff.

# ${PROGRAM} --help into `out`; a program that fails it stops the build.
function(read_help out)
  execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE help_result)
  if(NOT help_result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed")
  endif()
  set(${out} "${help}" PARENT_SCOPE)
endfunction()

# Roff: a backslash is \e, a minus is \- (a hyphen would break options when copied), and a
# line that begins with a dot or an apostrophe would be read as a request.
function(to_roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
