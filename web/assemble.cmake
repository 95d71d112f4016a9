cmake_policy(SET CMP0053 NEW)  # the markers hold @ signs, which the old rules would expand
# Puts the style, the module (wasm inside) and the page's scripts into the html template, where
# the template's marker comments stand, so the page is one file that works from file://.
file(READ ${SOURCE}/xmas93.html page)
file(READ ${SOURCE}/xmas93.css style)
file(READ ${SOURCE}/xmas93.js script)
file(READ ${SOURCE}/console.js console)
file(READ ${SOURCE}/audio-worklet.js worklet)
file(READ ${MODULE} module)
# The worklet runs in its own scope, so it travels as text and becomes a Blob URL in the page.
string(REPLACE "\\" "\\\\" worklet "${worklet}")
string(REPLACE "`" "\\`" worklet "${worklet}")
string(REPLACE "\${" "\\\${" worklet "${worklet}")
foreach(marker STYLE MODULE WORKLET CONSOLE SCRIPT)
  string(FIND "${page}" "/*@${marker}@*/" at)
  if(at LESS 0)
    message(FATAL_ERROR "the page template lacks the marker for ${marker}")
  endif()
endforeach()
string(REPLACE "/*@STYLE@*/" "${style}" page "${page}")
string(REPLACE "/*@WORKLET@*/" "${worklet}" page "${page}")
string(REPLACE "/*@SCRIPT@*/" "${script}" page "${page}")
string(REPLACE "/*@CONSOLE@*/" "${console}" page "${page}")
# Last: the module is large and must not be searched for the other markers.
string(REPLACE "/*@MODULE@*/" "${module}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
