# Writes a man page from a program's --help text, so the page says exactly what the program does.
# cmake -DPROGRAM=<path> -DNAME=<name> -DVERSION=<x.y.z.w> -DDATE=<yyyy-mm-dd> -DOUTPUT=<file> -P HelpToMan.cmake
foreach(var PROGRAM NAME VERSION DATE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "HelpToMan.cmake: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PROGRAM} --help
                OUTPUT_VARIABLE help RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help failed (${result})")
endif()

# The first non-blank line that does not start with "Usage" names what the program is.
string(REPLACE "\n" ";" lines "${help}")
set(summary "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" stripped)
  if(NOT stripped STREQUAL "" AND NOT stripped MATCHES "^[Uu]sage")
    set(summary "${stripped}")
    break()
  endif()
endforeach()
string(REGEX REPLACE "\\.$" "" summary "${summary}")

# Roff escapes: backslashes first, then dashes; a leading dot or quote would start a request.
string(REPLACE "\\" "\\e" body "${help}")
string(REPLACE "-" "\\-" body "${body}")
string(REPLACE "\\" "\\e" summary "${summary}")
string(REPLACE "-" "\\-" summary "${summary}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" body "${body}")
if(NOT body MATCHES "\n$")
  string(APPEND body "\n")
endif()
string(TOUPPER "${NAME}" title)
string(REPLACE "-" "\\-" name_roff "${NAME}")

file(WRITE ${OUTPUT}
".TH ${title} 1 \"${DATE}\" \"Voltaris ${VERSION}\" \"User Commands\"
.SH NAME
${name_roff} \\- ${summary}
.SH DESCRIPTION
The text below is what
.B ${name_roff} \\-\\-help
prints.
.PP
.nf
${body}.fi
.SH SEE ALSO
.BR voltaris (1)
")
