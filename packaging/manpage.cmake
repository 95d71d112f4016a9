# Makes the man page from the program's own --help and --version, so the two never disagree.
# cmake -DPROGRAM=path/to/xmas93 -DOUTPUT=xmas93.6 -P manpage.cmake
include(${CMAKE_CURRENT_LIST_DIR}/roff.cmake)
read_help(help)
execute_process(COMMAND ${PROGRAM} --version OUTPUT_VARIABLE version RESULT_VARIABLE version_result
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT version_result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --version failed")
endif()

# The help's first line is the usage and its first paragraph the description; then come the
# option list, the keys (from "Keys of"), the settings file (from "Settings file:") and the exit
# codes (from "Exit codes:"), each kept as laid out.
string(FIND "${help}" "\n\n" first_break)
string(SUBSTRING "${help}" 0 ${first_break} usage)
math(EXPR rest_start "${first_break} + 2")
string(SUBSTRING "${help}" ${rest_start} -1 rest)
string(FIND "${rest}" "\n\n" second_break)
string(SUBSTRING "${rest}" 0 ${second_break} description)
math(EXPR options_start "${second_break} + 2")
string(SUBSTRING "${rest}" ${options_start} -1 rest)
function(cut_before text marker before after)
  string(FIND "${text}" "${marker}" at)
  if(at LESS 0)
    message(FATAL_ERROR "--help has no \"${marker}\"")
  endif()
  string(SUBSTRING "${text}" 0 ${at} head)
  string(SUBSTRING "${text}" ${at} -1 tail)
  set(${before} "${head}" PARENT_SCOPE)
  set(${after} "${tail}" PARENT_SCOPE)
endfunction()
cut_before("${rest}" "Keys of " options rest)
cut_before("${rest}" "Settings file:" keys rest)
cut_before("${rest}" "Exit codes:" settings exit_codes)
string(REGEX REPLACE "^Usage: " "" usage "${usage}")
string(REPLACE "\n" " " description "${description}")
string(REGEX REPLACE "^Settings file: *" "" settings "${settings}")
string(REGEX REPLACE "^Exit codes: *" "" exit_codes "${exit_codes}")
string(STRIP "${settings}" settings)
string(REPLACE "\n" " " settings "${settings}")
string(STRIP "${exit_codes}" exit_codes)
string(REPLACE "\n" " " exit_codes "${exit_codes}")
foreach(part usage description options keys settings exit_codes version)
  to_roff("${${part}}" ${part})
endforeach()

file(WRITE ${OUTPUT} ".TH XMAS93 6 \"\" \"${version}\" \"Games\"
.SH NAME
xmas93 \\- a 1993 VGA Christmas intro on a virtual PC of its own
.SH SYNOPSIS
${usage}
.SH DESCRIPTION
${description}
.SH OPTIONS
.nf
${options}.fi
.SH KEYS
.nf
${keys}.fi
.SH FILES
.TP
.I xmas93.conf
${settings}
.TP
.I share/xmas93/data
beside the program's
.I bin
directory: the data set that
.B make install
put in place. Without
.BR \\-\\-dir ,
the show runs on it when the current directory holds none of its data files; the data set
is then only read, and the show's temporary files go to a scratch directory of the run's
own under
.B TMPDIR
(or
.IR /tmp ),
removed at the end.
.SH ENVIRONMENT
.TP
.B TMPDIR
where a run on the installed data set keeps its scratch directory.
.TP
.B XDG_CONFIG_HOME
where the settings file is (default
.IR ~/.config ).
.SH EXIT STATUS
${exit_codes}
")
