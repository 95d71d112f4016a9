# Makes modrender's man page from its own --help, so the two never disagree: the usage line is
# the synopsis, the lines up to the first indented one the description, the indented block the
# options (kept as laid out), and the text after it the notes, exit codes included.
# cmake -DPROGRAM=path/to/modrender -DVERSION=0.1.0 -DOUTPUT=modrender.1 -P modrender-manpage.cmake
include(${CMAKE_CURRENT_LIST_DIR}/roff.cmake)
read_help(help)

string(REGEX MATCH "^[Uu]sage: ([^\n]*)\n" usage_line "${help}")
if(NOT usage_line)
  message(FATAL_ERROR "${PROGRAM} --help does not begin with a usage line")
endif()
set(usage "${CMAKE_MATCH_1}")
string(LENGTH "${usage_line}" skip)
string(SUBSTRING "${help}" ${skip} -1 help)
string(FIND "${help}" "\n  " options_start)
if(options_start LESS 0)
  message(FATAL_ERROR "${PROGRAM} --help lists no options (indented lines)")
endif()
string(SUBSTRING "${help}" 0 ${options_start} description)
math(EXPR options_start "${options_start} + 1")
string(SUBSTRING "${help}" ${options_start} -1 help)
# The options run while the lines are indented.
string(REGEX MATCH "^(  [^\n]*\n)+" options "${help}")
string(LENGTH "${options}" skip)
string(SUBSTRING "${help}" ${skip} -1 notes)

foreach(part usage description options notes VERSION)
  to_roff("${${part}}" ${part})
endforeach()
file(WRITE ${OUTPUT} ".TH MODRENDER 1 \"\" \"xmas93 ${VERSION}\" \"User Commands\"
.SH NAME
modrender \\- render a MOD module of 2 to 32 channels to a WAV file
.SH SYNOPSIS
${usage}
.SH DESCRIPTION
${description}
.SH OPTIONS
.nf
${options}.fi
.SH NOTES
${notes}.SH SEE ALSO
.BR xmas93 (6)
")
